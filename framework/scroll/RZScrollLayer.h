#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "framework/layers/RZLayer.h"
#include "framework/scroll/RZScrollItem.h"

namespace engine {
class FiniteTimeAction;
class Touch;
}  // namespace engine
class RZTrackBar;

// The framework's scrolling list: a layer whose children are the entries and which moves itself
// along one axis under the finger, inside a scroll rectangle (in the parent's space) that clips it.
// The layer's own position is the scroll position; the position at set-up is the first page.
// Scrolling forward moves a horizontal list to smaller x and a vertical list to larger y.
//
// Past either end a drag is damped, a release settles back with a small overshoot, a quick swipe
// flings, and in page mode a release snaps to the previous, the current or the next page. The
// settling move runs as the action tagged kScrollActionTag; a new touch stops it.
//
// RZHScrollLayer and RZVScrollLayer give the two axes. Layouts build lists with initWithSubNodes,
// so the layout's own children become the entries.
class RZScrollLayer : public RZLayer {
public:
    using ItemClickCallback = std::function<void(engine::Node*, RZTouchEvent*)>;
    using PageChangeCallback = std::function<void(engine::Node*, float page, float previousPage)>;
    using ScrollStopedCallback = std::function<void(engine::Node*)>;
    // Told the scroll layer when an insert or a remove has finished.
    using ItemCallback = std::function<void(engine::Node*)>;

    static constexpr int kScrollActionTag = 3101;
    // The background child of layout layers that stays centred in the window.
    static constexpr int kLayoutBackgroundTag = 32020;

    // Numbers the keys of the delayed insert and remove steps.
    static int s_scheduleNo;

    ~RZScrollLayer() override;

    // ---- Set-up
    // The layer's children become the entries (sorted along the axis); the scroll rectangle is the
    // layer's bounding box in its parent, clipped to with `clip`.
    virtual bool initWithSubNodes(bool clip);
    // The entries are the given items' nodes, laid out along the axis from the scroll rectangle's
    // start plus `offset`, `spacing` apart. An empty touch rectangle means the scroll rectangle.
    virtual bool initWithItems(const std::vector<RZScrollItem*>& items, const engine::Rect& scrollRect,
                               const engine::Rect& touchRect, bool lazyLoad, uint8_t effectOpacity,
                               const engine::Color3B& effectColor, bool clickable, bool itemTouchRect,
                               bool clip, float spacing, float offset);

    void setScrollRect(const engine::Rect& rect);
    void resetScrollRectWithBoundingBox();
    const engine::Rect& getScrollRect() const { return _scrollRect; }
    const engine::Rect& getTouchRect() const { return _touchRect; }
    void setScrollFirstLastSpace(float first, float last);
    void setScrollContentLength(float length);
    float getContentWidth() const { return _contentWidth; }
    float getContentHeight() const { return _contentHeight; }
    void refreshScrollContent();
    // On: the drag is held within [minimum - before, maximum + after] along the axis, undamped, and
    // a fling stops without overshooting.
    void setLimitScroll(bool on, float after, float before);
    bool isLimitScroll() const { return _limitScroll; }
    float getItemSpacing() const { return _itemSpacing; }

    // Replaces the background node (null removes it); it sits under the entries at z -1000.
    void setBackground(RZBase* node, float x, float y);
    RZBase* getBackground() const { return _background; }
    // Keeps the layout background of the protected node centred on the scroll rectangle.
    void lockLayerJsonBackground();
    // Both texts are copied.
    void setSpriteItemSelectedSuffix(const char* suffix, const char* fileName);

    void setOnItemClick(const ItemClickCallback& callback) { _onItemClick = callback; }
    void setOnPageChange(const PageChangeCallback& callback) { _onPageChange = callback; }
    void setOnScrollStoped(const ScrollStopedCallback& callback) { _onScrollStoped = callback; }
    virtual void doEventScrollStoped(engine::Node* node);

    // The page dots that follow the current page; retained. Shown only for more than one page.
    void setPageChangedTrackbar(RZTrackBar* trackBar);
    RZTrackBar* getPageChangedTrackbar() const { return _trackBar; }

    void setFirstPageLoaded(bool loaded) { _firstPageLoaded = loaded; }
    bool isFirstPageLoaded() const { return _firstPageLoaded; }
    // Scrolling on or off (also whether the layer can be dragged).
    void setIsPageScrollAni(bool enabled);
    bool getIsPageScrollAni() const { return _scrollEnabled; }
    // Page views: a release snaps to a page.
    void setPageMode(bool on) { _pageMode = on; }
    bool isPageMode() const { return _pageMode; }
    void setLazyLoad(bool on) { _lazyLoad = on; }
    bool isLazyLoad() const { return _lazyLoad; }

    // Clicks on entries also select them.
    bool selectable = false;

    // ---- Paging and position
    // Outside the pages: the nearest end while scrolling is on, the other end while it is off.
    void showPage(float page, bool async, bool animate);
    void showCurrPage(bool animate) { showPage(_currentPage, true, animate); }
    void showNextPage() { showPage(_currentPage + 1, true, true); }
    void showPrevPage() { showPage(_currentPage - 1, true, true); }
    void loadFirstPageOnce(bool async, bool animate);
    void showLast(bool async, bool animate);
    void showPageAndHideOther(float page);
    // The first and last entry shown on `page` (-1 for an empty list) and the offset that brings
    // the first entry to the start of the window.
    virtual void getPageItems(float page, int* first, int* last, float* offset);
    float getPageFromPosition(float position) const;
    float getCurrentPage() const;
    RZScrollItem* getCurrentPageFirstItem();
    float getPageCount() const { return _pageCount; }
    const engine::Vec2& getFirstPagePosition() const { return _firstPagePosition; }
    engine::Vec2 getLastPagePosition() const;
    float getMinPosition() const;
    float getMaxPosition() const;
    virtual bool isHScrollbox() const = 0;
    virtual float getItemScrollPosition(int index) = 0;
    void lazyLoadPage(float page, bool async);
    // Settles after a release: `d` is the finger's travel along the axis in world space, `ms` how
    // long the touch lasted.
    void updateScrollPosition(float d, int64_t ms);

    // ---- Entries
    const std::vector<RZScrollItem*>& getItems() const { return _items; }
    RZScrollItem* getItem(int index) const;
    RZScrollItem* getItem(engine::Node* node) const;
    // The entry's index (its tag), -1 when the node is not an entry.
    int getItemIndex(engine::Node* node) const;
    int getItemCount() const { return static_cast<int>(_items.size()); }
    void setSelectedItem(int index);
    int getSelectedItem() const { return _selectedItem; }
    int getPreSelectedItem() const { return _preSelectedItem; }
    // Inserts at the end; see insertItem.
    engine::Vec2 addItem(RZScrollItem* item, float duration, const ItemCallback& callback, float delay);
    // Later entries slide forward after `delay` over `duration`; then the item's node joins the list
    // at the returned position and the callback runs.
    engine::Vec2 insertItem(int index, RZScrollItem* item, float duration, const ItemCallback& callback,
                            float delay);
    // Later entries slide back over `duration`; then the list is measured again and the callback
    // runs. With removeNode the entry's node leaves the list at once.
    void removeItem(int index, float duration, bool removeNode, const ItemCallback& callback);
    void removeItem(RZScrollItem* item, float duration, bool removeNode, const ItemCallback& callback);
    void removeItem(engine::Node* node, float duration, bool removeNode, const ItemCallback& callback);

    void pauseScroll();
    // Takes effect 0.1 s later.
    void resumeScroll();
    bool isScrollPaused() const { return _scrollPaused; }

    // ---- Touch
    bool doEventTouchAble(engine::Node* node, RZTouchEvent* event) override;
    bool doEventWillMoveTo(engine::Node* node, RZTouchEvent* event) override;
    void doEventMoveEnded(engine::Node* node, RZTouchEvent* event) override;
    // A custom touch rectangle set in "node space" is read in the parent's space here, like the
    // scroll rectangle.
    bool containsTouchLocation(engine::Touch* touch) override;
    // The click handler of the entries.
    void onItemClick(engine::Node* node, RZTouchEvent* event);

    // ---- Engine node
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

protected:
    RZScrollLayer();

    // The axis value of a point or size.
    float along(const engine::Vec2& v) const { return isHScrollbox() ? v.x : v.y; }
    float scrollLength() const;
    float contentLength() const { return isHScrollbox() ? _contentWidth : _contentHeight; }
    float axisScale() const { return isHScrollbox() ? getScaleX() : getScaleY(); }
    float itemLength(const RZScrollItem* item) const {
        return isHScrollbox() ? item->getWidth() : item->getHeight();
    }
    void computePageCount();
    // The page a release or a jump aims for, inside 0 .. the last page.
    float lastPageIndex() const { return _pageCount >= 1.f ? _pageCount - 1.f : 0.f; }
    engine::Vec2 withAxis(const engine::Vec2& point, float value) const;
    void runScrollAction(engine::FiniteTimeAction* move);
    engine::Vec2 touchInParent(engine::Touch* touch) const;
    void clearItems();
    // Takes the background out of the list and lets go of it.
    void dropBackground();
    void setUpEntry(RZBase* content, int index);

    bool _lazyLoad = false;
    std::vector<RZScrollItem*> _items;
    bool _builtFromChildren = false;
    float _contentWidth = 0.f;
    float _contentHeight = 0.f;
    float _pageCount = 0.f;
    float _currentPage = 0.f;
    float _previousPage = 0.f;
    engine::Rect _scrollRect;
    engine::Rect _touchRect;
    float _itemSpacing = 0.f;
    RZBase* _background = nullptr;
    ItemClickCallback _onItemClick;
    PageChangeCallback _onPageChange;
    ScrollStopedCallback _onScrollStoped;
    bool _scrollEnabled = true;
    bool _firstPageLoaded = false;
    RZTrackBar* _trackBar = nullptr;
    std::string _selectedSuffix;
    std::string _selectedFileName;
    bool _selectedSuffixGiven = false;
    bool _scrollPaused = false;
    bool _limitScroll = false;
    engine::Vec2 _firstPagePosition;
    engine::Vec2 _lastTouchPoint;
    float _firstSpace = 0.f;
    float _lastSpace = 0.f;
    bool _pageMode = false;
    int _selectedItem = -1;
    int _preSelectedItem = -2;
    // Nodes held between an insert and the step that adds them.
    std::vector<engine::Node*> _pendingInserts;
};

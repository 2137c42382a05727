/*
 * Scrolls by moving the list node itself inside its parent, towards smaller x when horizontal and
 * larger y when vertical. An init method turns children or given items into entries and measures
 * the content; the limits and page numbers then follow from that length, the scroll rectangle and
 * the first-page position. Entering the stage shows the first page. A touch stops the running
 * scroll action, drag steps are damped past an end, and the release goes to updateScrollPosition,
 * which turns a page, flings or settles. Entry tags mirror their indices, and inserts and removals
 * keep them so.
 */
#include "framework/scroll/RZScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "framework/scroll/RZTrackBar.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

const char* const kLogTag = "RZUtils";

// How far a fling may carry the list past an end, and how far a settle overshoots it.
constexpr float kOvershoot = 50.f;
// Beyond an end a drag step moves the list by kDamping / (distance past the end + kDamping).
constexpr float kDamping = 50.f;
// A page view turns the page when the finger travelled further than this.
constexpr float kPageTurnDistance = 100.f;
// A release is a fling when the finger travelled further than this in under kFlingMaxMs.
constexpr float kFlingDistance = 30.f;
constexpr int64_t kFlingMaxMs = 299;
// Action times in seconds: coming to rest on a page, a fling's target or an end; running past an
// end; and returning from a drag beyond one.
constexpr float kSettleDuration = 0.3f;
constexpr float kOvershootDuration = 0.1f;
constexpr float kBounceBackDuration = 0.2f;
// One fixed key, so that pauseScroll can cancel a resume that is still waiting.
const char* const kResumeKey = "scrollResumeKey";

}  // namespace

// Shared by all lists and only counted up, it gives each insert and removal a schedule key of its
// own, so overlapping ones each get their ending.
int RZScrollLayer::s_scheduleNo = 0;

// The list is dragged, not clicked; clicks belong to its entries. It swallows touches itself while
// setUpEntry stops the entries from doing so, which lets a drag that begins on an entry reach the
// list.
RZScrollLayer::RZScrollLayer() {
    _clickAble = false;
    _moveAble = true;
    _moveEffect = false;
    _swallowTouches = true;
}

RZScrollLayer::~RZScrollLayer() {
    // An insert whose timer has not fired still has its node retained here, and with the list gone
    // nothing else would give that hold back.
    for (Node* node : _pendingInserts) node->release();
    clearItems();
    engine::releaseAndNull(_trackBar);
    if (_background) _background->nodeInstance()->release();
}

// Gives up the list's hold on the items only. Their nodes stay children until they are removed
// separately.
void RZScrollLayer::clearItems() {
    for (RZScrollItem* item : _items) item->release();
    _items.clear();
}

// ---------------------------------------------------------------------------------------------------
// Set-up

float RZScrollLayer::scrollLength() const {
    return isHScrollbox() ? _scrollRect.size.width : _scrollRect.size.height;
}

// The result is a whole number kept as a float. Content of 1030 in a window of 500 gives 2.06 and
// so 3 pages; content of 1020 gives 2.04 and stays at 2.
void RZScrollLayer::computePageCount() {
    const float length = scrollLength();
    if (length <= 0.f) {
        // A list with no window has nothing to page through.
        _pageCount = 0.f;
        return;
    }
    const float ratio = contentLength() / length;
    const float whole = std::floor(ratio);
    // A sliver of under 5 % of a screen does not make a page of its own.
    _pageCount = whole + (ratio - whole > 0.05f ? 1.f : 0.f);
}

// The tag is the entry's index, which getItemIndex tries first and onItemClick uses for the
// selection. A list with a touch priority of its own gives its entries the number one below it; at
// 0 the entries keep theirs.
void RZScrollLayer::setUpEntry(RZBase* content, int index) {
    content->setTouchSwallowsTouches(false);
    if (getTouchPriority() != 0) content->setTouchPriority(getTouchPriority() - 1);
    content->nodeInstance()->setTag(index);
}

// Builds the entries from the children where they already stand; none is moved. The list must have
// its size, scale and position before this call, because the window and the first-page position
// are taken from them.
bool RZScrollLayer::initWithSubNodes(bool clip) {
    const bool horizontal = isHScrollbox();
    _builtFromChildren = true;
    _scrollRect = getBoundingBox();
    if (clip) setClipArea(_scrollRect, true);
    _touchRect = _scrollRect;
    setCustomizeTouchRect(_touchRect, true);
    // Neither number is an index, so getItem answers null for both until an entry is selected.
    _preSelectedItem = -2;
    _selectedItem = -1;
    clearItems();

    // A copy is sorted, so the drawing order of the children stays as it was. Children at the same
    // x keep their order; at the same y the reversal below turns their order round.
    std::vector<Node*> sorted = _children;
    if (horizontal) {
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](Node* a, Node* b) { return a->getPositionX() < b->getPositionX(); });
    } else {
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](Node* a, Node* b) { return a->getPositionY() < b->getPositionY(); });
        std::reverse(sorted.begin(), sorted.end());
    }

    const engine::Size size = getContentSize();
    float farEdge = horizontal ? 0.f : 99999.f;
    bool anyEntry = false;
    Node* previousEntry = nullptr;
    for (size_t i = 0; i < sorted.size(); ++i) {
        Node* child = sorted[i];
        RZBase* base = RZBase::convertToRZBase(child);
        // A child that is not a framework node gets no item and no index, but still moves along
        // with the list.
        if (!base) continue;
        const Rect box = child->getBoundingBox();
        Node* next = i + 1 < sorted.size() ? sorted[i + 1] : nullptr;
        const int index = static_cast<int>(_items.size());
        setUpEntry(base, index);
        float extent;
        if (horizontal) {
            // Each entry owns the space up to the middle of the gaps on either side.
            const float start =
                previousEntry ? (previousEntry->getBoundingBox().getMaxX() + box.getMinX()) * 0.5f : 0.f;
            const float end =
                next ? (box.getMaxX() + next->getBoundingBox().getMinX()) * 0.5f : box.getMaxX();
            // For boxes from 0 to 100 and from 120 to 220 the border lies at 110: the first entry
            // is 110 wide and the second, which ends at its own box, is 110 wide too.
            extent = end - start;
            _items.push_back(RZScrollItem::create(base, extent, size.height));
            farEdge = std::max(farEdge, box.getMaxX());
        } else {
            const float start = previousEntry
                                    ? (previousEntry->getBoundingBox().getMinY() + box.getMaxY()) * 0.5f
                                    : size.height;
            const float end =
                next ? (box.getMinY() + next->getBoundingBox().getMaxY()) * 0.5f : box.getMinY();
            // Measured downwards from the top. In a list 300 high with boxes from 200 to 280 and
            // from 90 to 170, the border is at 185, giving 115 for the first entry and 95 for the
            // second.
            extent = start - end;
            _items.push_back(RZScrollItem::create(base, size.width, extent));
            farEdge = std::min(farEdge, box.getMinY());
        }
        // Items are created autoreleased; this is the list's own hold, given back in clearItems or
        // removeItem.
        _items.back()->retain();
        anyEntry = true;
        previousEntry = child;
    }

    if (horizontal) {
        // Entry edges are in the list's own coordinates, while the window is in the parent's, so
        // the list's scale is applied before the two are compared.
        _contentWidth = farEdge * getScaleX();
        _contentHeight = _scrollRect.size.height;
    } else {
        // With no entries the list is empty, not 99999 points long.
        if (!anyEntry) farEdge = size.height;
        _contentWidth = _scrollRect.size.width;
        // The edge lies below zero when the entries run past the bottom: a window of 300 with the
        // lowest edge at -150 and scale 1 makes 450.
        _contentHeight = _scrollRect.size.height - farEdge * getScaleY();
    }
    // Limits and page numbers are all counted from this position, so moving the list elsewhere
    // afterwards calls for resetScrollRectWithBoundingBox.
    _firstPagePosition = getPosition();
    computePageCount();
    _currentPage = _previousPage = 0.f;
    _firstPageLoaded = false;
    return true;
}

// Lays the given items out one after another from the window's left or top edge and replaces
// whatever the list held. A touch rectangle without size means the scroll rectangle, negative
// spacing counts as 0, and items without a node are left out.
bool RZScrollLayer::initWithItems(const std::vector<RZScrollItem*>& items, const Rect& scrollRect,
                                  const Rect& touchRect, bool lazyLoad, uint8_t effectOpacity,
                                  const engine::Color3B& effectColor, bool clickable, bool itemTouchRect,
                                  bool clip, float spacing, float offset) {
    const bool horizontal = isHScrollbox();
    _builtFromChildren = false;
    _scrollRect = scrollRect;
    _touchRect = touchRect.size.width == 0.f && touchRect.size.height == 0.f ? scrollRect : touchRect;
    _lazyLoad = lazyLoad;
    _preSelectedItem = -2;
    _selectedItem = -1;
    _itemSpacing = std::max(0.f, spacing);

    // The new entries may be children already: they are held while the old children go.
    std::vector<RZScrollItem*> kept;
    for (RZScrollItem* item : items) {
        if (!item || !item->getContentNode()) continue;
        // This hold becomes the list's own when the kept items replace the old ones. The one on
        // the node is temporary and ends once the node has been added as a child.
        item->retain();
        item->getContentNode()->retain();
        kept.push_back(item);
    }
    clearItems();
    _items = kept;
    // Goes before the children are cleared, so the list's pointer and hold on its background end
    // together with its place as a child.
    dropBackground();
    removeAllChildrenWithCleanup(true);

    if (!_items.empty()) {
        if (clip) setClipArea(_scrollRect, true);
        // The offset moves the first entry away from the edge and is not counted in the content
        // length.
        float cursor = horizontal ? _scrollRect.getMinX() + offset : _scrollRect.getMaxY() - offset;
        float length = 0.f;
        for (size_t i = 0; i < _items.size(); ++i) {
            RZScrollItem* item = _items[i];
            RZBase* content = item->getContentBase();
            Node* node = item->getContentNode();
            const float slotStart = cursor;
            if (horizontal) {
                if (_itemSpacing > 0.f) node->setAnchorPoint(Vec2(0.f, node->getAnchorPoint().y));
                // Without spacing the anchor is kept and allowed for: an item 100 wide with anchor
                // 0.5 in a slot starting at 200 is put at 250. With spacing the anchor has just
                // become 0, and the node sits at the slot's start.
                node->setPositionX(cursor + item->getWidth() * node->getAnchorPoint().x);
                cursor += item->getWidth() + _itemSpacing;
                // The gap after the last entry counts too: two entries of 100 with spacing 10 make
                // 220. refreshScrollContent adds up in the same way.
                length += item->getWidth() + _itemSpacing;
            } else {
                if (_itemSpacing > 0.f) node->setAnchorPoint(Vec2(node->getAnchorPoint().x, 1.f));
                // The same from the top: a slot starting at 600 and 100 high puts a node with
                // anchor 0.5 at 550, and one with anchor 1 at 600.
                node->setPositionY(cursor - item->getHeight() * (1.f - node->getAnchorPoint().y));
                cursor -= item->getHeight() + _itemSpacing;
                length += item->getHeight() + _itemSpacing;
            }
            setUpEntry(content, static_cast<int>(i));
            // Comes after the placing, so the saved properties hold the position in the list and
            // not the one the node arrived with.
            content->saveCurrentProperties();
            content->setClickAble(clickable || selectable);
            // Full opacity with white would change nothing on a press, so this pair of values
            // stands for having no effect at all.
            if (effectOpacity == 255 && effectColor == engine::Color3B::WHITE) {
                content->noClickMoveEffect();
            } else {
                content->setEffectOpacity(effectOpacity);
                content->setEffectColor(effectColor);
            }
            if (_selectedSuffixGiven)
                content->setSelectedSpriteSuffix(_selectedSuffix.c_str(), _selectedFileName.c_str(), false);
            if (itemTouchRect && content->getRZInstanceType() == kTypeLayer) {
                // The rectangle is relative to the node's position: it covers the entry's slot
                // along the list and the whole touch rectangle across it. A node at 250 in a slot
                // from 200 to 300 gets -50 to 50.
                const Vec2 at = node->getPosition();
                const Rect slot =
                    horizontal ? Rect(slotStart - at.x, _touchRect.getMinY() - at.y, item->getWidth(),
                                      _touchRect.size.height)
                               : Rect(_touchRect.getMinX() - at.x, slotStart - item->getHeight() - at.y,
                                      _touchRect.size.width, item->getHeight());
                content->setCustomizeTouchRect(slot, true);
            }
            if (clickable || selectable)
                content->setOnClick([this](Node* n, RZTouchEvent* e) { onItemClick(n, e); });
            addChild(node);
            // The list's children hold the node from here on. Released any earlier, a node whose
            // only owner was the old parent could be gone.
            node->release();
        }
        if (horizontal) {
            // Item sizes are before the list's scale, while the limits are worked out in the
            // parent's units.
            _contentWidth = length * getScaleX();
            _contentHeight = _scrollRect.size.height * getScaleY();
        } else {
            _contentWidth = _scrollRect.size.width * getScaleX();
            _contentHeight = length * getScaleY();
        }
    }
    computePageCount();
    _currentPage = _previousPage = 0.f;
    _firstPageLoaded = false;
    return true;
}

void RZScrollLayer::setScrollRect(const Rect& rect) {
    _scrollRect = rect;
    // Read before the clip area is set and put back afterwards, so that changing the window does
    // not change whether the list clips.
    const bool clipping = isClipAreaEnabled();
    setClipArea(rect, true);
    setClipEnabled(clipping);
    _touchRect = rect;
    setCustomizeTouchRect(rect, true);
    // With no distance and no time this is never a fling: a list outside its new limits glides
    // back, and a page view shows its current page again.
    updateScrollPosition(0.f, 0);
}

void RZScrollLayer::resetScrollRectWithBoundingBox() {
    // Must come first, as setScrollRect ends by checking the list against limits counted from this
    // position.
    _firstPagePosition = getPosition();
    setScrollRect(getBoundingBox());
}

// Extra room before the first and after the last entry. It widens the range between getMinPosition
// and getMaxPosition; the content length and the page count stay the same.
void RZScrollLayer::setScrollFirstLastSpace(float first, float last) {
    _firstSpace = first;
    _lastSpace = last;
    updateScrollPosition(0.f, 0);
}

// The length is in the parent's units, with the list's scale already applied, as
// refreshScrollContent passes it.
void RZScrollLayer::setScrollContentLength(float length) {
    if (isHScrollbox())
        _contentWidth = length;
    else
        _contentHeight = length;
}

void RZScrollLayer::refreshScrollContent() {
    float length = 0.f;
    for (RZScrollItem* item : _items) length += itemLength(item) + _itemSpacing;
    setScrollContentLength(length * axisScale());
    // While paused only the length is updated, and the list is left where it stands.
    if (!_scrollPaused) updateScrollPosition(0.f, 0);
}

// For positions from -500 to 0, with 20 before and 30 after, the allowed range starts at -520 and
// spans 550, up to 30. It is worked out once, so it has to be set again when the content length
// changes. The other axis gets a range wide enough not to matter.
void RZScrollLayer::setLimitScroll(bool on, float after, float before) {
    _limitScroll = on;
    if (!on) {
        setMoveAbleRect(Rect::ZERO);
        return;
    }
    const float low = getMinPosition() - before;
    const float span = getMaxPosition() - getMinPosition() + before + after;
    setMoveAbleRect(isHScrollbox() ? Rect(low, -10000.f, span, 20000.f) : Rect(-10000.f, low, 20000.f, span));
}

void RZScrollLayer::setBackground(RZBase* node, float x, float y) {
    Node* engineNode = node ? node->nodeInstance() : nullptr;
    // The list holds its background, so one that the game removed itself is still there to let go
    // of; taken first, as the new background may be the old one.
    if (engineNode) engineNode->retain();
    dropBackground();
    _background = engineNode ? node : nullptr;
    if (!engineNode) return;
    engineNode->setPosition(x, y);
    addChild(engineNode, -1000);
}

// The list's own hold is released last, which keeps the node alive while it is being taken out of
// its parent.
void RZScrollLayer::dropBackground() {
    if (!_background) return;
    Node* old = _background->nodeInstance();
    _background = nullptr;
    old->removeFromParentAndCleanup(true);
    old->release();
}

// Only switches the per-frame update on; the background is put in place there.
void RZScrollLayer::lockLayerJsonBackground() {
    if (hasProtectedNode()) scheduleUpdate();
}

// The window's centre is fixed in the parent, so each frame it is converted through world space
// into the moving list's own coordinates. Placed there, the tagged background appears to stand
// still while the entries scroll.
void RZScrollLayer::update(float) {
    if (!isRunning() || !hasProtectedNode()) return;
    const Vec2 centre(_scrollRect.getMidX(), _scrollRect.getMidY());
    const Vec2 world = _parent ? _parent->convertToWorldSpace(centre) : centre;
    const Vec2 local = convertToNodeSpace(world);
    for (Node* child : getProtectedNode()->getChildren())
        if (child->getTag() == kLayoutBackgroundTag) child->setPosition(local);
}

// Takes effect when initWithItems sets up its entries, so it belongs before that call. A null
// suffix turns it off.
void RZScrollLayer::setSpriteItemSelectedSuffix(const char* suffix, const char* fileName) {
    _selectedSuffixGiven = suffix != nullptr;
    _selectedSuffix = suffix ? suffix : "";
    _selectedFileName = fileName ? fileName : "";
}

void RZScrollLayer::doEventScrollStoped(Node* node) {
    if (_onScrollStoped) _onScrollStoped(node);
}

void RZScrollLayer::setPageChangedTrackbar(RZTrackBar* trackBar) {
    // Retained before the old one is released, as both may be the same bar.
    if (trackBar) trackBar->retain();
    engine::releaseAndNull(_trackBar);
    _trackBar = trackBar;
    if (!trackBar) return;
    // The bar takes the page count as it is now, so the list has to be initialised first. With one
    // page or none the bar is hidden.
    trackBar->setCount(static_cast<int>(_pageCount));
    trackBar->setSelectIndex(static_cast<int>(_currentPage));
    trackBar->setVisible(_pageCount > 1.f);
}

// Switching this off also makes showPage jump instead of glide, wrap round at both ends, and
// updateScrollPosition do nothing.
void RZScrollLayer::setIsPageScrollAni(bool enabled) {
    _scrollEnabled = enabled;
    setMoveAble(enabled);
}

// ---------------------------------------------------------------------------------------------------
// Paging and position

Vec2 RZScrollLayer::withAxis(const Vec2& point, float value) const {
    return isHScrollbox() ? Vec2(value, point.y) : Vec2(point.x, value);
}

// The furthest the list goes left or down. Horizontally, a first page at 0, content of 1200 and a
// window of 500 give -700; content of 300 gives 0, so a list shorter than its window does not
// scroll. Vertically this is the start of the list, and the content length does not enter.
float RZScrollLayer::getMinPosition() const {
    if (isHScrollbox()) {
        const float x = _firstPagePosition.x;
        return std::min(x, x - (_contentWidth - _scrollRect.size.width)) - _lastSpace;
    }
    return _firstPagePosition.y - _firstSpace;
}

// The mirror of getMinPosition: horizontally the start of the list, vertically its end, because a
// vertical list moves up to bring in later entries.
float RZScrollLayer::getMaxPosition() const {
    if (isHScrollbox()) return _firstPagePosition.x + _firstSpace;
    const float y = _firstPagePosition.y;
    return std::max(y, y + (_contentHeight - _scrollRect.size.height)) + _lastSpace;
}

Vec2 RZScrollLayer::getLastPagePosition() const {
    return isHScrollbox() ? Vec2(getMinPosition(), getPositionY()) : Vec2(getPositionX(), getMaxPosition());
}

// The page may be a fraction: with the first page at 0 and a window of 500, x = -750 is page 1.5.
// A list pulled back before its start gives a negative number, while the far end is capped at the
// last page.
float RZScrollLayer::getPageFromPosition(float position) const {
    const float length = scrollLength();
    if (length <= 0.f) return 0.f;
    const float page = isHScrollbox() ? (_firstPagePosition.x - position) / length
                                      : (position - _firstPagePosition.y) / length;
    return page >= _pageCount ? lastPageIndex() : page;
}

float RZScrollLayer::getCurrentPage() const {
    return _pageMode ? _currentPage : getPageFromPosition(along(getPosition()));
}

RZScrollItem* RZScrollLayer::getCurrentPageFirstItem() {
    int first = -1, last = -1;
    float offset = 0.f;
    getPageItems(getCurrentPage(), &first, &last, &offset);
    return getItem(first);
}

// The first entry is the one with more than half its width past the page's start, the last the one
// that reaches its end. With a window of 300, entries of 100 and no spacing, page 1 has entries 3
// to 5 and an edge of 300. Without entries both indices are -1.
void RZScrollLayer::getPageItems(float page, int* first, int* last, float* offset) {
    // The horizontal form; the vertical list brings its own.
    const float width = _scrollRect.size.width;
    const float scale = getScaleX();
    // The one point less lets an entry that ends a fraction short of the page's end still close
    // the page.
    const float end = width * (page + 1.f) - 1.f;
    int firstIndex = -1, lastIndex = -1;
    float firstEdge = 0.f, right = 0.f, widths = 0.f;
    for (size_t i = 0; i < _items.size(); ++i) {
        const float scaled = _items[i]->getWidth() * scale;
        const float left = right;
        right += (_items[i]->getWidth() + _itemSpacing) * scale;
        widths += scaled;
        if (firstIndex < 0 && widths - width * page > scaled * 0.5f) {
            firstIndex = static_cast<int>(i);
            firstEdge = left;
        }
        if (lastIndex < 0 && right >= end) lastIndex = static_cast<int>(i);
    }
    if (!_items.empty()) {
        const int back = static_cast<int>(_items.size()) - 1;
        if (lastIndex < 0) lastIndex = back;
        if (firstIndex < 0) {
            // Past the end: the page starts at the last entry.
            firstIndex = back;
            firstEdge = right - (_items[back]->getWidth() + _itemSpacing) * scale;
        }
    }
    if (first) *first = firstIndex;
    if (last) *last = lastIndex;
    // showPage negates this for its x, so the list lands at the first-page position minus the
    // entry's edge.
    if (offset) *offset = firstEdge - _firstPagePosition.x;
}

// The shared tag keeps at most one scroll action running and lets a touch stop it. The stop event
// is the last step of the sequence, so an action cut short does not send it.
void RZScrollLayer::runScrollAction(engine::FiniteTimeAction* move) {
    stopActionByTag(kScrollActionTag);
    engine::Action* action = engine::Sequence::create(
        move, engine::CallFunc::create([this] { doEventScrollStoped(this); }), nullptr);
    action->setTag(kScrollActionTag);
    runAction(action);
}

void RZScrollLayer::showPage(float page, bool async, bool animate) {
    // With scrolling enabled the page stops at either end. With it disabled the pages go round: -1
    // leads to the last page, and a page past the end to the first.
    if (page < 0.f) page = _scrollEnabled ? 0.f : lastPageIndex();
    if (page >= _pageCount) page = _scrollEnabled ? lastPageIndex() : 0.f;
    // A list shorter than a page still has its first page.
    if (page < 0.f) page = 0.f;
    _currentPage = page;
    int first = -1, last = -1;
    float offset = 0.f;
    getPageItems(page, &first, &last, &offset);
    if (_lazyLoad) lazyLoadPage(page, async);

    const Vec2 target = isHScrollbox() ? Vec2(-offset, getPositionY()) : Vec2(getPositionX(), offset);
    if (_scrollEnabled && animate) {
        runScrollAction(engine::EaseSineOut::create(engine::MoveTo::create(kSettleDuration, target)));
    } else {
        // A jump reports its stop at once; a glide does so when its action ends.
        setPosition(target);
        doEventScrollStoped(this);
    }
    // Showing the same page again calls no listener. The previous page is updated only after this,
    // so the listener can be given both numbers.
    if (page != _previousPage) {
        if (_trackBar) _trackBar->setSelectIndex(static_cast<int>(page));
        if (_onPageChange) _onPageChange(this, page, _previousPage);
    }
    _previousPage = page;
    _firstPageLoaded = true;
}

// The init methods clear the flag and showPage sets it, so entering the stage again does not throw
// the list back to an earlier page.
void RZScrollLayer::loadFirstPageOnce(bool async, bool animate) {
    if (!_firstPageLoaded) showPage(_currentPage, async, animate);
}

void RZScrollLayer::showLast(bool async, bool animate) {
    if (_pageMode) {
        showPage(_pageCount - 1.f, async, animate);
        return;
    }
    // Without pages the list is put straight at its end; the update that follows reports the stop
    // and loads the entries there.
    setPosition(withAxis(getPosition(), isHScrollbox() ? getMinPosition() : getMaxPosition()));
    updateScrollPosition(0.f, 0);
}

void RZScrollLayer::showPageAndHideOther(float page) {
    showPage(page, _lazyLoad, false);
    int first = -1, last = -1;
    float offset = 0.f;
    // Asked again with _currentPage, since showPage may have corrected the number. The hiding
    // comes after it because lazy loading makes the neighbouring pages visible.
    getPageItems(_currentPage, &first, &last, &offset);
    for (int i = 0; i < getItemCount(); ++i)
        if ((i < first || i > last) && _items[i]->getContentNode())
            _items[i]->getContentNode()->setVisible(false);
}

// The range runs from the first entry of the page before to the last entry of the page after, so a
// turn either way finds its pictures requested. With three entries to a page, page 2 loads entries
// 3 to 11. At an end of the list the page itself takes the missing neighbour's place.
void RZScrollLayer::lazyLoadPage(float page, bool async) {
    int first = -1, last = -1, unused = -1;
    float offset = 0.f;
    if (page >= 1.f)
        getPageItems(page - 1.f, &first, &unused, &offset);
    else
        getPageItems(page, &first, &unused, &offset);
    if (page + 1.f <= lastPageIndex())
        getPageItems(page + 1.f, &unused, &last, &offset);
    else
        getPageItems(page, &unused, &last, &offset);
    for (int i = 0; i < getItemCount(); ++i) {
        RZBase* content = _items[i]->getContentBase();
        if (!content) continue;
        if (i >= first && i <= last) {
            content->loadSpriteTexture(async);
            content->nodeInstance()->setVisible(true);
        } else {
            // Far entries keep their pictures; they are only not drawn.
            content->nodeInstance()->setVisible(false);
        }
    }
}

// Decides what follows a release, given the distance moved along the list and its time in
// milliseconds. Other methods pass zeros to have the list brought back within its limits.
void RZScrollLayer::updateScrollPosition(float d, int64_t ms) {
    if (!_scrollEnabled) return;
    const bool horizontal = isHScrollbox();
    if (_pageMode) {
        // A finger moving left brings the next page of a horizontal list, but one moving down
        // brings the previous page of a vertical one, hence the swapped calls.
        if (d < -kPageTurnDistance) {
            if (horizontal)
                showNextPage();
            else
                showPrevPage();
        } else if (d > kPageTurnDistance) {
            if (horizontal)
                showPrevPage();
            else
                showNextPage();
        } else {
            showCurrPage(true);
        }
        return;
    }

    const float position = along(getPosition());
    const float low = getMinPosition(), high = getMaxPosition();
    float final = position;
    // The lower bound also keeps the division by ms away from zero.
    if (ms >= 1 && ms <= kFlingMaxMs && std::fabs(d) > kFlingDistance) {
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        const float screen = horizontal ? win.width : win.height;
        // Whole steps of speed, as the list has always flung.
        const float speed = static_cast<float>(static_cast<int64_t>(200) / ms);
        // 80 points in 60 ms give a speed of 3 and carry the list 240 further. Above 200 ms the
        // whole-number speed is 0, and the target is where the list already is.
        float target = position + speed * d;
        target = std::max(low - screen, std::min(target, high + screen));
        engine::FiniteTimeAction* move;
        if (target < low || target > high) {
            const float overshoot = target < low ? low - kOvershoot : high + kOvershoot;
            const float settle = target < low ? low : high;
            // With limited scrolling the list may not pass its end, so an empty delay takes the
            // place of the overshoot and the sequence keeps its two steps.
            engine::FiniteTimeAction* out =
                _limitScroll ? static_cast<engine::FiniteTimeAction*>(engine::DelayTime::create(0.f))
                             : engine::EaseSineIn::create(engine::MoveTo::create(
                                   kOvershootDuration, withAxis(getPosition(), overshoot)));
            move = engine::Sequence::create(out,
                                            engine::EaseSineOut::create(engine::MoveTo::create(
                                                kSettleDuration, withAxis(getPosition(), settle))),
                                            nullptr);
            // The place where the list will come to rest, not the overshoot, is what the loading
            // below goes by.
            final = settle;
        } else {
            move = engine::EaseSineOut::create(
                engine::MoveTo::create(kSettleDuration, withAxis(getPosition(), target)));
            final = target;
        }
        runScrollAction(move);
    } else if (position < low || position > high) {
        final = position < low ? low : high;
        runScrollAction(engine::EaseSineOut::create(
            engine::MoveTo::create(kBounceBackDuration, withAxis(getPosition(), final))));
    } else {
        // Nothing has to move, so no action will report the stop later.
        doEventScrollStoped(this);
    }
    // Loads for the resting place while the list is still on its way there.
    if (_lazyLoad) lazyLoadPage(getPageFromPosition(final), true);
}

// ---------------------------------------------------------------------------------------------------
// Entries

RZScrollItem* RZScrollLayer::getItem(int index) const {
    return index >= 0 && index < getItemCount() ? _items[index] : nullptr;
}

int RZScrollLayer::getItemIndex(Node* node) const {
    if (!node) return -1;
    const int tag = node->getTag();
    // The tag is only a shortcut and counts when the entry it points to really holds this node.
    if (tag >= 0 && tag < getItemCount() && _items[tag]->getContentNode() == node) return tag;
    // A tag changed by someone else: the node itself still tells.
    for (int i = 0; i < getItemCount(); ++i)
        if (_items[i]->getContentNode() == node) return i;
    return -1;
}

RZScrollItem* RZScrollLayer::getItem(Node* node) const {
    return getItem(getItemIndex(node));
}

// The old entry is deselected first, so choosing the selected entry again leaves it selected. An
// index outside the list, such as -1, clears the selection.
void RZScrollLayer::setSelectedItem(int index) {
    _preSelectedItem = _selectedItem;
    if (RZScrollItem* old = getItem(_selectedItem))
        if (old->getContentBase()) old->getContentBase()->setIsSelected(false);
    _selectedItem = index;
    if (RZScrollItem* item = getItem(index))
        if (item->getContentBase()) item->getContentBase()->setIsSelected(true);
}

Vec2 RZScrollLayer::addItem(RZScrollItem* item, float duration, const ItemCallback& callback, float delay) {
    return insertItem(getItemCount(), item, duration, callback, delay);
}

// The item joins the list and the indices shift at once, but the node becomes a child only after
// the delay and the slide, when the later entries have made room. Returned is the place it will
// take. An index outside the list is moved to the nearest end.
Vec2 RZScrollLayer::insertItem(int index, RZScrollItem* item, float duration, const ItemCallback& callback,
                               float delay) {
    Node* node = item ? item->getContentNode() : nullptr;
    if (!node) {
        engine::logPrint(engine::LogPriority::Debug, kLogTag, "%s: %s", "insertItem", "item without a node");
        return Vec2::ZERO;
    }
    const bool horizontal = isHScrollbox();
    index = std::max(0, std::min(index, getItemCount()));
    item->retain();
    _items.insert(_items.begin() + index, item);
    // Holds the node until the timer below adds it; the entry in _pendingInserts lets the
    // destructor release it if that never happens.
    node->retain();
    _pendingInserts.push_back(node);

    float before = 0.f;
    for (int i = 0; i < index; ++i) before += itemLength(_items[i]);
    const float length = itemLength(item);
    const bool last = index == getItemCount() - 1;
    // The last entry sits at the far end of its slot, the others in its middle.
    const float scaled = horizontal ? node->getContentSize().width * node->getScaleX()
                                    : node->getContentSize().height * node->getScaleY();
    // In a slot of 100, a node drawn 60 long is centred at 70 when it is last and at 50 otherwise.
    const float inSlot = last ? length - scaled * 0.5f : length * 0.5f;
    Vec2 place;
    if (horizontal) {
        // Entries made from children are laid out from the list's own edge, those made from items
        // from the scroll rectangle's edge.
        const float start = _builtFromChildren ? 0.f : _scrollRect.getMinX();
        place = Vec2(start + before + inSlot, node->getPositionY());
    } else {
        const float start = _builtFromChildren ? getContentSize().height : _scrollRect.getMaxY();
        place = Vec2(node->getPositionX(), start - before - inSlot);
    }

    node->setTag(index);
    const Vec2 by = horizontal ? Vec2(length, 0.f) : Vec2(0.f, -length);
    for (int i = index + 1; i < getItemCount(); ++i) {
        Node* later = _items[i]->getContentNode();
        if (!later) continue;
        // Tags change now, before the slide, so a look-up during the animation already finds the
        // new index.
        later->setTag(i);
        later->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                                  engine::MoveBy::create(duration, by), nullptr));
    }

    scheduleOnce(
        [this, node, place, callback](float) {
            auto pending = std::find(_pendingInserts.begin(), _pendingInserts.end(), node);
            if (pending == _pendingInserts.end()) return;
            _pendingInserts.erase(pending);
            if (node->getParent() != this) {
                // Taken from its old parent without cleanup, which leaves the node's running
                // actions alone.
                if (node->getParent()) node->removeFromParentAndCleanup(false);
                addChild(node);
            }
            // Only after the list's children hold the node may the waiting hold go.
            node->release();
            node->setPosition(place);
            if (RZBase* base = RZBase::convertToRZBase(node)) base->saveCurrentPosition();
            refreshScrollContent();
            if (callback) callback(this);
        },
        delay + duration, "scrollInsertItemKey" + std::to_string(++s_scheduleNo));
    return place;
}

// Later entries get their new tags at once and slide back over the gap, spacing included. An index
// outside the list is ignored, which covers the -1 that getItemIndex gives for an unknown node.
// Without removeNode the node stays a child of the list but is no longer an entry.
void RZScrollLayer::removeItem(int index, float duration, bool removeNode, const ItemCallback& callback) {
    if (index < 0 || index >= getItemCount()) return;
    RZScrollItem* item = _items[index];
    const float length = itemLength(item) + _itemSpacing;
    const Vec2 by = isHScrollbox() ? Vec2(-length, 0.f) : Vec2(0.f, length);
    for (int i = index + 1; i < getItemCount(); ++i) {
        RZBase* later = _items[i]->getContentBase();
        if (!later) continue;
        Node* node = later->nodeInstance();
        node->setTag(i - 1);
        node->runAction(engine::Sequence::create(
            engine::MoveBy::create(duration, by),
            engine::CallFunc::create([later] { later->saveCurrentPosition(); }), nullptr));
    }
    // The node is reached through the item, so this comes before the item is released.
    if (removeNode && item->getContentNode()) item->getContentNode()->removeFromParent();
    _items.erase(_items.begin() + index);
    item->release();

    scheduleOnce(
        [this, callback](float) {
            // The new length is applied once the slide is over, and a list now past its end glides
            // back from there.
            refreshScrollContent();
            if (callback) callback(this);
        },
        duration, "scrollRemoveItemKey" + std::to_string(++s_scheduleNo));
}

void RZScrollLayer::removeItem(RZScrollItem* item, float duration, bool removeNode,
                               const ItemCallback& callback) {
    auto found = std::find(_items.begin(), _items.end(), item);
    if (found == _items.end()) return;
    removeItem(static_cast<int>(found - _items.begin()), duration, removeNode, callback);
}

void RZScrollLayer::removeItem(Node* node, float duration, bool removeNode, const ItemCallback& callback) {
    removeItem(getItemIndex(node), duration, removeNode, callback);
}

void RZScrollLayer::pauseScroll() {
    // A resume still waiting to happen would end this pause behind the caller's back.
    unschedule(kResumeKey);
    _scrollPaused = true;
    setHorizontalMove(false);
    setVerticalMove(false);
    setEnabled(false, false);
}

// Takes effect a tenth of a second later, under the key that pauseScroll cancels, so a pause made
// in between wins. Movement comes back along the list's own axis only.
void RZScrollLayer::resumeScroll() {
    scheduleOnce(
        [this](float) {
            _scrollPaused = false;
            if (isHScrollbox())
                setHorizontalMove(true);
            else
                setVerticalMove(true);
            setEnabled(true, false);
        },
        0.1f, kResumeKey);
}

// ---------------------------------------------------------------------------------------------------
// Touch

Vec2 RZScrollLayer::touchInParent(engine::Touch* touch) const {
    // The parent's coordinates stay put while the list moves. Measured in the list's own, a drag
    // would be distorted by the movement it causes.
    return _parent ? _parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
}

// Putting a finger down catches a list that is still gliding. The point saved here is where the
// first drag step is measured from.
bool RZScrollLayer::doEventTouchAble(Node* node, RZTouchEvent* event) {
    stopActionByTag(kScrollActionTag);
    _lastTouchPoint = touchInParent(event->touch);
    return RZBase::doEventTouchAble(node, event);
}

bool RZScrollLayer::doEventWillMoveTo(Node* node, RZTouchEvent* event) {
    if (!_limitScroll) {
        const Vec2 point = touchInParent(event->touch);
        const float delta = along(point) - along(_lastTouchPoint);
        // Kept up to date at each step, since the damping works on the distance since the last
        // step and not since the touch began.
        _lastTouchPoint = point;
        const float current = along(getPosition());
        const float low = getMinPosition(), high = getMaxPosition();
        if (current < low || current > high) {
            // Past an end the list follows the finger ever more reluctantly.
            const float bound = current < low ? low : high;
            // At 50 points past the end the factor is 50 / 100, so a step of 10 moves the list 5;
            // at 150 past, the same step moves it 2.5.
            const float damped = current + delta * kDamping / (std::fabs(current - bound) + kDamping);
            event->point = withAxis(event->point, damped);
        }
    }
    return RZBase::doEventWillMoveTo(node, event);
}

void RZScrollLayer::doEventMoveEnded(Node* node, RZTouchEvent* event) {
    RZBase::doEventMoveEnded(node, event);
    // A paused or disabled list stays where the finger left it.
    if (isEnabled() && !_scrollPaused) updateScrollPosition(along(event->worldOffset), event->elapsed);
}

// A custom rectangle replaces the node's own area. It is tested in the parent's coordinates or in
// world ones, depending on how it was set.
bool RZScrollLayer::containsTouchLocation(engine::Touch* touch) {
    if (!touch) return false;
    if (_customizeTouchRectSet)
        return _customizeTouchRect.containsPoint(_customizeTouchRectInNode ? touchInParent(touch)
                                                                           : touch->getLocation());
    return getSelfRectInNode().containsPoint(convertTouchToNodeSpace(touch));
}

void RZScrollLayer::onItemClick(Node* node, RZTouchEvent* event) {
    // An entry scrolled out of the window can still be hit, so a click counts only inside the
    // list's touch rectangle, which is in the parent's coordinates.
    if (!event || !event->touch || !_touchRect.containsPoint(touchInParent(event->touch))) return;
    // The tag serves as the index here. Selecting comes before the callback, which therefore
    // already sees the new selection.
    if (selectable) setSelectedItem(node->getTag());
    if (_onItemClick) _onItemClick(node, event);
}

// ---------------------------------------------------------------------------------------------------
// Stage

void RZScrollLayer::onEnter() {
    RZLayer::onEnter();
    // The first page appears without a glide, and its pictures are requested asynchronously when
    // lazy loading is on.
    loadFirstPageOnce(true, false);
}

void RZScrollLayer::onExit() {
    RZLayer::onExit();
}

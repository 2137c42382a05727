#pragma once

#include <string>
#include <vector>

#include "core/widgets/TQToolbar.h"
#include "engine/math/Geometry.h"

// A toolbar with a main button that opens and closes a horizontal and a vertical row of further
// buttons. Rows open towards the middle of the window, so a menu in any corner stays on screen.
// Buttons of a row's fixed list stay out when the menu is closed, one step from the main button
// per place in that list; the others hide behind the main button.
//
// With auto close on, a touch anywhere on the window outside the buttons closes an open menu and
// reports the main button to the owner; the touch itself goes on to what lies below.
class TQPopupMenu : public TQToolbar {
public:
    // The action tag of a menu button's move.
    static constexpr int kTagMoveAction = 9681;

    static TQPopupMenu* create(const ClickCallback& callback);

    ~TQPopupMenu() override;

    bool init(const ClickCallback& callback) override;
    using TQToolbar::init;

    RZButton* setMainButton(const std::string& file, float x, float y, int tag, float scale,
                            const char* selectedSuffix, const char* selectedFile, int z, int touchPriority);
    RZButton* addHorizontalButton(const std::string& file, int tag, float scale, const char* selectedSuffix,
                                  const char* selectedFile, int touchPriority);
    RZButton* addVerticalButton(const std::string& file, int tag, float scale, const char* selectedSuffix,
                                const char* selectedFile, int touchPriority);
    RZButton* addFixedHorizontalButton(const std::string& file, int tag, float scale,
                                       const char* selectedSuffix, const char* selectedFile,
                                       int touchPriority);
    RZButton* addFixedVerticalButton(const std::string& file, int tag, float scale,
                                     const char* selectedSuffix, const char* selectedFile, int touchPriority);
    // The same as addFixedVerticalButton; `unused` is not read.
    RZButton* setVerticalMoreGameButton(const std::string& file, int tag, float scale,
                                        const char* selectedSuffix, const char* selectedFile, int unused,
                                        int touchPriority);

    // Replace a row and place it closed at once.
    void setHorizontalButtonTags(const std::vector<int>& tags);
    void setVerticalButtonTags(const std::vector<int>& tags);
    void setMainButtonTag(int tag);
    int getMainButtonTag() const { return _mainButtonTag; }

    // With notify the owner hears of the main button afterwards.
    void openMenu(bool notify);
    // Nothing when closed unless immediate.
    void closeMenu(bool notify, bool immediate);
    void toggleMenu(bool notify);

    void onMenuButtonClick(engine::Node* node, RZTouchEvent* event) override;

    // An open menu closes first and the button goes 0.5 s later, once it is back in.
    void removeItem(int tag);

    bool isOpened() const { return _opened; }
    int getHorizontalButtonCount() const { return static_cast<int>(_horizontalTags.size()); }
    int getVerticalButtonCount() const { return static_cast<int>(_verticalTags.size()); }
    int getButtonSpace() const { return _buttonSpace; }
    void setButtonSpace(int space) { _buttonSpace = space; }
    bool isAutoCloseMenu() const { return _autoClose; }
    void setAutoCloseMenu(bool on) { _autoClose = on; }
    const std::vector<int>& getHorizontalButtonTags() const { return _horizontalTags; }
    const std::vector<int>& getVerticalButtonTags() const { return _verticalTags; }
    // The index of the first equal element, -1 when absent.
    static int getTagIndex(const std::vector<int>& list, int tag);

    void onEnter() override;

protected:
    TQPopupMenu();

private:
    enum class Row { Horizontal, Vertical };

    RZButton* addRowButton(Row row, bool fixed, const std::string& file, int tag, float scale,
                           const char* selectedSuffix, const char* selectedFile, int touchPriority);
    // The step from one button of the row to the next, towards the window's middle.
    engine::Vec2 rowStep(Row row) const;
    void openRows();
    void closeRows(bool animated);
    void closeRow(Row row, bool immediate);
    engine::Node* mainButton() const;

    int _mainButtonTag = kTagMenu;
    engine::Size _mainButtonSize;
    std::vector<int> _horizontalTags;
    std::vector<int> _verticalTags;
    std::vector<int> _fixedHorizontalTags;
    std::vector<int> _fixedVerticalTags;
    bool _opened = false;
    int _buttonSpace = 10;
    bool _autoClose = false;
};

#pragma once

#include <memory>

namespace engine {
class Node;
}
class PBase;
class RZTouchEvent;
class TQToolbar;

// The home page's corner buttons: info (a dialog to mail us or rate the game), for parents, and the
// music switch. They wait off their places until the intro brings them in.
class ToolBarAndDialog {
public:
    static constexpr int kTagForParents = 131;
    static constexpr int kTagInfo = 126;
    static constexpr int kTagMusic = 3102;

    static std::shared_ptr<ToolBarAndDialog> create(PBase* container);
    virtual ~ToolBarAndDialog() = default;

    virtual PBase* getContainer() const { return _container; }
    virtual void setContainer(PBase* container) { _container = container; }

    void initToolbar();
    void restoreToolBarPosition();
    void playBottomAni();
    void onToolbarClick(engine::Node* node, RZTouchEvent* event);
    void showInfoDialog();

    TQToolbar* getToolbar() const { return _toolbar; }

private:
    void onInfoDialogClick(engine::Node* node);

    PBase* _container = nullptr;
    TQToolbar* _toolbar = nullptr;
};

#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace engine {
class Node;
}
class RZTouchEvent;

// One tool the hand can bring into a repair scene: its node, how the player uses it, the screen's
// own touch callbacks, and whether it is at work or done.
class Tool : public engine::Ref {
public:
    using TouchAbleCallback = std::function<bool(engine::Node*, RZTouchEvent*)>;
    using WillMoveToCallback = std::function<bool(engine::Node*, RZTouchEvent*)>;
    using TouchEndedCallback = std::function<void(engine::Node*, RZTouchEvent*)>;

    // How the player uses a tool.
    enum ControlType {
        kDrag = 0,    // dragged over its work
        kTap = 1,     // tapped, then it goes to its place by itself
        kTapped = 2,  // a tap tool on its way to, or standing at, its place
    };

    static Tool* create();
    virtual bool init() { return true; }

    engine::Node* node = nullptr;  // a child of the hand layer until given away
    std::string name;
    int controlType = kDrag;
    engine::Node* followNode = nullptr;  // a copy that follows the tool node; owned by its parent
    TouchAbleCallback touchAble;
    WillMoveToCallback willMoveTo;
    TouchEndedCallback touchEnded;
    bool working = false;
    bool complete = false;

private:
    Tool() = default;
};

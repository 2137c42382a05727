#pragma once

#include <functional>
#include <string>

#include "framework/layers/RZLayer.h"

class BubbleOwner;
class RZSkeletonAnimation;

// The bubble that floats over a broken building or a waiting customer on the town map. A press
// swells it, a release inside its box pops it, and when the pop has played the click callback
// opens the building's repair game. The owner (the town map, a BubbleOwner) says whether bubbles
// may be pressed at all, so only one bubble is handled at a time.
//
// Invisible when made; its skeleton takes touches once its first idle loop has played.
class ThoughtBubble : public RZLayer {
public:
    // Runs after a pop with the bubble's skeleton node (the map keeps its building in the node's
    // user data) and a null data pointer.
    using ClickCallback = std::function<void(engine::Node*, void*)>;

    static constexpr const char* kSkeletonFile = "game/skeleton/p000_map/bubble";

    static ThoughtBubble* create();
    ~ThoughtBubble() override;

    bool init() override;

    virtual RZSkeletonAnimation* getBubbleSkeleton() const { return _skeleton; }

    // The node must be a BubbleOwner; any other node (or null) refuses every press.
    void setOwner(engine::Node* owner);
    engine::Node* getOwner() const { return _owner; }
    void setOnBubbleClick(const ClickCallback& callback) { _onClick = callback; }
    // The screen that showed the bubble goes: its owner and click callback are dropped and a pop
    // under way opens nothing (the bubble itself lives on in the day's records).
    void leaveScreen();

    // Visible and taking touches.
    bool isShow() const;
    // Appears ("aniApp", then idle); nothing while the bubble does not take touches or is already
    // appearing.
    void show();
    // Disappears ("aniDisapp"), taking no touches from now on.
    void hide();
    // Pops the bubble; the click callback runs once, when the pop has played.
    void toExplode();

private:
    ThoughtBubble() = default;

    bool onPressBegan(RZTouchEvent* event);
    bool onPressMoved(RZTouchEvent* event);
    void onPressEnded(RZTouchEvent* event);
    void onAnimationComplete(int trackIndex);
    bool insideBox(RZTouchEvent* event) const;
    BubbleOwner* owner() const;
    float lengthOf(const char* animation) const;
    // Runs the click callback for the pop under way, and only once for it.
    void finishPop();

    engine::Node* _owner = nullptr;
    RZSkeletonAnimation* _skeleton = nullptr;
    ClickCallback _onClick;
    // A pop ends both by its timer and by the completion of "aniExplode"; the first one runs the
    // callback, so the map opens the game once.
    bool _popPending = false;
};

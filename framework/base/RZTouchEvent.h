#pragma once

#include <cstdint>

#include "engine/math/Vec2.h"

namespace engine {
class Touch;
}

class RZBase;

// What a touch hook or callback is told about one event. It lives only for the call: keep copies
// of the values, never the record.
class RZTouchEvent {
public:
    // The touch point in the node's parent space; in drag steps the proposed node position, which
    // a will-move-to callback may change.
    engine::Vec2 point;
    // point - the touch's start point (parent space), as it was when the record was made.
    engine::Vec2 offset;
    // World touch point - world start point.
    engine::Vec2 worldOffset;
    // Largest absolute worldOffset per axis seen so far in this touch.
    engine::Vec2 maxWorldOffset;
    // World touch point - the world point of the previous event.
    engine::Vec2 stepOffset;
    // World touch point - the world point where the drag last turned.
    engine::Vec2 directionOffset;
    // Milliseconds since the touch began.
    int64_t elapsed = 0;
    engine::Touch* touch = nullptr;
    RZBase* node = nullptr;

    // The node's click flag: clearing it suppresses the click this touch would end in.
    bool isClick() const;
    void setIsClick(bool click);

    // Swipe tests on the world offset: the finger went further than `distance` along one axis,
    // stayed within `across` on the other, and the path is steeper than along / across.
    bool isDragOutLeft(float along, float across, float distance) const;
    bool isDragOutRight(float along, float across, float distance) const;
    bool isDragOutLeftRight(float along, float across, float distance) const;
    bool isDragOutUp(float along, float across, float distance) const;
    bool isDragOutDown(float along, float across, float distance) const;
    bool isDragOutUpDown(float along, float across, float distance) const;
    bool isDragOut(float along, float across, float distance) const;
};

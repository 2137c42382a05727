#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"

namespace engine {

// One finger on the screen. Points are stored in UI space (y down, design units), as a window
// system reports them; the getters without "InView" answer in design space with y up, the space
// nodes live in. Copying a touch gives an independent record with its own reference count.
class Touch : public Ref {
public:
    Touch() = default;

    // The first call also fixes the start and previous points, so a fresh touch has no delta.
    void setTouchInfo(int id, float x, float y);

    int getID() const { return _id; }

    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // Location minus previous location, in design space.
    Vec2 getDelta() const;

    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _previousPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

private:
    int _id = 0;
    bool _startCaptured = false;
    Vec2 _point;
    Vec2 _previousPoint;
    Vec2 _startPoint;
};

}  // namespace engine

#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/math/Vec2.h"

namespace engine {

// Moves the target by an offset. Moves add up: whatever else moves the node while this runs (another
// move, a jump, a drag) is carried along instead of being overwritten, so a spawn of a move and a
// jump travels by both.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;
    // Where the path puts the target at t, before other movement is added.
    virtual Vec2 pathAt(float t) const;

    Vec2 _delta;
    Vec2 _start;
    Vec2 _previous;  // where this action last put the target
    Vec2 _carried;   // movement by others since the start
};

}  // namespace engine

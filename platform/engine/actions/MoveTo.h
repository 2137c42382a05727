#pragma once

#include "engine/actions/MoveBy.h"

namespace engine {

// Moves the target from where it is at the start to a position (at once with duration 0). Other
// movement during the move is carried along, as with MoveBy.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);

    MoveTo* clone() const override;
    // An absolute move has no reverse.
    MoveTo* reverse() const override;

    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;
    // Exactly the end position at t = 1.
    Vec2 pathAt(float t) const override;

    Vec2 _end;
};

}  // namespace engine

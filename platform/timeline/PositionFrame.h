#pragma once

#include "engine/math/Vec2.h"
#include "timeline/Frame.h"

namespace timeline {

// Moves the node; tweens towards the next position frame.
class PositionFrame : public Frame {
public:
    ENGINE_CREATE_FUNC(PositionFrame)

    void setPosition(const engine::Vec2& position) { _position = position; }
    const engine::Vec2& getPosition() const { return _position; }
    void setX(float x) { _position.x = x; }
    void setY(float y) { _position.y = y; }
    float getX() const { return _position.x; }
    float getY() const { return _position.y; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    void apply(float percent) override;
    Frame* clone() override;

protected:
    PositionFrame() = default;

    engine::Vec2 _position;
    engine::Vec2 _delta;  // to the next frame, taken when entered
};

}  // namespace timeline

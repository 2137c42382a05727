#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "support/Driver.h"

namespace engine {
class Node;
}

namespace testsupport {

// Gestures a child makes, on top of Driver's taps and straight drags. Points are in design space
// with y up. Each steps the frames the gesture takes and returns false (failing the test) when the
// node it needs is missing, and false without GL.

// Drags `node` from its touch point onto `onto`'s touch point. The piece must pass the finger rules
// and the place must be drawn on screen when the finger lets go (Driver::drawnOnScreen). A game that
// keeps the place itself hidden shows a marker for it (an outline, a ghost, a glow): name it as
// `marker`, which must be drawn instead.
bool dragOnto(Driver& driver, const engine::Node* node, const engine::Node* onto, int moves = 20);
bool dragOnto(Driver& driver, const engine::Node* node, const engine::Node* onto, const engine::Node* marker,
              int moves = 20);
// Down at the first point, one move per point after it (`framesPerPoint` frames apart), up at the
// last. A path of one point is a tap held for `framesPerPoint` frames.
bool dragPath(Driver& driver, const std::vector<engine::Vec2>& path, int framesPerPoint = 1);
// A finger held still on the point (or node, or a point of a node under the finger rules) for `ms`
// milliseconds of the virtual clock.
bool hold(Driver& driver, engine::Vec2 point, int ms);
bool hold(Driver& driver, const engine::Node* node, int ms);
bool hold(Driver& driver, const engine::Node* node, engine::Vec2 point, int ms);
// A tap on the middle of a skeleton's slot ("box" by default, the hero's high-five box).
bool highFive(Driver& driver, const engine::Node* skeleton, const std::string& slot = "box");

// Paths for dragPath.
// `turns` times round a circle, starting on its right, anticlockwise, `pointsPerTurn` points each.
std::vector<engine::Vec2> circlePath(engine::Vec2 centre, float radius, float turns = 1.f,
                                     int pointsPerTurn = 24);
// Rows `rowStep` apart across the rectangle, left to right then right to left (a brush covering it),
// `pointStep` apart along a row.
std::vector<engine::Vec2> rasterPath(const engine::Rect& area, float rowStep, float pointStep = 20.f);

// Milliseconds of the headless virtual clock (the time the game reads); 0 without GL.
int64_t nowMs(const Driver& driver);
// Steps frames until `ms` milliseconds have passed on the virtual clock.
void stepMs(Driver& driver, int ms);
// Steps one frame at a time until `done` holds, at most `limitMs` milliseconds of the virtual
// clock. On success `elapsedMs` (when given) is the time it took. On failure the message gives the
// time waited and `state()`, or the running scene's tree when no state function is given.
::testing::AssertionResult stepUntil(Driver& driver, const std::function<bool()>& done, int limitMs,
                                     const std::function<std::string()>& state = {},
                                     int64_t* elapsedMs = nullptr);

}  // namespace testsupport

/*
 * Turns gestures into touch events on the Driver, stepping frames between them so that the game
 * can handle each phase before the next arrives. Missing nodes and points outside the window are
 * refused before the finger goes down, and a dragOnto that fails later sends CANCELLED so that no
 * touch stays open. circlePath and rasterPath only compute points, which dragPath then plays.
 * Waiting is measured on the host's virtual clock through nowMs, so the speed of the machine does
 * not matter.
 */
#include "support/Gestures.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Clock.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "host/HeadlessHost.h"
#include "support/Probe.h"

namespace testsupport {

using engine::Vec2;

namespace {
constexpr float kPi = 3.14159265358979f;
}

bool dragOnto(Driver& driver, const engine::Node* node, const engine::Node* onto, int moves) {
    return dragOnto(driver, node, onto, nullptr, moves);
}

bool dragOnto(Driver& driver, const engine::Node* node, const engine::Node* onto, const engine::Node* marker,
              int moves) {
    if (!driver.ready()) return false;
    if (!node || !onto) {
        ADD_FAILURE() << "drag onto with a missing node";
        return false;
    }
    // Both ends are fixed before the touch begins. If the game moves the place while the piece is
    // dragged, the finger still goes to where the place was.
    const Vec2 from = Driver::pointOf(node);
    const Vec2 to = Driver::pointOf(onto);
    if (!driver.inWindow(to)) {
        ADD_FAILURE() << "drag onto: the drop point is outside the visible window: " << describe(onto);
        return false;
    }
    // With no moves the loop below would send no MOVED, and the finger would end at the target
    // without having travelled there.
    moves = std::max(moves, 1);
    driver.flush();
    if (!driver.aim(node, from, "drag onto, the piece")) return false;
    driver.touch(Driver::TouchCode::BEGAN, 0, from);
    driver.step(1);
    // Asked only after BEGAN has had its frame. On failure the touch is cancelled where it
    // started, so the next gesture does not begin with a finger already down.
    if (!driver.landed("drag onto, the piece")) {
        driver.touch(Driver::TouchCode::CANCELLED, 0, from);
        driver.step(1);
        return false;
    }
    for (int k = 1; k <= moves; ++k) {
        // The fraction ends at exactly 1, so the last move is on the target: with 20 moves, k = 5
        // is a quarter of the way. The cast matters, because integer division would give 0 until
        // the last move.
        driver.touch(Driver::TouchCode::MOVED, 0, from + (to - from) * (static_cast<float>(k) / moves));
        driver.step(1);
    }
    // What the child aims at must be on screen when the finger lets go.
    const engine::Node* seen = marker ? marker : onto;
    ::testing::AssertionResult shown = driver.drawnOnScreen(seen);
    if (!shown) {
        ADD_FAILURE() << "drag onto: " << (marker ? "the marker of the place" : "the place")
                      << " is not drawn at the drop: " << shown.message();
        // The finger has already reached the target, so the cancel is sent from there, and one
        // more frame lets the game handle it.
        driver.touch(Driver::TouchCode::CANCELLED, 0, to);
        driver.step(1);
        return false;
    }
    driver.touch(Driver::TouchCode::ENDED, 0, to);
    driver.step(1);
    return true;
}

bool dragPath(Driver& driver, const std::vector<Vec2>& path, int framesPerPoint) {
    if (!driver.ready()) return false;
    if (path.empty()) {
        ADD_FAILURE() << "drag along an empty path";
        return false;
    }
    const int gap = framesPerPoint > 0 ? framesPerPoint : 1;
    // The whole path is checked before the first touch, so a path that leaves the window halfway
    // sends no events at all.
    for (const Vec2& p : path) {
        if (driver.inWindow(p)) continue;
        ADD_FAILURE() << "drag along a path through (" << p.x << ", " << p.y
                      << "), outside the visible window";
        return false;
    }
    driver.flush();
    driver.touch(Driver::TouchCode::BEGAN, 0, path.front());
    driver.step(gap);
    // Point 0 was sent with BEGAN, so moves start at 1, and ENDED repeats the last point. Three
    // points at 2 frames each take 2 + 2 + 2 + 1 = 7 frames.
    for (size_t i = 1; i < path.size(); ++i) {
        driver.touch(Driver::TouchCode::MOVED, 0, path[i]);
        driver.step(gap);
    }
    driver.touch(Driver::TouchCode::ENDED, 0, path.back());
    driver.step(1);
    return true;
}

bool hold(Driver& driver, Vec2 point, int ms) {
    if (!driver.ready()) return false;
    if (!driver.inWindow(point)) {
        ADD_FAILURE() << "hold at (" << point.x << ", " << point.y << "), outside the visible window";
        return false;
    }
    driver.flush();
    driver.touch(Driver::TouchCode::BEGAN, 0, point);
    driver.step(1);
    // The time is counted from after the frame that delivered BEGAN, so the finger is down for
    // that frame as well as for `ms`.
    stepMs(driver, ms);
    driver.touch(Driver::TouchCode::ENDED, 0, point);
    driver.step(1);
    return true;
}

bool hold(Driver& driver, const engine::Node* node, int ms) {
    // A null node gets a placeholder point here, and the overload taking a node and a point
    // reports it before that point is used.
    return hold(driver, node, node ? Driver::pointOf(node) : Vec2(), ms);
}

bool hold(Driver& driver, const engine::Node* node, Vec2 point, int ms) {
    if (!driver.ready()) return false;
    if (!node) {
        ADD_FAILURE() << "hold on a missing node";
        return false;
    }
    if (!driver.aim(node, point, "hold")) return false;
    // The landing is asked for after the finger is up again, and only if the hold itself went
    // through.
    return hold(driver, point, ms) && driver.landed("hold");
}

bool highFive(Driver& driver, const engine::Node* skeleton, const std::string& slot) {
    if (!driver.ready()) return false;
    Vec2 point;
    if (!slotWorldCentre(skeleton, slot, point)) {
        ADD_FAILURE() << "no slot \"" << slot << "\" to high-five on " << describe(skeleton);
        return false;
    }
    return driver.tap(skeleton, point);
}

std::vector<Vec2> circlePath(Vec2 centre, float radius, float turns, int pointsPerTurn) {
    std::vector<Vec2> path;
    // At least one step, so the path has two points or more. Half a turn at 24 points per turn
    // gives 12 steps and 13 points, ending opposite the start.
    const int count = std::max(1, static_cast<int>(std::lround(turns * static_cast<float>(pointsPerTurn))));
    for (int i = 0; i <= count; ++i) {
        // Divided by the points per turn, not by `count`, so the spacing is the same for part of a
        // turn as for several. A full turn ends on its starting position again.
        const float angle = 2.f * kPi * static_cast<float>(i) / static_cast<float>(pointsPerTurn);
        path.push_back(centre + Vec2(std::cos(angle) * radius, std::sin(angle) * radius));
    }
    return path;
}

std::vector<Vec2> rasterPath(const engine::Rect& area, float rowStep, float pointStep) {
    std::vector<Vec2> path;
    // A row step of zero or less would never reach the top, and a point step of zero would divide
    // by zero. The empty path is then reported by dragPath.
    if (rowStep <= 0.f || pointStep <= 0.f) return path;
    bool leftToRight = true;
    // The small margin keeps the top row when rounding pushes y just past the edge. A height of
    // 100 with rows 40 apart gives rows at 0, 40 and 80 only.
    for (float y = area.origin.y; y <= area.origin.y + area.size.height + 0.001f; y += rowStep) {
        // Rounded up so that points are never further apart than `pointStep`: a width of 50 with a
        // step of 20 gives 3 steps of about 16.7, so 4 points.
        const int steps = std::max(1, static_cast<int>(std::ceil(area.size.width / pointStep)));
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            const float x = area.origin.x + area.size.width * (leftToRight ? t : 1.f - t);
            path.emplace_back(x, y);
        }
        leftToRight = !leftToRight;
    }
    return path;
}

int64_t nowMs(const Driver& driver) {
    return driver.host() ? driver.host()->virtualClock().nowMicros() / 1000 : 0;
}

void stepMs(Driver& driver, int ms) {
    if (!driver.ready()) return;
    // Only whole frames are stepped, so the wait can run past `ms` by part of a frame. Zero or
    // less steps nothing.
    const int64_t end = nowMs(driver) + ms;
    while (nowMs(driver) < end) driver.step(1);
}

::testing::AssertionResult stepUntil(Driver& driver, const std::function<bool()>& done, int limitMs,
                                     const std::function<std::string()>& state, int64_t* elapsedMs) {
    if (!driver.ready()) return ::testing::AssertionFailure() << "no headless GL";
    const int64_t start = nowMs(driver);
    while (true) {
        // Tested before the first step and again after the last one. A condition that already
        // holds takes 0 ms, and one met by the frame that reaches the limit still passes.
        if (done()) {
            if (elapsedMs) *elapsedMs = nowMs(driver) - start;
            return ::testing::AssertionSuccess();
        }
        if (nowMs(driver) - start >= limitMs) break;
        driver.step(1);
    }
    return ::testing::AssertionFailure()
           << "not reached within " << limitMs
           << " ms; state reached: " << (state ? state() : "\n" + describeTree(driver.scene(), 4));
}

}  // namespace testsupport

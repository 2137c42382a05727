#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/events/EventKeyboard.h"
#include "engine/events/EventTouch.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "support/Headless.h"

namespace engine {
class HeadlessHost;
class KeyValueStore;
class RecordingAudioBackend;
class Node;
class Scene;
}  // namespace engine

namespace testsupport {

// Plays the engine the way a person at the device would, on the headless host.
//
// Making a Driver boots a clean engine: the director is reset, wired to the host (every stepped
// frame is Director::mainLoop(1/60)), the design resolution is 1363 x 768 with no border, the
// projection 2D, the random source reseeded, sound stopped and the key-value store opened empty in
// a folder of its own, so each test starts from the same state. Its
// destructor lets go of any finger still down and resets the director again. One Driver at a time.
//
// Input goes through the director's input pump, as a device's would: every gesture is laid out
// over frames (a finger goes down in one frame and comes up in a later one) and the call steps
// those frames before it returns. Points are in design space with y up. A node is touched at the
// centre of its content rectangle in world space, which is its world position when its anchor is
// centred or it has no size.
//
// Without GL nothing runs: ready() is false and tests skip.
class Driver {
public:
    using KeyCode = engine::EventKeyboard::KeyCode;
    using TouchCode = engine::EventTouch::EventCode;

    Driver();
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    bool ready() const { return _host != nullptr; }
    engine::HeadlessHost* host() const { return _host; }

    // Runs `scene` (replacing the running one) and steps one frame, so it is on stage and drawn.
    void run(engine::Scene* scene);
    engine::Scene* scene() const;

    void step(int frames = 1);

    // The node at a path of names below the running scene ("root/panel/button"): each name is the
    // first match depth first (a node before its children, children in order) below the node the
    // previous name found. Null, with a log line naming the missing step, when nothing matches.
    engine::Node* find(const std::string& path) const;
    static engine::Node* find(engine::Node* from, const std::string& path);

    // Where a touch lands on `node`: its content rectangle's centre in world space.
    static engine::Vec2 pointOf(const engine::Node* node);

    // Gestures. Each returns false (and fails the test) for a null node, and false without GL.
    // tap: down in one frame, up in the next.
    bool tap(const engine::Node* node);
    bool tap(engine::Vec2 point);
    // Two taps `gapFrames` frames apart (6 frames = 100 ms of the host clock).
    bool doubleTap(const engine::Node* node, int gapFrames = 6);
    bool doubleTap(engine::Vec2 point, int gapFrames = 6);
    // Down at `from`; `moves` moves evenly spaced towards `to`, spread over `frames` frames after
    // the down (several a frame when moves > frames); the last move and the up are at `to`, the up
    // one frame after the last move.
    bool drag(engine::Vec2 from, engine::Vec2 to, int moves = 10, int frames = 0);
    bool drag(const engine::Node* node, engine::Vec2 offset, int moves = 10, int frames = 0);
    // Two fingers (ids 0 and 1) on a horizontal line through `centre`, the second landing one
    // frame after the first; their distance goes from `startDistance` to `endDistance` over the
    // moves, both fingers moving in each move event; both come up together.
    bool pinch(engine::Vec2 centre, float startDistance, float endDistance, int moves = 10, int frames = 0);
    bool pinch(const engine::Node* node, float startDistance, float endDistance, int moves = 10,
               int frames = 0);
    // Two fingers opposite each other on a circle of `radius` round `centre`, starting on the
    // horizontal, turning by `degrees` clockwise (the way the engine's rotation turns).
    bool rotate(engine::Vec2 centre, float radius, float degrees, int moves = 10, int frames = 0);
    bool rotate(const engine::Node* node, float radius, float degrees, int moves = 10, int frames = 0);
    // The key goes down in one frame and up in the next (back = 6, menu = 18).
    bool pressKey(KeyCode code);

    // Low-level input, queued for the next frame the driver steps (after what is already queued
    // for it); step() delivers it. Fingers still down when the driver goes are cancelled.
    void touch(TouchCode code, int id, engine::Vec2 point);
    void key(KeyCode code, bool pressed);
    // Steps frames until every queued input has been delivered.
    void flush();
    bool isFingerDown(int id) const;

    // Pixels of the screen, top row first; one pixel at a design-space point (y up).
    Pixels screenshot() const;
    engine::Color4B pixelAt(engine::Vec2 point) const;
    bool saveScreenshot(const std::string& path) const;
    // The screen, or a design-space rectangle of it (y up), against a golden PNG; every channel may
    // differ by `tolerance`. MIREL_UPDATE_GOLDENS=1 rewrites the golden.
    ::testing::AssertionResult matchesGolden(const std::string& goldenPath, int tolerance = 1) const;
    ::testing::AssertionResult matchesGolden(const engine::Rect& region, const std::string& goldenPath,
                                             int tolerance = 1) const;
    Pixels capture(const engine::Rect& region) const;

    // What the sound engine was asked since the driver booted (sound starts afresh: nothing
    // playing, ids from the start). Null without the headless host's recording backend.
    engine::RecordingAudioBackend* audio() const;

    // The persisted store of this driver's run, empty at boot (a fresh database in a temporary
    // folder, not the writable folder's); null without GL.
    engine::KeyValueStore* store() const;

    // Later layers' test backends (the bridge transport's queued answers) attach here: `beforeInput` runs
    // every frame at the start of the input pump, ahead of touches and keys; `onReset` runs when the driver
    // goes, before the director is reset.
    void addBeforeInput(std::function<void()> stage) { _beforeInput.push_back(std::move(stage)); }
    void addOnReset(std::function<void()> hook) { _onReset.push_back(std::move(hook)); }

private:
    struct Input {
        bool isKey = false;
        TouchCode code = TouchCode::BEGAN;
        std::vector<int> ids;
        std::vector<engine::Vec2> points;
        KeyCode key = KeyCode::KEY_NONE;
        bool pressed = false;
    };

    // Queues `input` `frameOffset` frames after the next one.
    void queue(size_t frameOffset, Input input);
    Input touches(TouchCode code, std::vector<int> ids, std::vector<engine::Vec2> points) const;
    void pump();
    void deliver(const Input& input);
    bool usable(const engine::Node* node, const char* gesture) const;
    // Two fingers placed by `at`(t, finger) for t from 0 to 1.
    bool twoFingers(const std::function<engine::Vec2(float t, int finger)>& at, int moves, int frames);

    engine::HeadlessHost* _host = nullptr;
    std::deque<std::vector<Input>> _schedule;
    struct Finger {
        int id;
        engine::Vec2 point;
    };
    std::vector<Finger> _fingersDown;
    std::vector<std::function<void()>> _beforeInput;
    std::vector<std::function<void()>> _onReset;
};

}  // namespace testsupport

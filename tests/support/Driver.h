#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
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

// A window the game may be shown in: its frame in pixels. The design is 1363 x 768 under the
// no-border policy, so a narrower window (4:3 tablet) loses the design's sides and a wider one
// (19.5:9 phone) its top and bottom.
struct WindowShape {
    const char* name;
    int width;
    int height;
};
// 16:9 (the design), 4:3 and 19.5:9, in that order.
const std::vector<WindowShape>& windowShapes();
std::string windowShapeName(const ::testing::TestParamInfo<WindowShape>& info);
void PrintTo(const WindowShape& shape, std::ostream* out);

// A suite of TEST_P tests run at every window shape: the fixture takes
// ::testing::WithParamInterface<WindowShape> (or is a ShapedTest) and calls
// driver.setWindow(GetParam()) before it builds a screen; this line instantiates it.
#define INSTANTIATE_AT_WINDOW_SHAPES(Suite)                                                     \
    INSTANTIATE_TEST_SUITE_P(Window, Suite, ::testing::ValuesIn(::testsupport::windowShapes()), \
                             ::testsupport::windowShapeName)

// Plays the engine the way a person at the device would, on the headless host.
//
// Making a Driver boots a clean engine: the director is reset, wired to the host (every stepped
// frame is Director::mainLoop(1/60)), the design resolution is 1363 x 768 with no border, the
// projection 2D, the random source reseeded, sound stopped and the key-value store opened empty in
// a folder of its own, so each test starts from the same state. Its
// destructor lets go of any finger still down and resets the director again. One Driver at a time.
//
// A finger and an eye. Every touch point must lie inside the visible window (the part of the design
// the frame shows): a gesture with a point outside fails the test with the point and the window and
// touches nothing; only touchOutsideWindow sends such a point, for tests of exactly that. A gesture
// on a node first checks what a finger there reaches: the point is inside the window, and the node is
// shown (itself and every ancestor visible) at a drawn opacity of at least 0.3. When the finger lands,
// the listeners it was offered to (EventDispatcher::getLastBeganOffers, topmost first: the engine's
// own hit test, made by its listeners) must reach the node, one below it, or the container above it
// that picks among its children, before anything else claims and swallows it; otherwise the node is
// covered. A node that refuses the touch was still reached: the game said no.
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

    // Shows the game in a window of `shape` from now on (the screen is resized and cleared). Before
    // the game boots, so that it lays itself out for that window.
    bool setWindow(const WindowShape& shape);
    // The visible window in design space (y up): origin and size.
    engine::Rect visibleWindow() const;
    bool inWindow(engine::Vec2 point) const;

    // The finger rules checked before a gesture on `node` at `point` (see above); the failure names
    // the rule broken and describes the node.
    ::testing::AssertionResult reaches(const engine::Node* node, engine::Vec2 point) const;
    ::testing::AssertionResult reaches(const engine::Node* node) const {
        return reaches(node, pointOf(node));
    }
    // For gestures built on touch(): checks `reaches` (failing the test, naming `gesture`) and aims
    // the next finger that goes down at `node`, so its claim is checked when it lands; landed()
    // then fails the test, naming the gesture and the node that took the finger, when it was covered.
    bool aim(const engine::Node* node, engine::Vec2 point, const char* gesture);
    bool landed(const char* gesture);
    // What a child sees of a place to drop something on: shown, at a drawn opacity of at least 0.3,
    // its middle inside the window.
    ::testing::AssertionResult drawnOnScreen(const engine::Node* node) const;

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
    // A tap on `node` at `point` (a part of it such as a skeleton's slot), under the finger rules.
    bool tap(const engine::Node* node, engine::Vec2 point);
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
    // A point outside the window fails the test and is not sent.
    void touch(TouchCode code, int id, engine::Vec2 point);
    // The one way to send a point outside the window, for tests of how the game treats one.
    void touchOutsideWindow(TouchCode code, int id, engine::Vec2 point);
    void key(KeyCode code, bool pressed);
    // Steps frames until every queued input has been delivered.
    void flush();
    bool isFingerDown(int id) const;

    // Pixels of the visible window, top row first; one pixel at a design-space point (y up).
    Pixels screenshot() const;
    engine::Color4B pixelAt(engine::Vec2 point) const;
    bool saveScreenshot(const std::string& path) const;
    // The screen, or a design-space rectangle of it (y up), against a golden PNG; every channel may
    // differ by `tolerance`. MIREL_UPDATE_GOLDENS=1 rewrites the golden. In a window of another
    // shape than the design's the golden is "<name>.<width>x<height>.png" beside it.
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
    // What a frame shows, for the opt-in frame timing (FrameTimes): called after each timed frame.
    void setFrameLabel(std::function<std::string()> label) { _frameLabel = std::move(label); }
    void addOnReset(std::function<void()> hook) { _onReset.push_back(std::move(hook)); }

private:
    struct Input {
        bool isKey = false;
        TouchCode code = TouchCode::BEGAN;
        std::vector<int> ids;
        std::vector<engine::Vec2> points;
        KeyCode key = KeyCode::KEY_NONE;
        bool pressed = false;
        // A finger going down aimed at a node: compared by address only, it may be gone by then.
        const engine::Node* aimedAt = nullptr;
        std::string aimedText;
    };

    // Queues `input` `frameOffset` frames after the next one.
    void queue(size_t frameOffset, Input input);
    Input touches(TouchCode code, std::vector<int> ids, std::vector<engine::Vec2> points);
    void pump();
    void deliver(const Input& input);
    // Sets the cover failure when the touch `input` began was taken elsewhere before its node.
    void checkLanding(const Input& input);
    bool usable(const engine::Node* node, const char* gesture) const;
    // Fails the test, naming the gesture, when a point is outside the window.
    bool allInWindow(const std::vector<engine::Vec2>& points, const char* gesture) const;
    // The frame's pixel under a design-space point (x from the left, y from the bottom).
    engine::Vec2 toFrame(engine::Vec2 point) const;
    std::string goldenFor(const std::string& goldenPath) const;
    // Two fingers placed by `at`(t, finger) for t from 0 to 1.
    bool twoFingers(const std::function<engine::Vec2(float t, int finger)>& at, int moves, int frames);

    engine::HeadlessHost* _host = nullptr;
    std::deque<std::vector<Input>> _schedule;
    struct Finger {
        int id;
        engine::Vec2 point;
    };
    std::vector<Finger> _fingersDown;
    const engine::Node* _aim = nullptr;
    std::string _aimText;
    std::string _coverFailure;
    std::vector<std::function<void()>> _beforeInput;
    std::vector<std::function<void()>> _onReset;
    std::function<std::string()> _frameLabel;
    // Wall seconds the before-input stages took in the frame being stepped (kept out of its time).
    double _beforeInputSeconds = 0;
};

}  // namespace testsupport

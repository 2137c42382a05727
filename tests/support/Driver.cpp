/*
 * Plays touches and keys into a running scene frame by frame, and reports gestures that a player
 * could not have made. A gesture is laid out as inputs in a schedule with one slot per frame;
 * flush steps the host until the schedule is empty, and in each frame pump takes the front slot
 * and delivers it to the event dispatcher. Gestures aimed at a node add a check on each side: aim
 * tests that the node can be seen and touched, and landed reports whether something else took the
 * first touch. The remaining methods find nodes and compare the screen with stored pictures,
 * converting from design to frame coordinates.
 */
#include "support/Driver.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "host/HeadlessHost.h"
#include "support/FrameTimes.h"
#include "support/Golden.h"
#include "support/Probe.h"

namespace testsupport {

using engine::Director;
using engine::Node;
using engine::Vec2;

namespace {

// A driver takes over state shared by the whole process (director, sound, key-value store), so
// only one may hold it at a time.
Driver* s_active = nullptr;

constexpr float kPi = 3.14159265358979f;

// Frame (counted from the down) of move k of n spread over `frames` frames: 1 .. frames.
size_t moveFrame(int k, int moves, int frames) {
    // Division rounded up, so the last move falls exactly on the last frame. Two moves over 5
    // frames land on 3 and 5; four moves over 2 frames land on 1, 1, 2, 2, sharing frames.
    return static_cast<size_t>((k * frames + moves - 1) / moves);
}

constexpr int kLeastDrawnOpacity = 77;  // 0.3 of 255

std::string pointText(Vec2 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", p.x, p.y);
    return text;
}

std::string rectText(const engine::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f) size %.1f x %.1f", r.origin.x, r.origin.y, r.size.width,
                  r.size.height);
    return text;
}

// Compares addresses only, so the ancestor may already be gone; the node itself and its parents
// must be alive.
bool isAtOrBelow(const Node* node, const Node* ancestor) {
    for (const Node* n = node; n; n = n->getParent())
        if (n == ancestor) return true;
    return false;
}

// Whether `node` is in the tree below `root` (or is it), found by address alone.
bool containsNode(const Node* root, const Node* node) {
    if (!root) return false;
    if (root == node) return true;
    for (const Node* child : root->getChildren())
        if (containsNode(child, node)) return true;
    // Protected children are kept in a list of their own, so a search through the ordinary
    // children alone would miss them.
    for (const Node* child : root->getProtectedChildren())
        if (containsNode(child, node)) return true;
    return false;
}

// A child is tested before its own subtree, and that subtree before the next sibling, so a deep
// match under the first child beats a direct child further on. The starting node and protected
// children are not considered.
Node* firstDepthFirst(Node* under, const std::string& name) {
    for (Node* child : under->getChildren()) {
        if (child->getName() == name) return child;
        if (Node* found = firstDepthFirst(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

// The height is 768 throughout and only the width changes, giving ratios of about 1.77, 1.33 and
// 2.17.
const std::vector<WindowShape>& windowShapes() {
    static const std::vector<WindowShape> shapes = {
        {"design_16x9", 1363, 768}, {"tablet_4x3", 1024, 768}, {"phone_19x9", 1663, 768}};
    return shapes;
}

// The name becomes part of the test's name, where googletest accepts only letters, digits and
// underscores; new shapes must keep to that.
std::string windowShapeName(const ::testing::TestParamInfo<WindowShape>& info) {
    return info.param.name;
}

// Found by googletest through the argument's namespace; without it a failing case would print the
// struct as raw bytes.
void PrintTo(const WindowShape& shape, std::ostream* out) {
    *out << shape.name << " " << shape.width << "x" << shape.height;
}

// A second driver, or a run without a headless host, stops before _host is set. The gestures then
// return false and the destructor leaves the first driver's state alone.
Driver::Driver() {
    if (s_active) {
        ADD_FAILURE() << "a second Driver while one is alive";
        return;
    }
    if (!testsupport::host()) return;
    s_active = this;
    Director* director = Director::getInstance();
    // Before the reset, so the sound engine's own per-frame poll is not dropped under it.
    engine::AudioEngine::end();
    director->resetForTests();
    _host = useDirectorFrames();
    _host->setScreenSize(engine::HeadlessHost::kDefaultWidth, engine::HeadlessHost::kDefaultHeight);
    director->getOpenGLView()->setDesignResolutionSize(1363.f, 768.f, engine::ResolutionPolicy::NO_BORDER);
    director->setProjection(Director::Projection::_2D);
    // The callback holds this, so it must not be called once the driver is gone. Each call plays
    // one slot of the schedule.
    director->setInputPump([this] { pump(); });
    // The same seed for each driver makes random choices repeat from run to run.
    engine::Random::shared().seed(engine::HeadlessHost::kRandomSeed);
    if (auto* recorder = audio()) recorder->clearRecords();
    engine::KeyValueStore::setDatabaseFolder(freshTempDir("driver_store"));
}

Driver::~Driver() {
    if (!_host) return;
    // Input still waiting is dropped, not played, since no more frames will be stepped for it.
    _schedule.clear();
    if (!_fingersDown.empty()) {
        // Nothing may stay held into the next test.
        std::vector<int> ids;
        std::vector<Vec2> points;
        for (const Finger& finger : _fingersDown) ids.push_back(finger.id), points.push_back(finger.point);
        // The ids and points are copied out first, and the list is emptied before the dispatch, so
        // a listener that asks during the cancel sees no finger down.
        _fingersDown.clear();
        Director::getInstance()->getEventDispatcher()->handleTouches(
            TouchCode::CANCELLED, static_cast<int>(ids.size()), ids.data(), points.data());
    }
    // The hooks run while the scene, the sound engine and the store are still up; the teardown
    // below would take those from them.
    for (auto& hook : _onReset) hook();
    engine::AudioEngine::end();
    Director::getInstance()->resetForTests();
    engine::KeyValueStore::setDatabaseFolder("");
    _host->setScreenSize(engine::HeadlessHost::kDefaultWidth, engine::HeadlessHost::kDefaultHeight);
    useDirectorFrames();
    // Released last, so a new driver cannot start before the shared state is put back.
    s_active = nullptr;
}

void Driver::run(engine::Scene* scene) {
    if (!_host || !scene) return;
    Director* director = Director::getInstance();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    // Lets one frame run with the scene before the caller looks for nodes or sends touches. Input
    // already queued for that frame is delivered in it.
    step(1);
}

engine::Scene* Driver::scene() const {
    return Director::getInstance()->getRunningScene();
}

void Driver::step(int frames) {
    if (!_host || frames <= 0) return;
    FrameTimes* times = FrameTimes::fromEnvironment();
    if (!times) {
        _host->stepFrames(frames);
        return;
    }
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < frames; ++i) {
        // pump adds the time of its stages to this during the frame, so it must start from zero
        // each time.
        _beforeInputSeconds = 0;
        const Clock::time_point start = Clock::now();
        _host->stepFrame();
        // GL calls may return before the drawing is done; waiting here makes the measured time
        // include it.
        glFinish();
        // Time spent in the stages before input is taken out: a 20 ms frame with 5 ms of stages is
        // recorded as 15 ms.
        const double wall = std::chrono::duration<double>(Clock::now() - start).count() - _beforeInputSeconds;
        times->record(_frameLabel ? _frameLabel() : std::string(), wall * 1000.0);
    }
}

bool Driver::setWindow(const WindowShape& shape) {
    if (!_host) return false;
    if (!_host->setScreenSize(shape.width, shape.height)) {
        ADD_FAILURE() << "the screen could not take the window " << shape.name;
        return false;
    }
    return true;
}

// In design coordinates. The NO_BORDER policy can crop the design, so this may be smaller than
// 1363 x 768 and start away from (0, 0).
engine::Rect Driver::visibleWindow() const {
    engine::GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return engine::Rect();
    const Vec2 origin = view->getVisibleOrigin();
    const engine::Size size = view->getVisibleSize();
    return engine::Rect(origin.x, origin.y, size.width, size.height);
}

bool Driver::inWindow(Vec2 p) const {
    const engine::Rect w = visibleWindow();
    // Half a pixel of slack for rounding at the edges.
    constexpr float slack = 0.5f;
    return p.x >= w.getMinX() - slack && p.x <= w.getMaxX() + slack && p.y >= w.getMinY() - slack &&
           p.y <= w.getMaxY() + slack;
}

// Stops at the first point outside, so a bad gesture gives one failure. Callers check before
// queueing, so none of it is played.
bool Driver::allInWindow(const std::vector<Vec2>& points, const char* gesture) const {
    for (const Vec2& p : points) {
        if (inWindow(p)) continue;
        ADD_FAILURE() << gesture << " at " << pointText(p) << ", outside the visible window "
                      << rectText(visibleWindow());
        return false;
    }
    return true;
}

::testing::AssertionResult Driver::reaches(const Node* node, Vec2 point) const {
    // The checks run from the most specific cause to the general one, and the first that fails
    // gives the message. Whether another node covers the point is not asked here; only the
    // delivered touch can tell, in checkLanding.
    if (!node) return ::testing::AssertionFailure() << "no node";
    if (!inWindow(point))
        return ::testing::AssertionFailure()
               << "the touch point " << pointText(point) << " is outside the visible window "
               << rectText(visibleWindow()) << ": " << describe(node);
    // Walks the parents before the general isShown test so that the message can name the hidden
    // ancestor.
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible())
            return ::testing::AssertionFailure()
                   << "not shown: " << (n == node ? "the node" : "its ancestor " + describe(n))
                   << " is hidden; " << describe(node);
    }
    if (!isShown(node))
        return ::testing::AssertionFailure() << "not on the running scene: " << describe(node);
    if (node->getDisplayedOpacity() < kLeastDrawnOpacity)
        return ::testing::AssertionFailure()
               << "drawn at opacity " << int(node->getDisplayedOpacity())
               << " of 255, too faint to see (at least " << kLeastDrawnOpacity << "): " << describe(node);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Driver::drawnOnScreen(const Node* node) const {
    if (!node) return ::testing::AssertionFailure() << "no node";
    if (!isShown(node)) return ::testing::AssertionFailure() << "not shown: " << describe(node);
    if (node->getDisplayedOpacity() < kLeastDrawnOpacity)
        return ::testing::AssertionFailure() << "drawn at opacity " << int(node->getDisplayedOpacity())
                                             << " of 255, too faint to see: " << describe(node);
    // Only the middle counts: a node that is partly in the window but has its middle outside
    // fails.
    if (!inWindow(pointOf(node)))
        return ::testing::AssertionFailure()
               << "its middle " << pointText(pointOf(node)) << " is outside the visible window "
               << rectText(visibleWindow()) << ": " << describe(node);
    return ::testing::AssertionSuccess();
}

bool Driver::aim(const Node* node, Vec2 point, const char* gesture) {
    if (!usable(node, gesture)) return false;
    ::testing::AssertionResult ok = reaches(node, point);
    if (!ok) {
        ADD_FAILURE() << gesture << ": " << ok.message();
        return false;
    }
    // Held until touches builds the next BEGAN. The description is taken now because the node may
    // be gone by the time a failure is written.
    _aim = node;
    _aimText = describe(node);
    _coverFailure.clear();
    return true;
}

bool Driver::landed(const char* gesture) {
    // An aim that no BEGAN picked up must not attach itself to a later gesture.
    _aim = nullptr;
    if (_coverFailure.empty()) return true;
    ADD_FAILURE() << gesture << ": " << _coverFailure;
    _coverFailure.clear();
    return false;
}

Node* Driver::find(const std::string& path) const {
    return find(scene(), path);
}

// Each part of the path may lie at any depth below the one before: "menu/ok" finds an ok anywhere
// under the first menu. A miss is logged and returned as null without failing the test, so callers
// can also check that a node is absent.
Node* Driver::find(Node* from, const std::string& path) {
    if (!from) {
        engine::log("Driver: no node to look for \"%s\" under", path.c_str());
        return nullptr;
    }
    Node* node = from;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Only the first match is followed. If the first "menu" holds no "ok", a second "menu"
        // that does is not tried. An empty part, as in "menu//ok" or after a trailing slash, ends
        // the search.
        Node* next = name.empty() ? nullptr : firstDepthFirst(node, name);
        if (!next) {
            engine::log("Driver: no \"%s\" on the way to \"%s\"", name.c_str(), path.c_str());
            return nullptr;
        }
        node = next;
        if (slash == std::string::npos) return node;
        start = slash + 1;
    }
}

// The middle of the content box, taken through the node's transforms: a 100 x 40 node gives its
// local point (50, 20) in world coordinates.
Vec2 Driver::pointOf(const Node* node) {
    if (!node) return Vec2();
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
}

bool Driver::usable(const Node* node, const char* gesture) const {
    if (!_host) return false;
    if (!node) {
        ADD_FAILURE() << gesture << " on a missing node";
        return false;
    }
    return true;
}

Driver::Input Driver::touches(TouchCode code, std::vector<int> ids, std::vector<Vec2> points) {
    Input input;
    // The aim goes to the first BEGAN alone, so the second tap of a double tap and the second
    // finger of a pinch are not checked for cover.
    if (code == TouchCode::BEGAN && _aim) {
        input.aimedAt = _aim;
        input.aimedText = _aimText;
        _aim = nullptr;
    }
    input.code = code;
    input.ids = std::move(ids);
    input.points = std::move(points);
    return input;
}

bool Driver::tap(const Node* node) {
    // A null node goes to usable for its failure message; pointOf would turn it into a tap at (0,
    // 0).
    return node ? tap(node, pointOf(node)) : usable(node, "tap");
}

bool Driver::tap(const Node* node, Vec2 point) {
    // The order matters: aim must come before the touch is built, and landed can only judge after
    // tap has flushed it. A failed step skips those after it.
    return aim(node, point, "tap") && tap(point) && landed("tap");
}

bool Driver::tap(Vec2 point) {
    if (!_host || !allInWindow({point}, "tap")) return false;
    queue(0, touches(TouchCode::BEGAN, {0}, {point}));
    // The finger lifts one frame after it lands, so a tap takes two frames.
    queue(1, touches(TouchCode::ENDED, {0}, {point}));
    flush();
    return true;
}

bool Driver::doubleTap(const Node* node, int gapFrames) {
    // The node is measured again after aim, which has by then ruled out null.
    return aim(node, node ? pointOf(node) : Vec2(), "double tap") && doubleTap(pointOf(node), gapFrames) &&
           landed("double tap");
}

bool Driver::doubleTap(Vec2 point, int gapFrames) {
    if (!_host || !allInWindow({point}, "double tap")) return false;
    // At least one frame separates the taps. With a gap of 1 the inputs fall on frames 0, 1, 2 and
    // 3; with a gap of 3 the second tap falls on 4 and 5.
    const size_t gap = static_cast<size_t>(std::max(gapFrames, 1));
    queue(0, touches(TouchCode::BEGAN, {0}, {point}));
    queue(1, touches(TouchCode::ENDED, {0}, {point}));
    queue(1 + gap, touches(TouchCode::BEGAN, {0}, {point}));
    queue(2 + gap, touches(TouchCode::ENDED, {0}, {point}));
    flush();
    return true;
}

bool Driver::drag(Vec2 from, Vec2 to, int moves, int frames) {
    // The window is convex: a straight drag between two points inside stays inside.
    if (!_host || !allInWindow({from, to}, "drag")) return false;
    moves = std::max(moves, 1);
    // With no frame count given, each move gets a frame of its own.
    frames = frames > 0 ? frames : moves;
    queue(0, touches(TouchCode::BEGAN, {0}, {from}));
    for (int k = 1; k <= moves; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(moves);
        // The last move uses the end point itself, so rounding in the interpolation cannot leave
        // the drag slightly short.
        const Vec2 p = k == moves ? to : from + (to - from) * t;
        queue(moveFrame(k, moves, frames), touches(TouchCode::MOVED, {0}, {p}));
    }
    // The finger lifts one frame after the last move: four moves in four frames put the down on 0,
    // the moves on 1 to 4 and the up on 5.
    queue(static_cast<size_t>(frames) + 1, touches(TouchCode::ENDED, {0}, {to}));
    flush();
    return true;
}

bool Driver::drag(const Node* node, Vec2 offset, int moves, int frames) {
    const Vec2 from = pointOf(node);
    if (!aim(node, from, "drag")) return false;
    return drag(from, from + offset, moves, frames) && landed("drag");
}

bool Driver::twoFingers(const std::function<Vec2(float, int)>& at, int moves, int frames) {
    if (!_host) return false;
    moves = std::max(moves, 1);
    frames = frames > 0 ? frames : moves;
    std::vector<Vec2> points;
    // Each position is checked, not just the ends, because a rotating finger follows an arc that
    // can leave the window between them.
    for (int k = 0; k <= moves; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(moves);
        points.push_back(at(t, 0));
        points.push_back(at(t, 1));
    }
    if (!allInWindow(points, "two-finger gesture")) return false;
    // Two fingers never land in the same instant; the second comes a frame later.
    queue(0, touches(TouchCode::BEGAN, {0}, {at(0.f, 0)}));
    queue(1, touches(TouchCode::BEGAN, {1}, {at(0.f, 1)}));
    for (int k = 1; k <= moves; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(moves);
        // Everything is one frame later than in a drag, since the second finger lands on frame 1.
        // Moves run from frame 2 to frames + 1, and both fingers lift on frames + 2.
        queue(1 + moveFrame(k, moves, frames), touches(TouchCode::MOVED, {0, 1}, {at(t, 0), at(t, 1)}));
    }
    queue(static_cast<size_t>(frames) + 2, touches(TouchCode::ENDED, {0, 1}, {at(1.f, 0), at(1.f, 1)}));
    flush();
    return true;
}

bool Driver::pinch(Vec2 centre, float startDistance, float endDistance, int moves, int frames) {
    return twoFingers(
        [=](float t, int finger) {
            // Each finger stays half the distance from the centre. Going from 100 to 200, the
            // midpoint distance is 150, so the fingers are 75 to the left and right.
            const float half = (startDistance + (endDistance - startDistance) * t) * 0.5f;
            return centre + Vec2(finger == 0 ? -half : half, 0.f);
        },
        moves, frames);
}

bool Driver::pinch(const Node* node, float startDistance, float endDistance, int moves, int frames) {
    return aim(node, node ? pointOf(node) : Vec2(), "pinch") &&
           pinch(pointOf(node), startDistance, endDistance, moves, frames) && landed("pinch");
}

bool Driver::rotate(const Node* node, float radius, float degrees, int moves, int frames) {
    return aim(node, node ? pointOf(node) : Vec2(), "rotate") &&
           rotate(pointOf(node), radius, degrees, moves, frames) && landed("rotate");
}

// Finger 0 starts to the left of the centre and finger 1 to the right. After 90 degrees finger 1
// has an angle of -90 and is straight below the centre.
bool Driver::rotate(Vec2 centre, float radius, float degrees, int moves, int frames) {
    return twoFingers(
        [=](float t, int finger) {
            // Clockwise on screen is a falling angle with y up.
            const float angle = -degrees * t * kPi / 180.f + (finger == 0 ? kPi : 0.f);
            return centre + Vec2(std::cos(angle) * radius, std::sin(angle) * radius);
        },
        moves, frames);
}

bool Driver::pressKey(KeyCode code) {
    if (!_host) return false;
    Input down;
    down.isKey = true;
    down.key = code;
    down.pressed = true;
    Input up = down;
    up.pressed = false;
    queue(0, down);
    // Released in the next frame, so the scene runs a frame with the key held.
    queue(1, up);
    flush();
    return true;
}

// Only queues the touch for the next frame; the caller has to step. Touches queued before that
// step arrive in the same frame, in the order they were called.
void Driver::touch(TouchCode code, int id, Vec2 point) {
    if (!allInWindow({point}, "touch")) return;
    queue(0, touches(code, {id}, {point}));
}

// Skips the window check, for tests that mean to touch outside it.
void Driver::touchOutsideWindow(TouchCode code, int id, Vec2 point) {
    queue(0, touches(code, {id}, {point}));
}

void Driver::key(KeyCode code, bool pressed) {
    Input input;
    input.isKey = true;
    input.key = code;
    input.pressed = pressed;
    queue(0, input);
}

// Also plays whatever was queued earlier by touch or key, and input that listeners add on the way
// prolongs it.
void Driver::flush() {
    while (_host && !_schedule.empty()) step(1);
}

// Reflects touches already delivered; one that is only queued does not count yet.
bool Driver::isFingerDown(int id) const {
    return std::any_of(_fingersDown.begin(), _fingersDown.end(),
                       [id](const Finger& f) { return f.id == id; });
}

void Driver::queue(size_t frameOffset, Input input) {
    // Slots in between are created empty and still cost a frame, which is how pauses are made:
    // offset 3 on an empty schedule gives four slots.
    if (_schedule.size() <= frameOffset) _schedule.resize(frameOffset + 1);
    _schedule[frameOffset].push_back(std::move(input));
}

void Driver::pump() {
    if (!_beforeInput.empty()) {
        const auto start = std::chrono::steady_clock::now();
        // The stages run on each pump, even when no input is waiting.
        for (auto& stage : _beforeInput) stage();
        _beforeInputSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (_schedule.empty()) return;
    // Taken off first: a listener may queue input for later frames while this frame's is delivered.
    std::vector<Input> frame = std::move(_schedule.front());
    // Removing the slot moves the following ones forward, so offset 0 now means the next frame.
    _schedule.pop_front();
    for (const Input& input : frame) deliver(input);
}

void Driver::deliver(const Input& input) {
    engine::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (input.isKey) {
        dispatcher->handleKey(input.key, input.pressed);
        return;
    }
    // The list of held fingers is updated before the dispatch, so listeners see the state the
    // touch leads to. A repeated BEGAN adds no second entry, and a move or end for an unknown
    // finger changes nothing here, though the dispatcher still receives it.
    for (size_t i = 0; i < input.ids.size(); ++i) {
        const int id = input.ids[i];
        auto it = std::find_if(_fingersDown.begin(), _fingersDown.end(),
                               [id](const Finger& f) { return f.id == id; });
        if (input.code == TouchCode::BEGAN && it == _fingersDown.end())
            _fingersDown.push_back({id, input.points[i]});
        else if (input.code == TouchCode::MOVED && it != _fingersDown.end())
            it->point = input.points[i];
        else if ((input.code == TouchCode::ENDED || input.code == TouchCode::CANCELLED) &&
                 it != _fingersDown.end())
            _fingersDown.erase(it);
    }
    dispatcher->handleTouches(input.code, static_cast<int>(input.ids.size()), input.ids.data(),
                              input.points.data());
    // Has to follow the dispatch, which is what fills the list of offers being checked.
    if (input.code == TouchCode::BEGAN && input.aimedAt && !input.ids.empty()) checkLanding(input);
}

void Driver::checkLanding(const Input& input) {
    // The listeners hit-test the touch themselves, topmost first: the node was reached when its
    // own listener, one below it or the container picking for it was offered the touch before a
    // listener elsewhere claimed and swallowed it.
    const int id = input.ids.front();
    const Node* root = scene();
    const Node* swallower = nullptr;
    bool sawSwallower = false;
    for (const engine::EventDispatcher::Offer& offer :
         Director::getInstance()->getEventDispatcher()->getLastBeganOffers()) {
        if (offer.touchId != id) continue;
        // Only nodes still on stage are looked at (by address first: a node may have gone).
        const bool onStage = offer.node && containsNode(root, offer.node);
        // Either direction counts: the listener may sit on the target or inside it, or on a
        // container that holds it.
        if (onStage && (isAtOrBelow(offer.node, input.aimedAt) || containsNode(offer.node, input.aimedAt)))
            return;
        if (offer.claimed) {
            // A claimer no longer on stage is kept as null and must not be described, since its
            // address may be stale.
            swallower = onStage ? offer.node : nullptr;
            sawSwallower = true;
        }
    }
    if (!sawSwallower) return;  // nobody took it: the node was reached and said no
    // Stored instead of reported here; landed turns it into a failure that names the gesture.
    _coverFailure = "covered: the touch at " + pointText(input.points.front()) + " went to " +
                    (swallower ? describe(swallower) : std::string("a listener off the stage")) +
                    ", not to " + input.aimedText;
}

engine::RecordingAudioBackend* Driver::audio() const {
    // Null as well when the current sound backend is not the recording one.
    return _host ? dynamic_cast<engine::RecordingAudioBackend*>(engine::AudioEngine::getBackend()) : nullptr;
}

engine::KeyValueStore* Driver::store() const {
    return _host ? engine::KeyValueStore::getInstance() : nullptr;
}

Pixels Driver::screenshot() const {
    return _host ? readScreen() : Pixels{};
}

// The visible corner becomes (0, 0) and y still points up. With origin (100, 0) and scale 0.5, the
// point (300, 40) lands on (100, 20).
Vec2 Driver::toFrame(Vec2 point) const {
    engine::GLView* view = Director::getInstance()->getOpenGLView();
    const Vec2 origin = view->getVisibleOrigin();
    return Vec2((point.x - origin.x) * view->getScaleX(), (point.y - origin.y) * view->getScaleY());
}

engine::Color4B Driver::pixelAt(Vec2 point) const {
    if (!_host) return {};
    const Vec2 at = toFrame(point);
    return screenPixelAt(static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)));
}

bool Driver::saveScreenshot(const std::string& path) const {
    return _host && savePng(readScreen(), path);
}

Pixels Driver::capture(const engine::Rect& region) const {
    if (!_host) return {};
    const int height = static_cast<int>(_host->getFrameSize().height);
    const Vec2 low = toFrame(region.origin);
    const Vec2 high = toFrame(Vec2(region.getMaxX(), region.getMaxY()));
    const int x = static_cast<int>(std::floor(low.x));
    // The crop counts rows from the top while frame coordinates count from the bottom: in a
    // 768-high frame a region whose upper edge is at 700 starts at row 68.
    const int top = height - static_cast<int>(std::ceil(high.y));
    // The size comes from the difference of the unrounded edges, so it does not vary with
    // position: 10.4 to 20.4 is 10 pixels.
    return readScreen().crop(x, top, static_cast<int>(std::lround(high.x - low.x)),
                             static_cast<int>(std::lround(high.y - low.y)));
}

std::string Driver::goldenFor(const std::string& goldenPath) const {
    // A window of another shape shows another picture: its golden sits beside the design's.
    const engine::Size frame = _host->getFrameSize();
    if (static_cast<int>(frame.width) == engine::HeadlessHost::kDefaultWidth &&
        static_cast<int>(frame.height) == engine::HeadlessHost::kDefaultHeight)
        return goldenPath;
    // The shape goes before the extension: at 1024 x 768, "menu.png" becomes "menu.1024x768.png".
    const size_t dot = goldenPath.rfind('.');
    const std::string shape = "." + std::to_string(static_cast<int>(frame.width)) + "x" +
                              std::to_string(static_cast<int>(frame.height));
    return dot == std::string::npos ? goldenPath + shape
                                    : goldenPath.substr(0, dot) + shape + goldenPath.substr(dot);
}

::testing::AssertionResult Driver::matchesGolden(const std::string& goldenPath, int tolerance) const {
    if (!_host) return ::testing::AssertionFailure() << "no headless GL";
    return testsupport::matchesGolden(readScreen(), goldenFor(goldenPath), tolerance);
}

::testing::AssertionResult Driver::matchesGolden(const engine::Rect& region, const std::string& goldenPath,
                                                 int tolerance) const {
    if (!_host) return ::testing::AssertionFailure() << "no headless GL";
    Pixels px = capture(region);
    // An empty capture is reported as such, before it could be compared with the golden as a
    // picture.
    if (px.width == 0) return ::testing::AssertionFailure() << "region off the screen";
    return testsupport::matchesGolden(px, goldenFor(goldenPath), tolerance);
}

}  // namespace testsupport

/*
 * Tests the test driver itself: what listeners hear from its gestures, what pixels it reads, and
 * what is left over between drivers. The gesture tests build a scene, put recording listeners in
 * it, hand it to the driver, make a gesture, then compare the recorded callbacks with the frames
 * and points expected. The tests on ending, storage and sound make two drivers in turn, because
 * they check that the second starts afresh after the first is destroyed.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/KeyboardListener.h"
#include "engine/events/MultiTouchListener.h"
#include "engine/events/SingleTouchListener.h"
#include "engine/events/Touch.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "support/Driver.h"

using namespace engine;
using testsupport::Driver;

namespace {

Node* namedNode(const char* name, Node* parent, const Vec2& position = Vec2(), const Size& size = Size()) {
    Node* node = Node::create();
    node->setName(name);
    node->setPosition(position);
    node->setContentSize(size);
    parent->addChild(node);
    return node;
}

uint64_t frameNow() {
    return Director::getInstance()->getTotalFrames();
}

// What a one-by-one listener on a node heard: each callback with the frame it came in and the
// touch in the node's space.
struct Heard {
    std::string what;
    uint64_t frame;
    // Worked out when the callback runs, so later changes to the node do not alter it.
    Vec2 inNode;
    Vec2 location;
};

// A swallowing listener that claims touches inside the node's content rectangle, as buttons do.
std::vector<Heard>* listenOn(Node* node, std::vector<Heard>& heard) {
    // The callbacks use the node and the vector later, so both must outlive the touches, including
    // the cancel that a driver sends on its end for a finger still down.
    auto* listener = SingleTouchListener::create();
    listener->setSwallowTouches(true);
    auto record = [node, &heard](const char* what, Touch* t) {
        heard.push_back({what, frameNow(), node->convertTouchToNodeSpace(t), t->getLocation()});
    };
    listener->onTouchBegan = [node, record](Touch* t, Event*) {
        const Size& s = node->getContentSize();
        if (!Rect(0, 0, s.width, s.height).containsPoint(node->convertTouchToNodeSpace(t))) return false;
        record("began", t);
        return true;
    };
    listener->onTouchMoved = [record](Touch* t, Event*) { record("moved", t); };
    listener->onTouchEnded = [record](Touch* t, Event*) { record("ended", t); };
    listener->onTouchCancelled = [record](Touch* t, Event*) { record("cancelled", t); };
    Director::getInstance()->getEventDispatcher()->addSceneGraphListener(listener, node);
    return &heard;
}

::testing::AssertionResult closeTo(const Vec2& a, const Vec2& b, float within = 0.01f) {
    // The tolerance is per axis, not a distance: with 0.01, a point off by 0.009 in both x and y
    // passes. The result carries both points, so a failure prints them.
    if (std::fabs(a.x - b.x) <= within && std::fabs(a.y - b.y) <= within)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}

}  // namespace

// Each step searches the whole subtree below the last match, at any depth. So root/button gives
// the button inside panel, as everything below panel comes before root's second child.
TEST(Driver, FindsNodesByPathTakingTheFirstDepthFirstMatchAtEachStep) {
    Driver driver;
    if (!driver.ready()) GTEST_SKIP() << "no headless GL";
    Scene* scene = Scene::create();
    Node* root = namedNode("root", scene);
    Node* panel = namedNode("panel", root);
    Node* deepButton = namedNode("button", panel);
    namedNode("button", root);  // a later sibling: found only after panel's subtree
    Node* other = namedNode("other", scene);
    Node* otherPanel = namedNode("panel", other);
    Node* otherButton = namedNode("button", otherPanel);
    driver.run(scene);

    struct Case {
        const char* path;
        Node* expected;
    };
    // A name outside the subtree of the one before it is not found: other is beside root, not
    // below it. An empty step, from an empty path, a doubled slash or a slash at the end, makes
    // the whole path fail.
    const Case cases[] = {
        {"root/panel/button", deepButton},
        {"root/button", deepButton},
        {"button", deepButton},
        {"panel", panel},
        {"other/button", otherButton},
        {"other/panel/button", otherButton},
        {"root/other", nullptr},
        {"root/missing", nullptr},
        {"", nullptr},
        {"root//button", nullptr},
        {"root/", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(driver.find(c.path), c.expected) << c.path;
    EXPECT_EQ(Driver::find(other, "panel"), otherPanel);
    EXPECT_EQ(Driver::find(nullptr, "panel"), nullptr);
}

TEST(Driver, TapReachesTheTopmostNodeUnderTheFingerAndNotTheOneItCovers) {
    Driver driver;
    if (!driver.ready()) GTEST_SKIP() << "no headless GL";
    Scene* scene = Scene::create();
    Node* under = namedNode("under", scene, Vec2(100, 100), Size(200, 200));
    // Drawn later, so on top; turned and scaled so the touch point has to go through transforms.
    Node* holder = namedNode("holder", scene, Vec2(400, 300));
    holder->setRotation(90);
    holder->setScale(2);
    Node* over = namedNode("over", holder, Vec2(-100, -120), Size(60, 40));
    std::vector<Heard> heardUnder, heardOver;
    listenOn(under, heardUnder);
    listenOn(over, heardOver);
    driver.run(scene);

    // The covered node sits right below the turned one's centre.
    const Vec2 centre = Driver::pointOf(over);
    // The point to touch is the middle of the 60 by 40 rectangle, (30, 20) in the node's own
    // space, whatever the transforms above it. It is checked before the other node is placed by
    // it.
    EXPECT_TRUE(closeTo(over->convertToNodeSpace(centre), Vec2(30, 20)));
    // Puts the middle of the 200 by 200 node at the same point, so both nodes hold the tap and the
    // drawing order decides between them.
    under->setPosition(centre - Vec2(100, 100));

    ASSERT_TRUE(driver.tap(driver.find("holder/over")));
    ASSERT_EQ(heardOver.size(), 2u);
    EXPECT_EQ(heardOver[0].what, "began");
    EXPECT_EQ(heardOver[1].what, "ended");
    EXPECT_EQ(heardOver[1].frame, heardOver[0].frame + 1);
    EXPECT_TRUE(closeTo(heardOver[0].inNode, Vec2(30, 20)));
    EXPECT_TRUE(heardUnder.empty());
    EXPECT_FALSE(driver.isFingerDown(0));

    // Where the covered node shows, it gets the tap.
    heardOver.clear();
    // The turned node covers 80 by 120 around the centre (60 by 40, doubled, on its side), so 90
    // to the left and down is clear of it. The other node's corner is 100 away, which makes this
    // (10, 10) in its space.
    ASSERT_TRUE(driver.tap(centre - Vec2(90, 90)));
    EXPECT_TRUE(heardOver.empty());
    ASSERT_EQ(heardUnder.size(), 2u);
    EXPECT_TRUE(closeTo(heardUnder[0].inNode, Vec2(10, 10)));

    // A missing node is a test failure, not a tap somewhere.
    bool tapped = true;
    EXPECT_NONFATAL_FAILURE(tapped = driver.tap(driver.find("holder/nothing")), "tap on a missing node");
    EXPECT_FALSE(tapped);
}

TEST(Driver, DragMovesArriveEvenlyOverTheFramesAsked) {
    struct Case {
        int moves, frames;
    };
    // Frames of 0 means one move per frame. The others have fewer moves than frames, more moves
    // than frames, and one of each.
    const Case cases[] = {{10, 0}, {4, 12}, {12, 4}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("moves " + std::to_string(c.moves) + ", frames " + std::to_string(c.frames));
        Driver driver;
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        Scene* scene = Scene::create();
        Node* pad = namedNode("pad", scene, Vec2(0, 0), Size(1363, 768));
        std::vector<Heard> heard;
        listenOn(pad, heard);
        driver.run(scene);

        const Vec2 from(100, 200), to(500, 400);
        ASSERT_TRUE(driver.drag(from, to, c.moves, c.frames));
        const int frames = c.frames > 0 ? c.frames : c.moves;
        // One callback for the landing, one for each move and one for the lift. It is an ASSERT
        // because the code below indexes the list by move number.
        ASSERT_EQ(heard.size(), static_cast<size_t>(c.moves) + 2);
        EXPECT_EQ(heard.front().what, "began");
        EXPECT_TRUE(closeTo(heard.front().location, from));
        EXPECT_EQ(heard.back().what, "ended");
        EXPECT_TRUE(closeTo(heard.back().location, to));
        const uint64_t down = heard.front().frame;
        uint64_t previous = down;
        int framesWithMoves = 0;
        for (int k = 1; k <= c.moves; ++k) {
            const Heard& move = heard[static_cast<size_t>(k)];
            ASSERT_EQ(move.what, "moved");
            // Move k stands at k / moves of the way: with 4 moves from (100, 200) to (500, 400)
            // the first is at (200, 250) and the last at the end point.
            EXPECT_TRUE(closeTo(move.location, from + (to - from) * (static_cast<float>(k) / c.moves), 0.05f))
                << k;
            EXPECT_GT(move.frame, down);
            EXPECT_GE(move.frame, previous);
            if (move.frame != previous) ++framesWithMoves;
            previous = move.frame;
        }
        EXPECT_EQ(previous - down, static_cast<uint64_t>(frames));  // the last move closes the span
        // 12 moves in 4 frames must share frames yet leave none empty, giving 4; 4 moves in 12
        // frames each get a frame of their own, giving 4 as well.
        EXPECT_EQ(framesWithMoves, std::min(c.moves, frames));
        // The lift has a frame of its own, so a drag over 12 frames ends 13 frames after the
        // landing.
        EXPECT_EQ(heard.back().frame, previous + 1);
    }
}

TEST(Driver, PinchAndRotateDeliverTwoTouchesInEveryMove) {
    struct Case {
        const char* what;
        bool pinch;
        float from, to;  // finger distance, or the turn in degrees
    };
    const Case cases[] = {
        {"pinch apart", true, 100, 300},
        {"pinch together", true, 400, 50},
        {"rotate clockwise", false, 0, 90},
        {"rotate anticlockwise", false, 0, -45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driver driver;
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        Scene* scene = Scene::create();
        // The gesture is centred on the node.
        Node* photo = namedNode("photo", scene, Vec2(500, 300), Size(200, 160));
        const Vec2 centre(600, 380);
        // One callback of the multi-touch listener. Ids and points are copied out, in the order
        // given, because the touches go on changing after the callback.
        struct Batch {
            char kind;
            uint64_t frame;
            std::vector<int> ids;
            std::vector<Vec2> points;
        };
        std::vector<Batch> batches;
        auto* listener = MultiTouchListener::create();
        auto record = [&batches](char kind) {
            return [&batches, kind](const std::vector<Touch*>& touches, Event*) {
                Batch b{kind, frameNow(), {}, {}};
                for (Touch* t : touches) b.ids.push_back(t->getID()), b.points.push_back(t->getLocation());
                batches.push_back(b);
            };
        };
        listener->onTouchesBegan = record('b');
        listener->onTouchesMoved = record('m');
        listener->onTouchesEnded = record('e');
        Director::getInstance()->getEventDispatcher()->addSceneGraphListener(listener, scene);
        driver.run(scene);

        const int moves = 6;
        ASSERT_TRUE(c.pinch ? driver.pinch(photo, c.from, c.to, moves)
                            : driver.rotate(photo, 150, c.to, moves));
        // Two landings, six moves and one lift make 9 batches. Both fingers share one callback in
        // a move and in the lift, but not when landing.
        ASSERT_EQ(batches.size(), static_cast<size_t>(moves) + 3);
        // The fingers land one after the other, then move and lift together.
        EXPECT_EQ(batches[0].kind, 'b');
        EXPECT_EQ(batches[0].ids, std::vector<int>{0});
        EXPECT_EQ(batches[1].kind, 'b');
        EXPECT_EQ(batches[1].ids, std::vector<int>{1});
        EXPECT_EQ(batches[1].frame, batches[0].frame + 1);
        for (size_t i = 2; i < batches.size(); ++i) {
            EXPECT_EQ(batches[i].kind, i + 1 == batches.size() ? 'e' : 'm') << i;
            EXPECT_EQ(batches[i].ids, (std::vector<int>{0, 1})) << i;
        }
        const Batch& last = batches.back();
        const Vec2 span = last.points[1] - last.points[0];
        // The middle of the two fingers must not drift, or the gesture would drag the node as
        // well.
        EXPECT_TRUE(closeTo((last.points[0] + last.points[1]) * 0.5f, centre, 0.05f));
        if (c.pinch) {
            EXPECT_NEAR(span.length(), c.to, 0.05f);
            EXPECT_NEAR(span.y, 0.f, 0.01f);
        } else {
            // The fingers are on opposite sides of the centre, each 150 away, so they stay 300
            // apart.
            EXPECT_NEAR(span.length(), 300.f, 0.05f);
            // Angles are anticlockwise with y up, so a clockwise turn lowers the angle.
            const Vec2 start = batches[1].points[0] - batches[0].points[0];
            // From a start angle of 0, a clockwise quarter turn ends at -90 degrees, and 0 - (-90)
            // gives 90. The difference is not wrapped, so a new case must not carry the angle
            // across 180 degrees.
            const float turned = (start.getAngle() - span.getAngle()) * 180.f / 3.14159265f;
            EXPECT_NEAR(turned, c.to, 0.05f);
        }
    }
}

TEST(Driver, DoubleTapsFallInsideAQuarterSecondAndKeysGoDownThenUp) {
    Driver driver;
    if (!driver.ready()) GTEST_SKIP() << "no headless GL";
    Scene* scene = Scene::create();
    Node* button = namedNode("button", scene, Vec2(500, 500), Size(80, 80));
    std::vector<Heard> heard;
    std::vector<int64_t> beganAt;
    listenOn(button, heard);
    // Takes the time of each landing. The button's listener swallows what it claims, so this one
    // has to be asked first, and it returns false to let the touch go on to the button.
    auto* clock = SingleTouchListener::create();
    clock->onTouchBegan = [&beganAt](Touch*, Event*) {
        beganAt.push_back(Clock::get()->nowMillis());
        return false;
    };
    Director::getInstance()->getEventDispatcher()->addFixedPriorityListener(clock, -1);

    struct Key {
        int code;
        bool pressed;
        uint64_t frame;
    };
    std::vector<Key> keys;
    auto* keyboard = KeyboardListener::create();
    keyboard->onKeyPressed = [&keys](EventKeyboard::KeyCode k, Event*) {
        keys.push_back({static_cast<int>(k), true, frameNow()});
    };
    keyboard->onKeyReleased = [&keys](EventKeyboard::KeyCode k, Event*) {
        keys.push_back({static_cast<int>(k), false, frameNow()});
    };
    Director::getInstance()->getEventDispatcher()->addSceneGraphListener(keyboard, scene);
    driver.run(scene);

    ASSERT_TRUE(driver.doubleTap(button));
    ASSERT_EQ(heard.size(), 4u);
    const char* expected[] = {"began", "ended", "began", "ended"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(heard[i].what, expected[i]) << i;
    ASSERT_EQ(beganAt.size(), 2u);
    EXPECT_GT(beganAt[1] - beganAt[0], 0);
    EXPECT_LT(beganAt[1] - beganAt[0], 250);
    // Its callback refers to beganAt, a local of this test, so it must be gone before the test
    // returns.
    Director::getInstance()->getEventDispatcher()->removeEventListener(
        clock);  // fixed ones outlive the scene

    ASSERT_TRUE(driver.pressKey(EventKeyboard::KeyCode::KEY_BACK));
    ASSERT_TRUE(driver.pressKey(EventKeyboard::KeyCode::KEY_MENU));
    ASSERT_EQ(keys.size(), 4u);
    // The plain numbers pin the values of the key codes, so renumbering the enum fails here.
    EXPECT_EQ(keys[0].code, 6);
    EXPECT_TRUE(keys[0].pressed);
    EXPECT_EQ(keys[1].code, 6);
    EXPECT_FALSE(keys[1].pressed);
    EXPECT_EQ(keys[1].frame, keys[0].frame + 1);
    EXPECT_EQ(keys[2].code, 18);
    EXPECT_FALSE(keys[3].pressed);
}

TEST(Driver, EndingCancelsHeldFingersAndEachDriverStartsTheSame) {
    // Declared outside the block, since the cancel arrives while the driver is being destroyed and
    // is written here.
    std::vector<Heard> heard;
    float firstDraw = 0.f;
    {
        Driver driver;
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        // The first value after a driver starts, kept to compare with the first after the next
        // one.
        firstDraw = Random::shared().uniform01();
        Scene* scene = Scene::create();
        listenOn(namedNode("pad", scene, Vec2(0, 0), Size(1363, 768)), heard);
        driver.run(scene);
        driver.touch(Driver::TouchCode::BEGAN, 3, Vec2(40, 50));
        driver.step();
        driver.touch(Driver::TouchCode::MOVED, 3, Vec2(60, 70));
        driver.flush();
        EXPECT_TRUE(driver.isFingerDown(3));
        // Moves the generator on by one more value, so that the equality at the end shows a new
        // driver resetting it.
        Random::shared().uniform01();
    }
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[2].what, "cancelled");
    EXPECT_TRUE(closeTo(heard[2].location, Vec2(60, 70)));  // where the finger was, not a jump
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);

    Driver again;
    EXPECT_EQ(Random::shared().uniform01(), firstDraw);
    EXPECT_EQ(again.scene(), nullptr);
}

TEST(Driver, EveryDriverHasAnEmptyStoreOfItsOwn) {
    std::string firstPath;
    {
        Driver driver;
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        ASSERT_NE(driver.store(), nullptr);
        // The driver's store is also the shared instance, so code that asks for the store by
        // itself uses the test's file.
        EXPECT_EQ(driver.store(), KeyValueStore::getInstance());
        EXPECT_EQ(driver.store()->getIntegerForKey("stars", -1), -1);
        EXPECT_TRUE(driver.store()->setIntegerForKey("stars", 12));
        EXPECT_EQ(KeyValueStore::getInstance()->getIntegerForKey("stars"), 12);
        firstPath = driver.store()->getDatabasePath();
        EXPECT_FALSE(driver.store()->isInMemory());
        // Searching backwards from position 0 can match at the start and nowhere else, so this
        // checks that the path begins with the temporary directory.
        EXPECT_EQ(firstPath.rfind(::testing::TempDir(), 0), 0u) << firstPath;
    }
    Driver driver;
    // The path is the same, so an empty store means the data was wiped, not that another file was
    // opened.
    EXPECT_EQ(driver.store()->getDatabasePath(), firstPath);
    EXPECT_EQ(driver.store()->getIntegerForKey("stars", -1), -1);  // the last test's value is gone
}

TEST(Driver, ReadsPixelsInDesignSpaceWithYUp) {
    Driver driver;
    if (!driver.ready()) GTEST_SKIP() << "no headless GL";
    Scene* scene = Scene::create();
    // A red block low on the left, a blue one high on the right.
    Sprite* red = Sprite::create();
    red->setTextureRect(Rect(0, 0, 40, 30));
    red->setColor(Color3B(255, 0, 0));
    red->setAnchorPoint(Vec2(0, 0));
    red->setPosition(10, 20);
    scene->addChild(red);
    Sprite* blue = Sprite::create();
    blue->setTextureRect(Rect(0, 0, 40, 30));
    blue->setColor(Color3B(0, 0, 255));
    blue->setAnchorPoint(Vec2(0, 0));
    blue->setPosition(1300, 700);
    scene->addChild(blue);
    driver.run(scene);

    EXPECT_EQ(driver.pixelAt(Vec2(30, 35)), Color4B(255, 0, 0, 255));
    EXPECT_EQ(driver.pixelAt(Vec2(1320, 715)), Color4B(0, 0, 255, 255));
    EXPECT_EQ(driver.pixelAt(Vec2(30, 700)), Color4B(0, 0, 0, 255));
    // At this window size a design unit is one pixel, so 60 units give 60 pixels. A design row y
    // becomes row 59 - y of the crop: 20 becomes 39 and 49 becomes 10.
    testsupport::Pixels px = driver.capture(Rect(0, 0, 60, 60));
    ASSERT_EQ(px.width, 60);
    ASSERT_EQ(px.height, 60);
    // Rows top first: the block covers design rows 20..49, that is rows 10..39 of the crop.
    EXPECT_EQ(px.at(15, 10), Color4B(255, 0, 0, 255));
    EXPECT_EQ(px.at(15, 39), Color4B(255, 0, 0, 255));
    // Rows 9 and 40 are design rows 50 and 19, one past the block on each side, so an edge off by
    // one pixel would show.
    EXPECT_EQ(px.at(15, 9), Color4B(0, 0, 0, 255));
    EXPECT_EQ(px.at(15, 40), Color4B(0, 0, 0, 255));
    // A rectangle wholly outside the design gives a picture of width 0, not a test failure.
    EXPECT_EQ(driver.capture(Rect(2000, 0, 10, 10)).width, 0);
}

TEST(Driver, SoundStartsAfreshAndFinishesByTheClockInEveryDriver) {
    // A tenth of a second of 8 kHz mono 8-bit sound.
    const std::string path = ::testing::TempDir() + "driver_beep_" + std::to_string(::getpid()) + ".wav";
    {
        // The header stores this count low byte first: 800 is 3 * 256 + 32, so the bytes are 32
        // and 3. The two bytes after them are fixed at 0, so the count must stay below 65536.
        const uint32_t samples = 800;
        const unsigned char header[44] = {'R',
                                          'I',
                                          'F',
                                          'F',
                                          0,
                                          0,
                                          0,
                                          0,
                                          'W',
                                          'A',
                                          'V',
                                          'E',
                                          'f',
                                          'm',
                                          't',
                                          ' ',
                                          16,
                                          0,
                                          0,
                                          0,
                                          1,
                                          0,
                                          1,
                                          0,
                                          0x40,
                                          0x1F,
                                          0,
                                          0,
                                          0x40,
                                          0x1F,
                                          0,
                                          0,
                                          1,
                                          0,
                                          8,
                                          0,
                                          'd',
                                          'a',
                                          't',
                                          'a',
                                          samples & 0xFF,
                                          samples >> 8,
                                          0,
                                          0};
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        // A square wave, 8 samples high and 8 low, so 500 Hz at 8000 samples a second. Unsigned
        // 8-bit sound has its silence at 0x80, and the two levels lie 16 either side of it.
        for (uint32_t i = 0; i < samples; ++i) out.put(static_cast<char>(i % 16 < 8 ? 0x90 : 0x70));
    }
    int firstId = AudioEngine::INVALID_AUDIO_ID;
    {
        Driver driver;
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        ASSERT_NE(driver.audio(), nullptr);
        driver.run(Scene::create());
        // Looped, so it does not finish by itself and is still playing when the block ends the
        // driver.
        firstId = AudioEngine::play(path, true);
        ASSERT_NE(firstId, AudioEngine::INVALID_AUDIO_ID);
        driver.step(3);
        ASSERT_EQ(driver.audio()->getRecords().size(), 1u);
        EXPECT_EQ(driver.audio()->getRecords()[0].op, RecordingAudioBackend::Op::Play);
    }
    Driver driver;
    RecordingAudioBackend* audio = driver.audio();
    EXPECT_TRUE(audio->getRecords().empty());
    // A negative volume is the answer for a sound the backend does not have. This must be asked
    // before the next play, which hands out the same id again because ids start over with each
    // driver.
    EXPECT_LT(audio->getOutputVolume(firstId), 0.f);  // the loop did not outlive its test
    driver.run(Scene::create());
    const int id = AudioEngine::play(path);
    EXPECT_EQ(id, firstId);
    // Six frames are a tenth of a second; the finish is seen by the sound engine's own poll.
    driver.step(7);
    ASSERT_EQ(audio->getRecords().size(), 2u);
    EXPECT_EQ(audio->getRecords()[1].op, RecordingAudioBackend::Op::Finish);
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::UNKNOWN);
    std::remove(path.c_str());
}

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/SingleTouchListener.h"
#include "engine/events/Touch.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/utils/RZUtils.h"
#include "host/HeadlessHost.h"
#include "skeleton/Runtime.h"
#include "support/Driver.h"
#include "support/Gestures.h"
#include "support/Monkey.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"

namespace {

using engine::Node;
using engine::Vec2;
using testsupport::Driver;

std::string fixture(const char* name) {
    return std::string(MIREL_FIXTURES_DIR) + "/skeleton/" + name;
}

// Returns the new node so that calls can be nested: child(child(left, "row"), "ok") builds the
// path row/ok under left in one line.
Node* child(Node* parent, const char* name, Vec2 position = Vec2(),
            engine::Size size = engine::Size(100, 50)) {
    Node* node = Node::create();
    node->setName(name);
    node->setContentSize(size);
    node->setPosition(position);
    parent->addChild(node);
    return node;
}

// Records every touch a full-window listener sees, as "b", "m" or "e" with the point.
struct TouchLog {
    struct Entry {
        char kind;
        Vec2 point;
    };
    std::vector<Entry> entries;
    // The callbacks hold a pointer to this log, so the log must outlive the last touch sent to the
    // node.
    void attach(Node* node) {
        auto* listener = engine::SingleTouchListener::create();
        // Does not test the point against the node's bounds, so a touch anywhere counts. Returning
        // true claims the touch, without which its moves and its end would not be delivered here.
        listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
            entries.push_back({'b', t->getLocation()});
            return true;
        };
        listener->onTouchMoved = [this](engine::Touch* t, engine::Event*) {
            entries.push_back({'m', t->getLocation()});
        };
        listener->onTouchEnded = [this](engine::Touch* t, engine::Event*) {
            entries.push_back({'e', t->getLocation()});
        };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener, node);
    }
};

class Kit : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also skips the test body, so no test meets the null scene.
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        scene = engine::Scene::create();
        driver.run(scene);
    }
    Driver driver;
    engine::Scene* scene = nullptr;
};

TEST_F(Kit, LookupsAreScopedToTheNodeGiven) {
    // Layouts repeat names: each panel has its own "ok" button.
    Node* left = child(scene, "panel");
    Node* right = child(scene, "panel2");
    Node* leftOk = child(child(left, "row"), "ok");
    Node* rightOk = child(right, "ok");
    EXPECT_EQ(testsupport::findIn(left, "row/ok"), leftOk);
    EXPECT_EQ(testsupport::findIn(right, "ok"), rightOk);
    EXPECT_EQ(testsupport::findIn(scene, "ok"), leftOk);  // the first depth first
    // Passes only if the lookup itself reports one non-fatal failure with this text: "panel"
    // exists, but it is a plain Node and not a Scene.
    EXPECT_NONFATAL_FAILURE(testsupport::findIn<engine::Scene>(scene, "panel"), "not of the asked type");
    // The right panel holds "ok" directly, so a path through "row" must fail there and not stray
    // into the left panel.
    EXPECT_NONFATAL_FAILURE(testsupport::findIn(right, "row/ok"), "no node at \"row/ok\"");
}

TEST_F(Kit, ProbesReadWhatAPlayerSees) {
    Node* layer = child(scene, "layer", Vec2(100, 100));
    Node* button = child(layer, "button", Vec2(200, 50), engine::Size(40, 20));
    button->setScale(2.f);
    // Without cascading, the layer's 128 would stay its own and the fully opaque button would
    // still read 255.
    layer->setCascadeOpacityEnabled(true);
    layer->setOpacity(128);
    driver.step();

    engine::Rect r = testsupport::worldRect(button);
    // The positions add up along the parents, 100 + 200 across and 100 + 50 up. The scale of 2
    // grows the 40 by 20 button to 80 by 40 from its lower left corner, so the origin does not
    // shift.
    EXPECT_FLOAT_EQ(r.origin.x, 300.f);
    EXPECT_FLOAT_EQ(r.origin.y, 150.f);
    EXPECT_FLOAT_EQ(r.size.width, 80.f);
    EXPECT_FLOAT_EQ(r.size.height, 40.f);
    EXPECT_TRUE(testsupport::isShown(button));
    EXPECT_EQ(testsupport::opacityOf(button), 128);

    layer->setVisible(false);
    // The button's own flag is still true, so a probe that read only that flag would give the
    // wrong answer.
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(testsupport::isShown(button)) << "a hidden parent hides its children";
    layer->setVisible(true);
    // Holds the button through its removal, when the layer gives up its reference, so the probe
    // below still has a live node; the release further down pairs with this.
    button->retain();
    layer->removeChild(button, false);
    EXPECT_FALSE(testsupport::isShown(button)) << "off the stage is not shown";
    button->release();
    EXPECT_NE(testsupport::describe(layer).find("\"layer\""), std::string::npos);
}

TEST_F(Kit, RunningAnimationsListEachTrackUntilItsPlayEnds) {
    RZSkeletonAnimation* hero =
        RZSkeletonAnimation::createWithFile(fixture("hero.json"), fixture("hero.atlas"));
    ASSERT_NE(hero, nullptr);
    hero->setPosition(Vec2(600, 300));
    scene->addChild(hero);
    hero->playAnimation("idle", true, 0);
    spTrackEntry* wave = hero->playAnimation("wave", false, 1);
    ASSERT_NE(wave, nullptr);
    driver.step();
    EXPECT_EQ(testsupport::runningAnimations(hero), (std::vector<std::string>{"idle", "wave"}));
    // The end time is in seconds: 0.5 would give 500 ms, plus 50 to be past the last frame. It is
    // read before the time passes, as the entry belongs to the skeleton's animation state and may
    // go when the play ends.
    const int waveMs = static_cast<int>(std::ceil(wave->endTime * 1000.f)) + 50;
    testsupport::stepMs(driver, waveMs);
    EXPECT_EQ(testsupport::runningAnimations(hero), (std::vector<std::string>{"idle"}));
    EXPECT_TRUE(testsupport::isPlaying(hero, "idle"));
    EXPECT_FALSE(testsupport::isPlaying(hero, "wave"));
}

TEST_F(Kit, HighFiveLandsInsideTheBoxSlot) {
    RZSkeletonAnimation* hero =
        RZSkeletonAnimation::createWithFile(fixture("hero.json"), fixture("hero.atlas"));
    ASSERT_NE(hero, nullptr);
    hero->setPosition(Vec2(600, 300));
    // With a scale and a position set, world and skeleton space differ, so a centre given in the
    // wrong space would miss the box.
    hero->setScale(1.5f);
    scene->addChild(hero);
    driver.step();
    Vec2 centre;
    ASSERT_TRUE(testsupport::slotWorldCentre(hero, "box", centre));
    // The point, back in the skeleton's space, lies inside the box polygon.
    const spSlot* slot = spSkeleton_findSlot(hero->getSkeleton(), "box");
    ASSERT_NE(slot, nullptr);
    auto* box = static_cast<const spBoundingBoxAttachment*>(slot->attachment);
    // Sized in floats, x and y in turn, so a box of four corners takes eight.
    std::vector<float> polygon(box->vertices.size());
    spBoundingBoxAttachment_computeWorldVertices(box, slot->bone, polygon.data());
    const Vec2 local = hero->convertToNodeSpace(centre);
    EXPECT_TRUE(spPolygon_containsPoint(polygon.data(), static_cast<int>(polygon.size()), local.x, local.y));

    TouchLog log;
    log.attach(scene);
    EXPECT_TRUE(testsupport::highFive(driver, hero));
    // Two entries leave room for a press and a lift, with no move between.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_NEAR(log.entries[0].point.x, centre.x, 0.5f);
    EXPECT_NEAR(log.entries[0].point.y, centre.y, 0.5f);
    EXPECT_FALSE(testsupport::slotWorldCentre(hero, "no-such-slot", centre));
}

TEST_F(Kit, PathsAndHoldsArriveInOrderOverTheFrames) {
    TouchLog log;
    log.attach(scene);
    const std::vector<Vec2> circle = testsupport::circlePath(Vec2(600, 400), 100.f, 1.f, 12);
    // Twelve steps make thirteen points, since a full turn ends where it began.
    ASSERT_EQ(circle.size(), 13u);
    for (const Vec2& p : circle) EXPECT_NEAR((p - Vec2(600, 400)).length(), 100.f, 0.01f);
    EXPECT_NEAR(circle.front().x, circle.back().x, 0.01f);
    EXPECT_NEAR(circle[3].y, 500.f, 0.01f) << "a quarter turn goes up: anticlockwise";

    const int64_t before = testsupport::nowMs(driver);
    ASSERT_TRUE(testsupport::dragPath(driver, circle, 2));
    // The first point is the press, the other twelve are moves, and the lift adds one more: 14
    // entries for 13 points.
    ASSERT_EQ(log.entries.size(), circle.size() + 1);
    EXPECT_EQ(log.entries.front().kind, 'b');
    EXPECT_EQ(log.entries.back().kind, 'e');
    for (size_t i = 1; i < circle.size(); ++i) {
        EXPECT_EQ(log.entries[i].kind, 'm');
        EXPECT_NEAR(log.entries[i].point.x, circle[i].x, 0.5f);
    }
    // Two frames a point at 60 frames a second: 13 * 2 * 1000 / 60 gives at least 433 ms.
    EXPECT_GE(testsupport::nowMs(driver) - before, static_cast<int64_t>(circle.size() * 2 * 1000 / 60));

    // A raster covers every row, turning at each end.
    const std::vector<Vec2> raster = testsupport::rasterPath(engine::Rect(100, 100, 200, 100), 50.f, 100.f);
    // Rows 50 apart fill the height of 100 with three, at 100, 150 and 200, and steps of 100 give
    // three points in each. The middle row runs right to left, so the finger never jumps across.
    const std::vector<Vec2> expected = {{100, 100}, {200, 100}, {300, 100}, {300, 150}, {200, 150},
                                        {100, 150}, {100, 200}, {200, 200}, {300, 200}};
    ASSERT_EQ(raster.size(), expected.size());
    for (size_t i = 0; i < raster.size(); ++i) {
        EXPECT_FLOAT_EQ(raster[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(raster[i].y, expected[i].y) << i;
    }

    log.entries.clear();
    const int64_t start = testsupport::nowMs(driver);
    ASSERT_TRUE(testsupport::hold(driver, Vec2(50, 60), 2000));
    EXPECT_GE(testsupport::nowMs(driver) - start, 2000);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].kind, 'b');
    EXPECT_EQ(log.entries[1].kind, 'e');
}

TEST_F(Kit, StepUntilReportsTheTimeOrTheStateReached) {
    bool fired = false;
    scene->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                              engine::CallFunc::create([&] { fired = true; }), nullptr));
    // Starts at -1 so that a helper that never wrote the time would fail the lower bound.
    int64_t elapsed = -1;
    EXPECT_TRUE(testsupport::stepUntil(
        driver, [&] { return fired; }, 1000, {}, &elapsed));
    EXPECT_GE(elapsed, 500);
    // A wait can only end on a frame, so one frame of about 17 ms over the 500 is allowed.
    EXPECT_LE(elapsed, 520);

    ::testing::AssertionResult late = testsupport::stepUntil(
        driver, [] { return false; }, 200, [] { return std::string("still in step 3"); });
    EXPECT_FALSE(late);
    EXPECT_NE(std::string(late.message()).find("200 ms"), std::string::npos) << late.message();
    EXPECT_NE(std::string(late.message()).find("still in step 3"), std::string::npos) << late.message();

    child(scene, "marker");
    ::testing::AssertionResult tree = testsupport::stepUntil(
        driver, [] { return false; }, 50);
    EXPECT_NE(std::string(tree.message()).find("\"marker\""), std::string::npos)
        << "without a state function the scene's tree is shown: " << tree.message();
}

TEST(KitRandom, AStandInFixesTheDeviceAndTheClockSeed) {
    // Draws from both sources: two values straight from the device, then five that depend on the
    // seed randomize sets.
    auto drawAll = [] {
        std::vector<long> out;
        out.push_back(static_cast<long>(RZUtils::randomDevice()));
        out.push_back(static_cast<long>(RZUtils::randomDevice()));
        RZUtils::randomize();
        for (int i = 0; i < 5; ++i) out.push_back(RZUtils::randomInt(1000));
        return out;
    };
    std::vector<long> first, again, other;
    {
        testsupport::RandomStandIn random(42);
        first = drawAll();
        EXPECT_EQ(random.deviceCalls(), 2);
        EXPECT_EQ(random.randomizeCalls(), 1);
        EXPECT_NE(first[0], first[1]) << "each device call gives the next value";
    }
    {
        testsupport::RandomStandIn random(42);
        again = drawAll();
    }
    {
        testsupport::RandomStandIn random(43);
        other = drawAll();
    }
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);

    // Without a stand-in, randomize seeds from the clock's second again.
    engine::VirtualClock clock;
    engine::Clock* previous = engine::Clock::get();
    engine::Clock::install(&clock);
    RZUtils::randomize();
    const int fromClock = RZUtils::randomInt(1000000);
    // Seeds the same generator by hand with the clock's whole seconds; the next draw matches only
    // if randomize used that very seed.
    srand48(static_cast<long>(clock.nowMicros() / 1000000));
    EXPECT_EQ(fromClock, RZUtils::randomInt(1000000));
    // Must come before the local clock goes out of scope. The checks above are EXPECTs, which do
    // not return early, so this is reached even when they fail.
    engine::Clock::install(previous);
}

TEST_F(Kit, MonkeyPassesAQuietScreenAndNamesAnErrorLine) {
    TouchLog log;
    log.attach(scene);
    testsupport::MonkeyOptions options;
    options.seed = 7;
    options.actions = 40;
    EXPECT_TRUE(testsupport::runMonkey(driver, options));
    EXPECT_GE(log.entries.size(), 40u) << "the monkey's fingers reach the screen";

    // A screen that logs a failure on some tap is caught, with the action and the seed.
    int taps = 0;
    // Logs at the fifth call. Actions count from 0, so the message must name action 4.
    options.afterEach = [&](int) {
        if (++taps == 5)
            engine::logPrint(engine::LogPriority::Debug, "RZUtils", "preload: cannot read layout x.json");
    };
    ::testing::AssertionResult caught = testsupport::runMonkey(driver, options);
    EXPECT_FALSE(caught);
    EXPECT_NE(std::string(caught.message()).find("action 4"), std::string::npos) << caught.message();
    EXPECT_NE(std::string(caught.message()).find("seed 7"), std::string::npos) << caught.message();
    // Without the reset the count would already be past 5, the line would not be logged again, and
    // the allowed list would go untested.
    taps = 0;
    options.allowed = {"x.json"};
    EXPECT_TRUE(testsupport::runMonkey(driver, options)) << "an allowed line is not an error";
}

TEST(KitMonkey, ErrorLinesAreTheFailuresOfOurs) {
    struct Case {
        int priority;
        const char* message;
        bool error;
    };
    // Priority 6 is an error whatever it says, while 3 and 5 go by the wording: the harmless scene
    // note and the mild warning pass, and the three debug lines that tell of a failure do not.
    const Case cases[] = {
        {3, "onGotoNextScene---->1", false},     {3, "create spine json failed: a.json", true},
        {3, "Cannot open file b.png", true},     {3, "a missing node \"tool\"", true},
        {6, "anything at error priority", true}, {5, "a warning that says nothing bad", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testsupport::isErrorLine(c.priority, c.message), c.error) << c.message;
}

}  // namespace

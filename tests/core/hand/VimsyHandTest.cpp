/*
 * Drives a VimsyHand through a real scene, stepping frames and sending touches, and checks what
 * the hand reports after each step. The fixture gives every test the same hand with a hammer that
 * is dragged and a glue that is tapped, and their callbacks raise counters that the tests read. A
 * tool's outing runs in a fixed order: it is brought, touched or sent off, the hand slides back,
 * and only then does completing it free the hand for another tool. Waits are counted in frames at
 * 60 to the second, so a step of 40 covers a slide of half a second. The tests are built only when
 * MIREL_PACK_DIR is defined, because the tool pictures are loaded from there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "core/hand/VimsyHand.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Scene.h"
#include "framework/base/RZBase.h"
#include "framework/sprites/RZSprite.h"
#include "support/Driver.h"

#ifdef MIREL_PACK_DIR

namespace {

using TouchCode = testsupport::Driver::TouchCode;

// A repair screen's side of the hand: the hand at the right edge with a drag tool and a tap tool.
class Hand : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, but gtest still calls TearDown, so nothing
    // there may rely on the scene or the hand having been made.
    void SetUp() override {
        driver = std::make_unique<testsupport::Driver>();
        if (!driver->ready()) GTEST_SKIP() << "no headless GL";
        engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_PACK_DIR) + "/", true);
        engine::LogSink::setCapture(true);
        scene = engine::Scene::create();
        hand = VimsyHand::create();
        ASSERT_NE(hand, nullptr);
        hand->setPosition(engine::Vec2(1150.f, 300.f));
        scene->addChild(hand, 900);
        driver->run(scene);
        // The comma expressions count the call and then give the hand its answer: a touch is
        // always accepted, while a move returns whatever moveAnswer holds at that moment.
        hand->addToolWithSpritePath(
            "game/general/tools/hammer.png", "hammer", engine::Vec2(0.f, 0.f), Tool::kDrag,
            [this](engine::Node*, RZTouchEvent*) { return ++touches, true; },
            [this](engine::Node*, RZTouchEvent*) { return ++moves, moveAnswer; },
            [this](engine::Node*, RZTouchEvent*) { ++releases; });
        // Glue has no touch or move callback, and its release raises the same counter as the
        // hammer's, so a test that reads releases must know which tool it used.
        hand->addToolWithSpritePath("game/general/tools/glue.png", "glue", engine::Vec2(0.f, 0.f), Tool::kTap,
                                    nullptr, nullptr, [this](engine::Node*, RZTouchEvent*) { ++releases; });
        hand->setClickToolShowDoneCallBack([this] { ++arrivals; });
    }
    void TearDown() override {
        engine::LogSink::setCapture(false);
        Common::sound.stopAll();
        driver.reset();
    }

    // The tool must still be known to the hand, since the result of getTool is dereferenced
    // unchecked. After a tool is given away its name yields null, so fetch the node beforehand.
    engine::Node* node(const char* name) { return hand->getTool(name)->node; }
    std::string current() const { return hand->getCurrentTool() ? hand->getCurrentTool()->name : ""; }
    // Where a tool's centre is on screen.
    engine::Vec2 onScreen(const char* name) { return testsupport::Driver::pointOf(node(name)); }
    // With no delay, 40 frames are enough for the slide to end, so the hammer is already in place
    // and taking touches when this returns.
    void bringHammer() {
        hand->showTool("hammer", 0.f);
        driver->step(40);
    }

    // Only the driver is owned here. The scene and the hand are plain pointers that the fixture
    // never releases itself.
    std::unique_ptr<testsupport::Driver> driver;
    engine::Scene* scene = nullptr;
    VimsyHand* hand = nullptr;
    int touches = 0, moves = 0, releases = 0, arrivals = 0;
    // Set to false to make the hammer's move callback refuse the drag.
    bool moveAnswer = true;
};

}  // namespace

// The rows form one continuous story on a single hand, so each starts from what the row before
// left behind and they can't be reordered. State and busy are checked apart because they part
// ways: hide sets the state to -1 at once, yet the hand stays busy until it has slid back.
TEST_F(Hand, StateAndBusyFollowTheOutingsAndRefuseCallsInTheWrongState) {
    struct Step {
        const char* what;
        std::function<void()> call;
        int frames;  // stepped after the call
        int state;
        bool busy;
        const char* current;
        bool hammerWorking;
    };
    // The 0.2 s delay is about 12 frames, but one frame after the call the state is already 0, so
    // an outing counts from the call and not from the first movement.
    const Step steps[] = {
        {"away at first", [] {}, 0, -1, false, "", false},
        {"bring the hammer", [&] { hand->showTool("hammer", 0.2f); }, 1, 0, true, "hammer", false},
        {"a second tool waits for the first", [&] { hand->showTool("glue", 0.f); }, 40, 0, true, "hammer",
         false},
        {"done too early: the hand is still out", [&] { hand->setToolOnComplete(); }, 1, 0, true, "hammer",
         false},
        {"the screen sends the hand back", [&] { hand->hide(nullptr); }, 1, -1, true, "hammer", true},
        {"back after half a second", [] {}, 40, -1, false, "hammer", true},
        {"another hide does nothing", [&] { hand->hide(nullptr); }, 1, -1, false, "hammer", true},
        {"still no second tool", [&] { hand->showTool("glue", 0.f); }, 1, -1, false, "hammer", true},
        {"the step is done", [&] { hand->setToolOnComplete(); }, 40, -1, false, "", false},
        {"now the glue comes", [&] { hand->showTool("glue", 0.f); }, 40, 0, true, "glue", false},
        {"an unknown tool is not brought", [&] { hand->showTool("saw", 0.f); }, 1, 0, true, "glue", false},
        {"nothing to claim", [&] { hand->claimGoods(false, 0.f); }, 1, 0, true, "glue", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.call();
        driver->step(s.frames);
        EXPECT_EQ(hand->getState(), s.state);
        EXPECT_EQ(hand->isShow(), s.busy);
        EXPECT_EQ(current(), s.current);
        EXPECT_EQ(hand->isToolWorking("hammer"), s.hammerWorking);
    }
    // Of all the calls above only the one for the unknown saw names it, and it must leave exactly
    // one captured message.
    EXPECT_EQ(engine::LogSink::countContaining("\"saw\"", "VimsyHand"), 1u);
    Tool* hammer = hand->getTool("hammer");
    // Completing a tool hides it but also puts back its saved position and full opacity, so the
    // fade leaves no trace on the node.
    EXPECT_TRUE(hammer->complete);
    EXPECT_FALSE(hammer->node->isVisible());
    EXPECT_EQ(hammer->node->getPosition(), RZBase::convertToRZBase(hammer->node)->getSavedPosition());
    EXPECT_EQ(hammer->node->getOpacity(), 255);
}

// The 0.5 s delay is 30 frames. After 20 nothing has moved, and after 70 the slide has had 40
// frames to finish, with hand and tool both 300 to the left of where the hand rested.
TEST_F(Hand, TheHandAndToolSlideInAndTheToolTakesTouchesOnArrival) {
    const engine::Vec2 handAt = hand->getHandSprite()->getPosition();
    hand->showTool("hammer", 0.5f);
    driver->step(20);  // still waiting out the delay
    EXPECT_EQ(hand->getHandSprite()->getPosition(), handAt);
    EXPECT_FALSE(RZBase::convertToRZBase(node("hammer"))->isEnabled());
    driver->step(50);
    EXPECT_FLOAT_EQ(hand->getHandSprite()->getPositionX(), handAt.x - 300.f);
    EXPECT_FLOAT_EQ(node("hammer")->getPositionX(), handAt.x - 300.f);
    EXPECT_TRUE(node("hammer")->isVisible());
    EXPECT_TRUE(RZBase::convertToRZBase(node("hammer"))->isEnabled());
}

TEST_F(Hand, AFirstTouchSendsTheHandBackAndTheDragToolSitsUnderTheFinger) {
    bringHammer();
    // Grabbing off the centre makes the jump visible: the tool's centre has to travel by (30, -20)
    // to sit under the finger.
    const engine::Vec2 grab = onScreen("hammer") + engine::Vec2(30.f, -20.f);
    driver->touch(TouchCode::BEGAN, 0, grab);
    driver->step(1);
    EXPECT_EQ(touches, 1);
    EXPECT_TRUE(hand->isSnapping());
    EXPECT_EQ(hand->getState(), -1);
    EXPECT_TRUE(hand->isToolWorking("hammer"));
    driver->step(8);  // the 0.1 s jump under the finger
    EXPECT_FALSE(hand->isSnapping());
    EXPECT_NEAR(onScreen("hammer").x, grab.x, 0.5f);
    EXPECT_NEAR(onScreen("hammer").y, grab.y, 0.5f);

    // Once the jump is over the tool keeps up within a single frame. The last pass puts the finger
    // at (-200, 50) from the grab, which is where it is lifted below.
    for (int i = 1; i <= 5; ++i) {
        const engine::Vec2 finger = grab + engine::Vec2(-40.f * i, 10.f * i);
        driver->touch(TouchCode::MOVED, 0, finger);
        driver->step(1);
        EXPECT_NEAR(onScreen("hammer").x, finger.x, 0.5f) << i;
        EXPECT_NEAR(onScreen("hammer").y, finger.y, 0.5f) << i;
    }
    EXPECT_GE(moves, 5);
    driver->touch(TouchCode::ENDED, 0, grab + engine::Vec2(-200.f, 50.f));
    driver->step(40);
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(hand->isShow());
}

// With snapping off the tool keeps its offset from the finger and moves only by the finger's
// travel. The finger goes 100 left and the tool follows; at 200 left the callback answers false,
// so the tool stays at 100.
TEST_F(Hand, WithoutSnappingTheScreensAnswerMovesTheToolByTheDrag) {
    hand->noToolAdsorb();
    bringHammer();
    const engine::Vec2 start = onScreen("hammer");
    const engine::Vec2 grab = start + engine::Vec2(30.f, -20.f);
    driver->touch(TouchCode::BEGAN, 0, grab);
    driver->step(2);
    EXPECT_EQ(onScreen("hammer"), start) << "no jump under the finger";
    driver->touch(TouchCode::MOVED, 0, grab + engine::Vec2(-100.f, 0.f));
    driver->step(1);
    EXPECT_NEAR(onScreen("hammer").x, start.x - 100.f, 0.5f);
    moveAnswer = false;  // the screen holds the tool where it is
    driver->touch(TouchCode::MOVED, 0, grab + engine::Vec2(-200.f, 0.f));
    driver->step(1);
    EXPECT_NEAR(onScreen("hammer").x, start.x - 100.f, 0.5f);
    driver->touch(TouchCode::ENDED, 0, grab + engine::Vec2(-200.f, 0.f));
    driver->step(1);
}

TEST_F(Hand, ATappedToolGoesToItsPlaceByItself) {
    const engine::Vec2 place(400.f, 200.f);
    hand->showTool("glue", place, 0.f);
    driver->step(40);
    driver->tap(onScreen("glue"));
    driver->step(40);
    // The place is compared with the node's own position, so it is in the coordinates of the
    // node's parent and not of the screen.
    EXPECT_EQ(node("glue")->getPosition(), place);
    EXPECT_EQ(hand->getTool("glue")->controlType, Tool::kTapped);
    EXPECT_TRUE(hand->isToolWorking("glue"));
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(releases, 0) << "the screen's release callback is not called for the tap";

    driver->step(40);  // the hand is back
    // Completion is refused while the hand is out, hence the wait before it. It also turns kTapped
    // back into kTap, so the tool can be tapped on a later outing.
    hand->setToolOnComplete();
    EXPECT_EQ(hand->getTool("glue")->controlType, Tool::kTap);
    driver->step(40);
    EXPECT_EQ(current(), "");
}

TEST_F(Hand, HintsWaitFiveSecondsAndStopAtATouch) {
    bringHammer();
    engine::Node* hammer = node("hammer");
    const float scale = hammer->getScale();
    // The pulse hint: the tool keeps its size for five seconds, then grows and shrinks.
    auto pulsesWithin = [&](int frames) {
        // Looking for a pulse also moves time forward, and it returns at the first frame whose
        // scale is off by more than 0.01, so a true result may use fewer frames than asked.
        for (int i = 0; i < frames; ++i) {
            driver->step(1);
            if (std::abs(hammer->getScale() - scale) > 0.01f) return true;
        }
        return false;
    };
    // These 270 frames follow the 40 spent in bringHammer, 310 in all, which is over five seconds
    // since the call. No pulse yet means the wait begins later than the call; the next 60 frames
    // must show one.
    EXPECT_FALSE(pulsesWithin(60 * 4 + 30));
    EXPECT_TRUE(pulsesWithin(60));
    driver->touch(TouchCode::BEGAN, 0, onScreen("hammer"));
    driver->step(1);
    EXPECT_FALSE(Interaction::isTip(hammer)) << "a touch stops it at once";
    EXPECT_FLOAT_EQ(hammer->getScale(), scale);
    driver->touch(TouchCode::ENDED, 0, onScreen("hammer"));
    EXPECT_FALSE(pulsesWithin(60 * 4 + 30));
    EXPECT_TRUE(pulsesWithin(60)) << "a release starts it again";

    hand->noToolTip();
    EXPECT_FALSE(Interaction::isTip(hammer));
    driver->tap(onScreen("hammer"));
    // Seven seconds is well past the usual wait, so neither the time nor the release of the tap
    // brings the hint back once it is switched off.
    EXPECT_FALSE(pulsesWithin(60 * 7));
}

TEST_F(Hand, ASecondToolOfTheSameNameReplacesTheFirst) {
    Tool* first = hand->getTool("hammer");
    hand->addToolWithSpritePath("game/general/tools/drill.png", "hammer", engine::Vec2(0.f, 0.f), Tool::kDrag,
                                nullptr, nullptr, nullptr);
    // The old pointer is compared only as an address and is not dereferenced after the
    // replacement.
    EXPECT_NE(hand->getTool("hammer"), first);
    hand->showTool("hammer", 0.f);
    EXPECT_EQ(hand->getToolNode(), hand->getTool("hammer")->node);
    // Unknown names change nothing.
    hand->setControlType("saw", Tool::kTap);
    EXPECT_FALSE(hand->isToolWorking("saw"));
    EXPECT_EQ(hand->createFollowNode("saw", scene, 1), nullptr);
}

TEST_F(Hand, AFollowingCopyStandsInForTheToolAndFadesForIt) {
    engine::Node* copy = hand->createFollowNode("hammer", scene, 5);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), scene);
    // The copy belongs to the hammer from the start, but the hand reports one only for its current
    // tool.
    EXPECT_EQ(hand->getToolFollowNode(), nullptr) << "no current tool yet";
    bringHammer();
    EXPECT_EQ(hand->getToolFollowNode(), copy);
    driver->touch(TouchCode::BEGAN, 0, onScreen("hammer"));
    driver->step(1);
    // At the touch the two swap visibility. The hidden tool still takes the drag, and its position
    // is what the copy is measured against.
    EXPECT_FALSE(node("hammer")->isVisible());
    EXPECT_TRUE(copy->isVisible());
    driver->touch(TouchCode::MOVED, 0, onScreen("hammer") + engine::Vec2(-50.f, 0.f));
    driver->step(12);
    EXPECT_NEAR(testsupport::Driver::pointOf(copy).x, onScreen("hammer").x, 1.f) << "the copy follows";
    driver->touch(TouchCode::ENDED, 0, onScreen("hammer"));
    driver->step(40);
    hand->setToolOnComplete();
    driver->step(60);
    EXPECT_FALSE(copy->isVisible()) << "the copy fades out in the tool's place";
    EXPECT_EQ(copy->getOpacity(), 255);
    EXPECT_EQ(current(), "");
}

TEST_F(Hand, AToolGivenAwayLeavesTheHandForGood) {
    bringHammer();
    // Kept now because the name no longer finds the tool after the next call, while the node lives
    // on in the scene.
    engine::Node* hammer = node("hammer");
    hand->changeToolToNode(scene, 3, engine::Vec2(100.f, 120.f));
    EXPECT_EQ(hammer->getParent(), scene);
    EXPECT_EQ(hammer->getLocalZOrder(), 3);
    EXPECT_EQ(hammer->getPosition(), engine::Vec2(100.f, 120.f));
    EXPECT_EQ(hand->getTool("hammer"), nullptr);
    EXPECT_EQ(current(), "");
    driver->step(40);  // the hand still waits where it brought the tool; send it back
    hand->hide(nullptr);
    driver->step(40);
    driver->tap(testsupport::Driver::pointOf(hammer));
    EXPECT_EQ(touches, 0) << "the screen's callbacks went with the tool";
    hand->showTool("glue", 0.f);
    EXPECT_EQ(current(), "glue");
}

// One claimGoods call serves the whole list in the order the nodes were added, with a separate
// trip for each, and the callback reports every node as it is taken.
TEST_F(Hand, TheHandFetchesClaimNodesOneAtATime) {
    // Two things lying where the hand reaches when it is out.
    const engine::Vec2 reach =
        hand->convertToWorldSpace(hand->getHandSprite()->getPosition() + engine::Vec2(-300.f, 0.f));
    RZSprite* first = RZSprite::create("game/general/tools/saw.png", true);
    RZSprite* second = RZSprite::create("game/general/tools/brush.png", true);
    first->setPosition(reach + engine::Vec2(10.f, 0.f));
    second->setPosition(reach + engine::Vec2(-10.f, 5.f));
    scene->addChild(first);
    scene->addChild(second);
    first->retain();  // the hand drops what it takes away; the test still looks at it
    second->retain();
    hand->addClaimNode(first);
    // Adding the same node twice is ignored, so the list holds two nodes and the first is fetched
    // once.
    hand->addClaimNode(first);
    hand->addClaimNode(second);
    EXPECT_EQ(hand->getClaimNodes().size(), 2u);
    std::vector<engine::Node*> claimed;
    hand->setClaimNodeCallBack([&](engine::Node* n, void* data) {
        claimed.push_back(n);
        EXPECT_EQ(data, nullptr);
    });
    hand->claimGoods(true, 0.f);
    EXPECT_EQ(hand->getState(), 1);
    EXPECT_TRUE(hand->isShow());
    driver->step(100);  // out, the first taken, back
    EXPECT_EQ(first->getParent(), nullptr) << "taken away";
    EXPECT_EQ(claimed, std::vector<engine::Node*>{first});
    EXPECT_TRUE(hand->isShow()) << "out again for the next";
    driver->step(100);
    ASSERT_EQ(claimed.size(), 2u);
    EXPECT_EQ(claimed[0], first);
    EXPECT_EQ(claimed[1], second);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_FALSE(hand->isShow());
    // The state stays 1 after the last trip, so isShow is what tells that the fetching is over.
    EXPECT_EQ(hand->getState(), 1);
    first->release();
    second->release();
    EXPECT_TRUE(hand->getClaimNodes().empty());
}

#endif

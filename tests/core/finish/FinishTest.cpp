#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/common/UIScale.h"
#include "core/day/Game.h"
#include "core/day/GameManager.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/finish/Finish.h"
#include "core/scenes/Loading.h"
#include "core/sound/Common.h"
#include "engine/label/Label.h"
#include "engine/node/Scene.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "support/Gestures.h"
#include "support/Monkey.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "support/game/GameStage.h"

namespace {

using engine::Vec2;
using testsupport::stepUntil;

// A finish screen over a plain owner, for a game of today's list.
class FinishScreen : public ::testing::TestWithParam<testsupport::WindowShape> {
protected:
    testsupport::WindowShape window() const { return GetParam(); }
    void SetUp() override {
        stage = std::make_unique<testsupport::GameStage>(window());
        if (!stage->ready()) GTEST_SKIP() << "no headless GL";
        stage->usePack();
        // Nothing launches here, so the screens' scale follows the window now.
        Common::updateUIScale();
        scene = engine::Scene::create();
        stage->driver().run(scene);
        GameManager::getInstance()->initNewDay();
        owner = RZLayer::create();
        scene->addChild(owner);
    }
    void TearDown() override { stage.reset(); }

    Finish* open(GameNumber game) {
        Finish* finish = Finish::create(owner, game);
        if (finish) finish->show();
        return finish;
    }
    GameNumber todaysGame() const {
        return GameManager::getInstance()->getGameList().front()->getGameNumber();
    }
    ::testing::AssertionResult reachState(Finish* finish, int state, int limitMs = 16000) {
        return stepUntil(
            stage->driver(), [finish, state] { return finish->getState() == state; }, limitMs,
            [finish] { return "state " + std::to_string(finish->getState()); });
    }
    testsupport::Driver& driver() { return stage->driver(); }

    std::unique_ptr<testsupport::GameStage> stage;
    engine::Scene* scene = nullptr;
    RZLayer* owner = nullptr;
};

TEST(FinishAngles, TheTurnIsTakenAcrossTheSeamUnlessBothAreNearZero) {
    const struct {
        float current, last, diff;
    } cases[] = {{30, 30, 0},     {40, 30, 10},     {-10, 20, -30},  {170, -170, -20},
                 {-170, 170, 20}, {100, -60, -200}, {-100, 60, 200}, {80, -80, 160}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Finish::getDegreeDiffWithLastTouch(c.current, c.last), c.diff)
            << c.current << " " << c.last;
}

TEST_P(FinishScreen, TheTextAndVoiceFollowTheGame) {
    struct Case {
        GameNumber game;
        const char* picture;  // shown instead of the text
        const char* voice;
    };
    for (const Case& c : {Case{3, "text3", ""}, Case{6, "text6", "Pelko:end"}, Case{1, nullptr, "Boy:end"}}) {
        SCOPED_TRACE("game " + std::to_string(c.game));
        Finish* finish = open(c.game);
        ASSERT_NE(finish, nullptr);
        RZLayerJson* layout = finish->getLayout();
        ASSERT_NE(layout, nullptr);
        engine::Label* text = layout->getSubLabel("text");
        EXPECT_EQ(text->isVisible(), c.picture == nullptr);
        for (const char* picture : {"text3", "text6"}) {
            EXPECT_EQ(layout->getSubNode(picture)->isVisible(),
                      c.picture && std::string(c.picture) == picture);
        }
        if (!c.picture) {
            EXPECT_FALSE(text->getString().empty());
        }
        EXPECT_TRUE(layout->getSubNode("sign_00" + std::to_string(c.game))->isVisible());
        EXPECT_EQ(testsupport::opacityOf(text->getParent()), 0);
        ASSERT_TRUE(reachState(finish, 2));
        EXPECT_EQ(finish->getVoiceKey(), c.voice);
        finish->getDialog()->removeFromParent();
    }
}

TEST_P(FinishScreen, TapsCountOnlyInTheStatesThatTakeThem) {
    Finish* finish = open(todaysGame());
    ASSERT_NE(finish, nullptr);
    const Vec2 anywhere(driver().visibleWindow().getMinX() + 200.f,
                        driver().visibleWindow().getMaxY() - 68.f);
    driver().tap(anywhere);
    EXPECT_EQ(finish->getState(), 0);
    ASSERT_TRUE(reachState(finish, 1));
    driver().tap(anywhere);
    EXPECT_EQ(finish->getState(), 1);
    // A tap during the fades ends them at once and moves on to the bag 3 s later, not 7 s.
    ASSERT_TRUE(reachState(finish, 2));
    driver().step(30);
    driver().tap(anywhere);
    EXPECT_EQ(finish->getState(), 3);
    EXPECT_EQ(testsupport::opacityOf(finish->getLayout()->getSubNode("signLayer")), 255);
    int64_t toBag = 0;
    ASSERT_TRUE(stepUntil(
        driver(), [finish] { return finish->getLayout()->getSubSkeleton("bag")->getPosition().x < 700; },
        5000, {}, &toBag));
    EXPECT_GE(toBag, 3000);
    EXPECT_LT(toBag, 3000 + 1000);
    ASSERT_TRUE(reachState(finish, 4, 2000));
    driver().tap(anywhere);
    EXPECT_EQ(finish->getState(), 4);
    EXPECT_FALSE(Loading::s_isLoading);
}

TEST_P(FinishScreen, TheRopeOnlyPullsInStateFourAndKeepsItsSwing) {
    Finish* finish = open(todaysGame());
    ASSERT_NE(finish, nullptr);
    RZSprite* rope = finish->getRope();
    ASSERT_NE(rope, nullptr);
    ASSERT_TRUE(reachState(finish, 1));
    // Before state 4 the rope refuses the finger.
    const Vec2 top =
        rope->convertToWorldSpace(Vec2(rope->getContentSize().width * 0.5f, rope->getContentSize().height));
    driver().drag(top + Vec2(0, -10), top + Vec2(0, -180), 20);
    EXPECT_FLOAT_EQ(rope->getScaleY(), 1.f);
    EXPECT_FLOAT_EQ(rope->getRotation(), 0.f);

    ASSERT_TRUE(reachState(finish, 4));
    driver().step(5);
    // A finger swinging wide round the rope's top: the rope turns with it but never leaves its range.
    const Vec2 hang =
        rope->convertToWorldSpace(Vec2(rope->getContentSize().width * 0.5f, rope->getContentSize().height));
    std::vector<Vec2> swing = {hang + Vec2(0, -20)};
    for (int i = 0; i <= 40; ++i) {
        const float a = (20.f + 100.f * static_cast<float>(i % 21) / 20.f) * 3.14159265f / 180.f;
        swing.push_back(hang + Vec2(std::cos(a) * 120.f, -std::sin(a) * 120.f));
    }
    float lowest = 0.f, highest = 0.f;
    driver().flush();
    driver().touch(testsupport::Driver::TouchCode::BEGAN, 0, swing.front());
    driver().step(20);  // the first turn towards the finger
    for (size_t i = 1; i < swing.size(); ++i) {
        driver().touch(testsupport::Driver::TouchCode::MOVED, 0, swing[i]);
        driver().step(1);
        lowest = std::min(lowest, rope->getRotation());
        highest = std::max(highest, rope->getRotation());
    }
    driver().touch(testsupport::Driver::TouchCode::ENDED, 0, swing.back());
    driver().step(1);
    EXPECT_GE(lowest, Finish::kRopeMinRotation);
    EXPECT_LE(highest, Finish::kRopeMaxRotation);
    EXPECT_LT(lowest, -20.f) << "the rope did swing";
    EXPECT_GT(rope->getScaleY(), 1.f) << "pulling at a distance stretches it";
    EXPECT_LT(finish->getState(), 5);
}

TEST_P(FinishScreen, PullingTheRopeAllTheWayOpensTheBagAndLeavesForTheMap) {
    Finish* finish = open(todaysGame());
    ASSERT_NE(finish, nullptr);
    ASSERT_TRUE(reachState(finish, 4));
    RZSprite* rope = finish->getRope();
    const Vec2 hang =
        rope->convertToWorldSpace(Vec2(rope->getContentSize().width * 0.5f, rope->getContentSize().height));
    std::vector<Vec2> pull;
    // From the rope's middle straight down, past twice its length, as far as the window goes.
    for (int i = 0; i <= 60; ++i) {
        const Vec2 p = hang + Vec2(0.f, -45.f - 6.f * static_cast<float>(i));
        if (!driver().inWindow(p)) break;
        pull.push_back(p);
    }
    // A pull the window cuts short leaves the rope where it got to; the next pull goes on.
    for (int tries = 0; tries < 3 && rope->getScaleY() < Finish::kRopeFullScale; ++tries) {
        ASSERT_TRUE(testsupport::dragPath(driver(), pull, 2));
        driver().step(5);
    }
    EXPECT_FLOAT_EQ(rope->getScaleY(), Finish::kRopeFullScale);
    EXPECT_TRUE(testsupport::isPlaying(finish->getBag(), "aniOpening02") ||
                testsupport::isPlaying(finish->getBag(), "aniOpened"));
    ASSERT_TRUE(reachState(finish, 5, 4000));
    EXPECT_TRUE(testsupport::isShown(finish->getLayout()->getSubNode("iconMode")));
    // No map is registered in this test: the jump type tells that it left.
    EXPECT_TRUE(stepUntil(
        driver(), [] { return GameManager::getInstance()->getJumpType() == 5; }, 2500));
}

// What the screen shows and takes stays inside the window at every shape: the photo of the mended
// place, the thanks, and, once the bag is centred, the bag and its rope under a finger.
TEST_P(FinishScreen, ItsPicturesAndTheBagStayInsideTheWindow) {
    Finish* finish = open(todaysGame());
    ASSERT_NE(finish, nullptr);
    ASSERT_TRUE(reachState(finish, 4));
    const engine::Rect w = driver().visibleWindow();
    for (const char* name : {"photo", "signLayer", "textLayer"}) {
        const engine::Rect r = testsupport::worldRect(finish->getLayout()->getSubNode(name));
        EXPECT_TRUE(r.getMinX() >= w.getMinX() && r.getMaxX() <= w.getMaxX() && r.getMinY() >= w.getMinY() &&
                    r.getMaxY() <= w.getMaxY())
            << name << ": " << testsupport::describe(finish->getLayout()->getSubNode(name));
    }
    EXPECT_TRUE(driver().reaches(finish->getRope()));
    Vec2 sack;
    ASSERT_TRUE(testsupport::slotWorldCentre(finish->getBag(), "sack", sack));
    EXPECT_TRUE(driver().reaches(finish->getBag(), sack));
}

TEST_P(FinishScreen, MonkeyOnTheFinishScreen) {
    testsupport::RandomStandIn random(testsupport::monkeySeed(11));
    Finish* finish = open(todaysGame());
    ASSERT_NE(finish, nullptr);
    testsupport::MonkeyOptions options;
    options.seed = random.seed();
    options.actions = testsupport::monkeyTouches(150);
    options.frameStep = 4;
    // The pack has no sound files yet, and no screen is registered for the map here.
    options.allowed = {"sound file"};
    options.afterEach = [finish](int) {
        // Once the bag is open the rope spins away; until then it swings within its range.
        if (!finish->getRope()->isEnabled()) return;
        ASSERT_GE(finish->getRope()->getRotation(), Finish::kRopeMinRotation);
        ASSERT_LE(finish->getRope()->getRotation(), Finish::kRopeMaxRotation);
    };
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

}  // namespace

INSTANTIATE_AT_WINDOW_SHAPES(FinishScreen);

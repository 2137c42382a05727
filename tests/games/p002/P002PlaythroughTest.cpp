#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/day/GameManager.h"
#include "core/finish/Finish.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/math/Vec2.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p002/BoardSprite.h"
#include "games/p002/P002.h"
#include "support/Gestures.h"
#include "support/Monkey.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "support/game/GameStage.h"
#include "support/town/TownRoad.h"

namespace {

using testsupport::Driver;
using testsupport::isShown;
using testsupport::stepUntil;
using Code = testsupport::Driver::TouchCode;

std::string golden(const char* name) {
    return std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png";
}

using testsupport::finishIn;

bool enabled(engine::Node* node) {
    RZBase* base = RZBase::convertToRZBase(node);
    return base && base->isEnabled();
}

// The seesaw game played from the map as a child would: positions come from the screen, and the
// game is only ever touched.
// Every test runs at each window shape.
class P002Playthrough : public ::testing::TestWithParam<testsupport::WindowShape> {
protected:
    void SetUp() override {
        random = std::make_unique<testsupport::RandomStandIn>(2);
        stage = std::make_unique<testsupport::GameStage>(GetParam());
        if (!stage->ready()) GTEST_SKIP() << "no headless GL";
        road = std::make_unique<testsupport::TownRoad>(*stage);
    }
    void TearDown() override {
        road.reset();
        stage.reset();
        random.reset();
    }

    Driver& driver() { return stage->driver(); }
    P002* game() const { return dynamic_cast<P002*>(stage->screen()); }
    std::string where() const {
        P002* g = game();
        return g ? "phase " + std::to_string(g->getPhase()) : "not in the game";
    }
    ::testing::AssertionResult waitFor(const std::function<bool()>& done, int limitMs = 15000) {
        return stepUntil(driver(), done, limitMs, [this] { return where(); });
    }

    // Home page, map, and the bubble over the seesaw's customer, for a player whose seesaw is due
    // today.
    void openFromMap() {
        ASSERT_TRUE(road->openFromMap(2));
        ASSERT_NE(game(), nullptr);
    }

    // The helper beside the seesaw is tapped once it has popped up.
    void tapPark() {
        P002* g = game();
        ASSERT_TRUE(waitFor(
            [g] { return g->getPhase() == P002::kUnscrewing && g->getSceneLayout()->isClickAble(); }));
        engine::Node* helper = g->getSceneLayout()->getSubNode("TQSpine_1");
        ASSERT_NE(helper, nullptr);
        look("park_broken");
        ASSERT_TRUE(driver().tap(Driver::pointOf(helper) + engine::Vec2(0.f, 60.f)));
    }

    // The wrench, once it rests on the current screw, is turned round the screw's head:
    // anticlockwise lifts a screw out, clockwise drives it in.
    void turnScrew(bool anticlockwise) {
        P002* g = game();
        ASSERT_TRUE(waitFor([g] {
            return g->getWrench() && enabled(g->getWrench()) &&
                   g->getWrench()->getNumberOfRunningActions() == 0;
        }));
        const int index = g->getScrewIndex();
        if (index == 0) look(anticlockwise ? "clamp_out" : "clamp_in");
        RZSprite* screw = g->getScrews()[index];
        const int phase = g->getPhase();
        engine::Node* head = Driver::find(screw, "screw01_3");
        ASSERT_NE(head, nullptr);
        const engine::Vec2 centre = Driver::pointOf(head);
        const float radius = 90.f;
        float angle = -1.5707963f;
        driver().touch(Code::BEGAN, 0, Driver::pointOf(g->getWrench()));
        driver().step(1);
        const float stepAngle = (anticlockwise ? 1.f : -1.f) * 3.14159265f / 12.f;
        bool done = false;
        for (int i = 0; i < 24 * 8 && !done; ++i) {
            angle += stepAngle;
            driver().touch(Code::MOVED, 0, centre + engine::Vec2(std::cos(angle), std::sin(angle)) * radius);
            driver().step(1);
            done = g->getScrewIndex() != index || g->getPhase() != phase || !enabled(g->getWrench());
        }
        driver().touch(Code::ENDED, 0, centre + engine::Vec2(std::cos(angle), std::sin(angle)) * radius);
        driver().step(1);
        ASSERT_TRUE(done) << "screw " << index + 1 << " did not turn " << (anticlockwise ? "out" : "in");
    }

    void unscrewAll() {
        for (int screw = 1; screw <= 3; ++screw) {
            SCOPED_TRACE("screw " + std::to_string(screw));
            turnScrew(true);
            if (HasFatalFailure()) return;
        }
    }

    RZLayer* moveLayer() const { return game()->getBenchLayout()->getSubLayer("moveLayer"); }

    void waitForRowAtRest() {
        P002* g = game();
        ASSERT_TRUE(waitFor([g] { return g->getBenchLayout() != nullptr; }, 20000));
        RZLayer* layer = moveLayer();
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(waitFor(
            [g, layer] { return g->getPhase() == P002::kBoards && layer->isEnabled() && !g->isRowMoving(); },
            20000));
        driver().step(5);
    }

    // A sideways swipe on the workbench passes the centre to the neighbour.
    void swipe(float dx, bool waitForRest = true) {
        const engine::Vec2 from(681.5f, 300.f);
        ASSERT_TRUE(driver().drag(from, from + engine::Vec2(dx, 0.f), 10, 1));
        if (waitForRest) waitForRowAtRest();
    }

    int fittingPair() const {
        P002* g = game();
        const BoardType ok = g->getTopBoard()->getOkMatchType();
        for (int i = 0; i < 5; ++i)
            if (g->getCandidate(i) && g->getCandidate(i)->getType() == ok) return i;
        return -1;
    }

    // With `settleLast` false the last swipe's row is still settling when this returns.
    void bringToCentre(int target, bool settleLast = true) {
        for (int tries = 0; tries < 6 && game()->getRowIndex() != target; ++tries) {
            const int k = ((target - game()->getRowIndex()) % 5 + 5) % 5;
            const bool last = k == 1 || k == 4;
            swipe(k <= 2 ? -150.f : 150.f, settleLast || !last);
            if (HasFatalFailure()) return;
        }
        ASSERT_EQ(game()->getRowIndex(), target);
    }

    void stackBoards() {
        P002* g = game();
        for (int stage = 1; stage <= 3; ++stage) {
            SCOPED_TRACE("board stage " + std::to_string(stage));
            waitForRowAtRest();
            if (HasFatalFailure()) return;
            if (stage == 1) look("workbench_boards");
            const int fit = fittingPair();
            ASSERT_GE(fit, 0) << "one candidate fits the top board";
            if (stage == 1) {
                // A pair that does not fit stops short, shakes and comes back with its boards.
                const int wrong = (fit + 1) % 5;
                bringToCentre(wrong);
                if (HasFatalFailure()) return;
                BoardSprite* candidate = g->getCandidate(wrong);
                ASSERT_TRUE(driver().tap(engine::Vec2(681.5f, 300.f)));
                waitForRowAtRest();
                if (HasFatalFailure()) return;
                EXPECT_EQ(g->getMatchCount(), 0);
                EXPECT_EQ(g->getCandidate(wrong), candidate);
                EXPECT_EQ(g->getStackSize(), 1u);
            }
            // In the second stage the drop comes while the row still settles from the last swipe:
            // the touch stops the settle, and the swipe must still drop.
            bringToCentre(fit, stage != 2);
            if (HasFatalFailure()) return;
            if (stage == 2) {
                EXPECT_TRUE(g->isRowMoving()) << "the drop comes during the settle";
            }
            // A downward swipe drops the centred pair.
            const engine::Vec2 from(681.5f, 400.f);
            ASSERT_TRUE(driver().drag(from, from + engine::Vec2(0.f, -120.f), 8, 1));
            ASSERT_TRUE(waitFor([g, stage] { return g->getMatchCount() == stage; }, 8000));
            EXPECT_EQ(g->getStackSize(), static_cast<size_t>(1 + 2 * stage));
        }
        EXPECT_EQ(g->getTopBoard()->getType(), 0) << "the last stage's upper boards are plain";
    }

    // The hammer sweeps over the nail; a tap while it is right above the nail drives it.
    void nailAll() {
        P002* g = game();
        ASSERT_TRUE(waitFor([g] { return g->getPhase() == P002::kNailing; }, 20000));
        bool missed = false;
        for (int knock = 0; knock < 60 && g->getPhase() == P002::kNailing; ++knock) {
            ASSERT_TRUE(waitFor(
                [g] {
                    return g->getPhase() != P002::kNailing ||
                           (enabled(g->getBenchLayout()) && isShown(g->getHammer()) && g->getCurrentNail());
                },
                20000));
            if (g->getPhase() != P002::kNailing) break;
            engine::Node* nail = g->getCurrentNail();
            const size_t left = g->getNailsLeft();
            const int count = g->getKnockCount();
            if (!missed) {
                look("workbench_nails");
                // The board row has left: nothing of it shows at the window's edge.
                const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
                const engine::Size sz = engine::Director::getInstance()->getVisibleSize();
                const engine::Rect window(o.x, o.y, sz.width, sz.height);
                for (int p = 0; p < 5; ++p) {
                    engine::Node* pair = g->getPairNode(p);
                    if (!pair || !testsupport::isShown(pair)) continue;
                    for (engine::Node* board : pair->getChildren())
                        EXPECT_FALSE(testsupport::isShown(board) &&
                                     testsupport::worldRect(board).intersectsRect(window))
                            << "a board of the row shows during the nailing: "
                            << testsupport::describe(board);
                }
            }
            if (!missed) {
                // One knock far from the nail is not counted.
                ASSERT_TRUE(waitFor([g, nail] {
                    return std::fabs(Driver::pointOf(g->getHammer()).x - Driver::pointOf(nail).x) > 90.f;
                }));
                const engine::Director* d = engine::Director::getInstance();
                ASSERT_TRUE(driver().tap(
                    engine::Vec2(681.5f, d->getVisibleOrigin().y + d->getVisibleSize().height - 68.f)));
                driver().step(3);
                ASSERT_TRUE(waitFor([g] { return enabled(g->getBenchLayout()); }, 5000));
                EXPECT_EQ(g->getKnockCount(), count);
                EXPECT_EQ(g->getNailsLeft(), left);
                missed = true;
                continue;
            }
            ASSERT_TRUE(waitFor([g, nail] {
                return std::fabs(Driver::pointOf(g->getHammer()).x - Driver::pointOf(nail).x) < 10.f;
            }));
            const engine::Director* d = engine::Director::getInstance();
            ASSERT_TRUE(driver().tap(
                engine::Vec2(681.5f, d->getVisibleOrigin().y + d->getVisibleSize().height - 68.f)));
            driver().step(3);
            ASSERT_TRUE(waitFor(
                [g, count, left] { return g->getKnockCount() != count || g->getNailsLeft() != left; }, 3000));
        }
        EXPECT_EQ(g->getNailsLeft(), 0u);
    }

    void screwIn() {
        P002* g = game();
        ASSERT_TRUE(waitFor(
            [g] {
                return g->getPhase() == P002::kScrewingIn && g->getClampLayout() &&
                       g->getScrews().size() == 3;
            },
            20000));
        for (int screw = 1; screw <= 3; ++screw) {
            SCOPED_TRACE("screw in " + std::to_string(screw));
            turnScrew(false);
            if (HasFatalFailure()) return;
        }
    }

    void playAndFinish() {
        P002* g = game();
        RZSprite* next = g->getNextButton();
        ASSERT_TRUE(waitFor([next] { return isShown(next); }, 8000));
        // The mended seesaw plays when tapped.
        RZSkeletonAnimation* seesaw = g->getSceneLayout()->getSubSkeleton("seasaw");
        ASSERT_TRUE(driver().tap(Driver::pointOf(seesaw) + engine::Vec2(0.f, 120.f)));
        driver().step(3);
        EXPECT_TRUE(testsupport::isPlaying(seesaw, "aniIdlehao"));
        driver().step(30);
        look("seesaw_mended");
        ASSERT_TRUE(driver().tap(next));
        ASSERT_TRUE(waitFor([g] { return g->isGameFinished(); }, 3000));
        Finish* finish = finishIn(g->getChildByName("finishDialog"));
        ASSERT_NE(finish, nullptr);
        ASSERT_TRUE(road->collectAndReturn());
        EXPECT_EQ(GameManager::getInstance()->getJumpType(), 5);
    }

    // The whole game's run also compares each stage's start and the mended seesaw with goldens.
    bool checkLooks = false;
    void look(const char* name) {
        if (checkLooks) {
            EXPECT_TRUE(driver().matchesGolden(golden(name), 12)) << name;
        }
    }
    std::unique_ptr<testsupport::RandomStandIn> random;
    std::unique_ptr<testsupport::GameStage> stage;
    std::unique_ptr<testsupport::TownRoad> road;
};

// At every window shape (a 4:3 window cuts the design's sides, a long phone its top and bottom)
// every drop and turn must still meet its target; the looks are compared at the design size.
TEST_P(P002Playthrough, FromTheMapThroughEveryPhaseToTheFinishAndBack) {
    checkLooks = std::string(GetParam().name) == testsupport::windowShapes().front().name;
    openFromMap();
    ASSERT_FALSE(HasFatalFailure());
    const auto before = stage->storeContents();
    tapPark();
    ASSERT_FALSE(HasFatalFailure());
    unscrewAll();
    ASSERT_FALSE(HasFatalFailure());
    stackBoards();
    ASSERT_FALSE(HasFatalFailure());
    nailAll();
    ASSERT_FALSE(HasFatalFailure());
    screwIn();
    ASSERT_FALSE(HasFatalFailure());
    playAndFinish();
    ASSERT_FALSE(HasFatalFailure());
    const std::string changes = stage->storeChanges(before);
    EXPECT_NE(changes.find("smiley_count: - -> 1"), std::string::npos) << changes;
    EXPECT_NE(changes.find("paster_list: 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 -> "),
              std::string::npos)
        << changes;
    EXPECT_EQ(GameManager::getInstance()->getGameByGameNunber(2), nullptr)
        << "the repaired game leaves today's list";
    auto* map = dynamic_cast<P000*>(stage->screen());
    ASSERT_NE(map, nullptr);
    const std::vector<GameNumber> offered = map->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 2), 0);
}

TEST_P(P002Playthrough, TheBackButtonMidGameReturnsToTheMapWithNothingGiven) {
    openFromMap();
    ASSERT_FALSE(HasFatalFailure());
    tapPark();
    ASSERT_FALSE(HasFatalFailure());
    turnScrew(true);
    ASSERT_FALSE(HasFatalFailure());
    const auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(game()->getBackButton()));
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 4);
    ASSERT_TRUE(stage->waitForScreen(0));
    EXPECT_EQ(stage->storeChanges(before), "back_game_id: - -> 2\n");
    EXPECT_NE(GameManager::getInstance()->getGameByGameNunber(2), nullptr);
}

// A child may let go of the wrench halfway round a screw. It stays where it was let go, its handle
// standing up over the clamp (a long phone's window cuts its end), still answers a finger put on it,
// and turning on from there lifts the screw out; nothing springs back in the meantime.
TEST_P(P002Playthrough, AWrenchLetGoHalfwayRoundIsTakenUpAgainWhereItStands) {
    openFromMap();
    ASSERT_FALSE(HasFatalFailure());
    tapPark();
    ASSERT_FALSE(HasFatalFailure());
    P002* g = game();
    ASSERT_TRUE(waitFor([g] {
        return g->getWrench() && enabled(g->getWrench()) && g->getWrench()->getNumberOfRunningActions() == 0;
    }));
    RZSprite* wrench = g->getWrench();
    engine::Node* head = Driver::find(g->getScrews()[0], "screw01_3");
    ASSERT_NE(head, nullptr);
    const engine::Vec2 centre = Driver::pointOf(head);
    const float radius = 90.f;
    const float step = 3.14159265f / 12.f;
    // Anticlockwise from below the head, 13 steps of 15 degrees, and the finger comes up.
    float angle = -1.5707963f;
    ASSERT_TRUE(driver().aim(wrench, Driver::pointOf(wrench), "take the wrench"));
    driver().touch(Code::BEGAN, 0, Driver::pointOf(wrench));
    driver().step(1);
    ASSERT_TRUE(driver().landed("take the wrench"));
    for (int i = 0; i < 13; ++i) {
        angle += step;
        driver().touch(Code::MOVED, 0, centre + engine::Vec2(std::cos(angle), std::sin(angle)) * radius);
        driver().step(1);
    }
    driver().touch(Code::ENDED, 0, centre + engine::Vec2(std::cos(angle), std::sin(angle)) * radius);
    driver().step(1);
    ASSERT_EQ(g->getScrewIndex(), 0) << "half a turn does not lift a screw out";
    const float turned = g->getTurnTotal();
    EXPECT_GT(turned, 150.f);
    testsupport::stepMs(driver(), 3000);
    EXPECT_EQ(g->getTurnTotal(), turned);
    const engine::Vec2 held = Driver::pointOf(wrench);
    EXPECT_GT(held.y, centre.y) << "the handle stands up over the clamp";
    EXPECT_TRUE(driver().inWindow(held));

    // Taken up again at its middle, the wrench turns on from where it stands.
    const uint64_t takenBefore = RZBase::takenTouchCount();
    ASSERT_TRUE(driver().aim(wrench, held, "take the wrench again"));
    driver().touch(Code::BEGAN, 0, held);
    driver().step(1);
    ASSERT_TRUE(driver().landed("take the wrench again"));
    EXPECT_NE(RZBase::takenTouchCount(), takenBefore) << "the wrench answers where it was let go";
    angle = std::atan2(held.y - centre.y, held.x - centre.x);
    bool lifted = false;
    for (int i = 0; i < 24 * 8 && !lifted; ++i) {
        angle += step;
        driver().touch(Code::MOVED, 0, centre + engine::Vec2(std::cos(angle), std::sin(angle)) * radius);
        driver().step(1);
        lifted = g->getScrewIndex() != 0;
    }
    driver().touch(Code::ENDED, 0, centre + engine::Vec2(std::cos(angle), std::sin(angle)) * radius);
    driver().step(1);
    EXPECT_TRUE(lifted) << "the first screw comes out when the turn goes on";
}

// Random touches over the park and the clamp, then over the workbench: no crash and no error line.
TEST_P(P002Playthrough, MonkeyOverTheParkTheClampAndTheWorkbench) {
    openFromMap();
    ASSERT_FALSE(HasFatalFailure());
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(2);
    options.actions = testsupport::monkeyTouches(120) / 2;
    options.backShare = 0.f;
    // The back button (top left) and the next button (top right) stay out of reach: leaving the
    // game is their own tests'. Bands at the sides keep them out, not one across the top: a wrench
    // let go halfway round a screw stands up into the top of the window, and a monkey kept from
    // there saw the wrench, the one thing answering, as a soft lock.
    const engine::Vec2 o = engine::Director::getInstance()->getVisibleOrigin();
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    options.area = engine::Rect(o.x + 150.f, o.y, size.width - 270.f, size.height);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
    testsupport::stepMs(driver(), 6000);
    if (!game() || game()->getPhase() != P002::kUnscrewing || game()->getScrewIndex() != 0) return;
    if (game()->getSceneLayout()->isClickAble()) tapPark();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([this] { return game()->getWrench() && enabled(game()->getWrench()); }));
    unscrewAll();
    ASSERT_FALSE(HasFatalFailure());
    waitForRowAtRest();
    ASSERT_FALSE(HasFatalFailure());
    options.seed += 1;
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

INSTANTIATE_AT_WINDOW_SHAPES(P002Playthrough);

}  // namespace

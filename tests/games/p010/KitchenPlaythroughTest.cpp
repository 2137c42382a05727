#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "KitchenFixture.h"
#include "core/day/Building.h"
#include "core/day/EEvent.h"
#include "core/day/GameManager.h"
#include "core/scenes/Loading.h"
#include "engine/director/GLView.h"
#include "town/map/P000.h"

namespace {

using testsupport::isPlaying;

// The whole repair by a player's touches, at each window shape (a 4:3 window loses the design's
// sides, a 19.5:9 one its top and bottom).
class KitchenPlaythrough : public KitchenFixture,
                           public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape shape() const override { return GetParam(); }
    P000* map() const { return dynamic_cast<P000*>(stage->screen()); }
    // The looks of each stage's start and of the mended things, kept at the design size only.
    void snap(const char* name) {
        if (!atDesignShape()) return;
        testsupport::stepMs(driver(), 300);
        EXPECT_TRUE(driver().matchesGolden(std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png", 2))
            << name;
    }
    void playPipes();
    void playIcebox();
};

void KitchenPlaythrough::playPipes() {
    P010* kitchenGame = game();
    ASSERT_NO_FATAL_FAILURE(openCloseUp("bubble02", P010::kPipes));
    EXPECT_FALSE(kitchenGame->getSceneLayout()->isVisible());
    EXPECT_FALSE(kitchenGame->isPipesDone());
    testsupport::stepMs(driver(), 700);
    EXPECT_FALSE(enabled(pipes("valve")));
    snap("p010_pipes");

    // The valve does nothing before the pipes join.
    turnValve(90.f);
    EXPECT_FLOAT_EQ(pipes("valve")->getRotation(), 0.f);

    // The pipes: pieces turned until the water can run from the inlet to the outlet.
    EXPECT_GT(joinPipes(), 0);
    ASSERT_TRUE(until([kitchenGame] { return kitchenGame->isPipesDone(); }, 2000));
    ASSERT_TRUE(until([this] { return enabled(pipes("valve")); }, 2000));
    // The valve turns to 200 degrees at a third of the finger's turn.
    turnValve(720.f);
    EXPECT_FLOAT_EQ(pipes("valve")->getRotation(), 200.f);
    EXPECT_FALSE(enabled(pipes("valve")));
    for (ConduitPath* cell : kitchenGame->getReachedList())
        if (cell->getWater()) {
            ASSERT_TRUE(until([cell] { return cell->getWater()->isVisible(); }, 15000));
        }
    ASSERT_NO_FATAL_FAILURE(highFive());
    ASSERT_NO_FATAL_FAILURE(backInKitchen());
    ASSERT_TRUE(until([this] { return isPlaying(kitchen("sink"), "aniGood"); }, 5000));
    EXPECT_FALSE(kitchen("bubble02")->isVisible());
    snap("p010_sink_mended");
}

void KitchenPlaythrough::playIcebox() {
    P010* kitchenGame = game();
    // The ice box, step by step.
    ASSERT_NO_FATAL_FAILURE(openCloseUp("bubble01", P010::kIcebox));
    ASSERT_TRUE(waitForStep(1));
    snap("p010_icebox_ice");
    ASSERT_NO_FATAL_FAILURE(hammerIce());
    EXPECT_EQ(kitchenGame->getHitCount(), 6);
    EXPECT_FALSE(icebox("ice_03")->isVisible());
    ASSERT_TRUE(waitForStep(2, 12000));
    snap("p010_icebox_food");
    ASSERT_NO_FATAL_FAILURE(gatherFoods());
    EXPECT_TRUE(kitchenGame->getFloorFoods().empty());
    EXPECT_EQ(kitchenGame->getBasketFoods().size(), 9u);
    ASSERT_TRUE(waitForStep(3, 8000));
    snap("p010_icebox_frost");
    ASSERT_NO_FATAL_FAILURE(dryFrost());
    ASSERT_TRUE(waitForStep(4, 8000));
    snap("p010_icebox_drops");
    ASSERT_NO_FATAL_FAILURE(wipeDrops());
    ASSERT_TRUE(waitForStep(5, 8000));
    snap("p010_icebox_shelf");
    ASSERT_NO_FATAL_FAILURE(fillShelf(10));
    RZSprite* next = kitchenGame->getNextButton();
    ASSERT_TRUE(until([next] { return testsupport::isShown(next) && enabled(next); }, 4000));
    ASSERT_TRUE(driver().tap(next));
    ASSERT_TRUE(until([kitchenGame] { return kitchenGame->isIceboxDone(); }, 4000));
    ASSERT_NO_FATAL_FAILURE(highFive());
    ASSERT_NO_FATAL_FAILURE(backInKitchen());
    ASSERT_TRUE(until([this] { return isPlaying(kitchen("fridge"), "aniGood"); }, 5000));
    EXPECT_FALSE(kitchen("food")->isVisible());
    snap("p010_fridge_mended");
}

TEST_P(KitchenPlaythrough, FromTheMapToTheFinishAndBack) {
    testsupport::RandomStandIn random(10);
    ASSERT_NO_FATAL_FAILURE(openKitchen());
    P010* kitchenGame = game();

    // The opening: the bubbles come up and the sink and the ice box can be tapped.
    ASSERT_TRUE(
        until([this] { return enabled(kitchen("bubble02")) && kitchen("bubble02")->isVisible(); }, 12000));
    snap("p010_kitchen");
    // The design run mends the sink first, the other shapes the ice box: either order ends the same.
    if (atDesignShape()) {
        ASSERT_NO_FATAL_FAILURE(playPipes());
        ASSERT_NO_FATAL_FAILURE(playIcebox());
    } else {
        ASSERT_NO_FATAL_FAILURE(playIcebox());
        ASSERT_NO_FATAL_FAILURE(playPipes());
    }

    // The ending: the neighbour walks in and thanks, and the finish screen records the repair.
    const auto before = stage->storeContents();
    ASSERT_TRUE(until([kitchenGame] { return kitchenGame->isGameFinished(); }, 12000));
    EXPECT_TRUE(kitchen("zombie1")->isVisible());
    EXPECT_FALSE(kitchen("zombie2")->isVisible());
    const std::string changes = stage->storeChanges(before);
    EXPECT_NE(changes.find("paster_list: 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 -> "),
              std::string::npos)
        << changes;
    EXPECT_NE(changes.find("smiley_count: - -> 1\n"), std::string::npos) << changes;
    EXPECT_NE(changes.find("smiley_count_curr: - -> 1\n"), std::string::npos) << changes;
    GameManager* manager = GameManager::getInstance();
    for (EEvent* event : manager->getEventList())
        if (event->getGameId() == 10) {
            EXPECT_TRUE(event->isComplete());
        }
    bool building = false;
    for (Building* b : manager->getBuildingList())
        if (b->getGameId() == 10) {
            building = true;
            EXPECT_TRUE(b->isRepaired());
        }
    EXPECT_TRUE(building);
    ASSERT_TRUE(road->collectAndReturn());
    EXPECT_EQ(manager->getJumpType(), 5);
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 10), 0) << "the kitchen is mended";
}

TEST_P(KitchenPlaythrough, TheBackButtonMidGameLeavesWithNothing) {
    testsupport::RandomStandIn random(11);
    ASSERT_NO_FATAL_FAILURE(openKitchen());
    ASSERT_NO_FATAL_FAILURE(openCloseUp("bubble02", P010::kPipes));
    const auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(game()->getBackButton()));
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 4);
    ASSERT_TRUE(stage->waitForScreen(0));
    EXPECT_EQ(stage->storeChanges(before), "back_game_id: - -> 10\n");
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 10), 1) << "the kitchen is still broken";
}

INSTANTIATE_AT_WINDOW_SHAPES(KitchenPlaythrough);

}  // namespace

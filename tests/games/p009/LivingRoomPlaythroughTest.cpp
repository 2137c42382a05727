/*
 * Plays the living room from the town map at each window shape: once through floor and bowl to the
 * finish, and once out by the back button in mid-game. The fixture's helpers do the touching and
 * wait for their own steps, while the tests look between them at nodes, steps and pictures. What a
 * visit leaves behind is read as the difference between two states of the store, then from the
 * games the map offers.
 */
#include <gtest/gtest.h>

#include <string>

#include "LivingRoomFixture.h"
#include "engine/base/Log.h"
#include "engine/director/GLView.h"

namespace {

class LivingRoomPlaythrough : public LivingRoomFixture,
                              public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape shape() const override { return GetParam(); }
    // The looks of each stage's start and of the mended floor and bowl, kept at the design size only.
    void snap(const char* name) {
        // At other shapes this returns before stepping, so the 300 ms pass at the design shape
        // only and the play around it must not depend on them.
        if (!atDesignShape()) return;
        testsupport::stepMs(driver(), 300);
        EXPECT_TRUE(driver().matchesGolden(std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png", 2))
            << name;
    }
};

// The floor from the map's bubble to the mended room, then the bowl to the finish screen and back.
TEST_P(LivingRoomPlaythrough, FromTheMapToTheFinishAndBack) {
    testsupport::RandomStandIn random(9);
    ASSERT_NO_FATAL_FAILURE(openLivingRoom());
    P009* g = game();

    // tapFloorTask waits for the same state, but the picture has to be taken before its tap opens
    // the floor.
    ASSERT_TRUE(
        waitUntil([this] { return enabled(room("broken")) && room("bubble02")->isVisible(); }, 10000));
    snap("p009_room");
    ASSERT_NO_FATAL_FAILURE(tapFloorTask());
    EXPECT_TRUE(g->getFloor()->isVisible());
    snap("p009_floor_drill");
    ASSERT_NO_FATAL_FAILURE(drill());
    EXPECT_EQ(g->getCracksLeft(), 0u);
    ASSERT_TRUE(waitForStep(P009::kCementing, 6000));
    snap("p009_floor_cement");
    ASSERT_NO_FATAL_FAILURE(cement());
    EXPECT_TRUE(floor("hole_cement")->isVisible());
    // cement() only makes sure that its step has been left; the boards' picture needs the next
    // step to have begun.
    ASSERT_TRUE(waitForStep(P009::kBoarding, 8000));
    snap("p009_floor_boards");
    ASSERT_NO_FATAL_FAILURE(lay());
    ASSERT_TRUE(waitForStep(P009::kMopping, 12000));
    snap("p009_floor_mop");
    ASSERT_NO_FATAL_FAILURE(mop());
    ASSERT_NO_FATAL_FAILURE(highFive());
    // mop() ends at kFloorDone. The room counts the floor as mended only after the high five, so
    // the checks on the room wait for this later step.
    ASSERT_TRUE(waitForStep(P009::kFloorMended, 10000));
    EXPECT_TRUE(room("good")->isVisible());
    EXPECT_FALSE(room("broken")->isVisible());
    EXPECT_TRUE(g->getRoom()->isVisible());
    EXPECT_FALSE(enabled(room("broken"))) << "only the bowl answers now";
    EXPECT_FALSE(g->isGameFinished()) << "the bowl is still broken";
    snap("p009_floor_mended");
    // From the floor's end on, the room draws its small bowl every frame from the fish layer that
    // moved into it: nothing it looks up may be missing.
    EXPECT_EQ(engine::LogSink::countContaining("has no node"), 0u);

    ASSERT_NO_FATAL_FAILURE(tapBowlTask());
    snap("p009_bowl_glass");
    ASSERT_NO_FATAL_FAILURE(frontPieces());
    ASSERT_TRUE(waitForStep(P009::kGluing, 8000));
    snap("p009_bowl_glue");
    ASSERT_NO_FATAL_FAILURE(glue());
    ASSERT_TRUE(waitForStep(P009::kBrushing, 10000));
    snap("p009_bowl_brush");
    ASSERT_NO_FATAL_FAILURE(brush());
    ASSERT_TRUE(waitForStep(P009::kFilling, 8000));
    snap("p009_bowl_water");
    ASSERT_NO_FATAL_FAILURE(fill());
    ASSERT_TRUE(waitForStep(P009::kDecorating, 10000));
    snap("p009_bowl_decorations");
    ASSERT_NO_FATAL_FAILURE(decorate());
    ASSERT_TRUE(waitForStep(P009::kFishing, 6000));
    snap("p009_bowl_fish");
    ASSERT_NO_FATAL_FAILURE(addFish());
    ASSERT_TRUE(waitForStep(P009::kFeeding, 8000));
    snap("p009_bowl_food");
    ASSERT_NO_FATAL_FAILURE(feed());
    snap("p009_bowl_mended");
    ASSERT_NO_FATAL_FAILURE(highFive());

    // Taken after the last high five and before the finish, so the difference holds just what
    // finishing the game writes.
    const auto before = stage->storeContents();
    ASSERT_TRUE(waitUntil([g] { return g->isGameFinished(); }, 20000));
    const std::string changes = stage->storeChanges(before);
    // The text stops at the arrow: the sticker list must change from all zeros, but which entry
    // changes is left open.
    EXPECT_NE(changes.find("paster_list: 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 -> "),
              std::string::npos)
        << changes;
    EXPECT_NE(changes.find("smiley_count: - -> 1\n"), std::string::npos) << changes;
    EXPECT_NE(changes.find("smiley_count_curr: - -> 1\n"), std::string::npos) << changes;
    GameManager* manager = GameManager::getInstance();
    for (EEvent* event : manager->getEventList())
        if (event->getGameId() == 9) {
            EXPECT_TRUE(event->isComplete());
        }
    // Without this flag, a list with no building for game 9 would pass the loop unchecked.
    bool building = false;
    for (Building* b : manager->getBuildingList())
        if (b->getGameId() == 9) {
            building = true;
            EXPECT_TRUE(b->isRepaired());
        }
    EXPECT_TRUE(building);
    // The map has to be on screen again before map() is used below, since it casts the current
    // screen and gives null on any other. The living room pointer g is not used after this.
    ASSERT_TRUE(road->collectAndReturn());
    EXPECT_EQ(manager->getJumpType(), 5);
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 9), 0) << "the living room is mended";
}

TEST_P(LivingRoomPlaythrough, TheBackButtonMidGameLeavesWithNothing) {
    testsupport::RandomStandIn random(29);
    ASSERT_NO_FATAL_FAILURE(openLivingRoom());
    ASSERT_NO_FATAL_FAILURE(tapFloorTask());
    const auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(game()->getBackButton()));
    // Leaving by the back button gives 4, where the finished game gives 5. It is read straight
    // after the tap, before the map is awaited.
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 4);
    ASSERT_TRUE(stage->waitForScreen(0));
    // Compared as a whole, unlike after the finish: the game to go back to is the one thing
    // stored, with no sticker and no smiley.
    EXPECT_EQ(stage->storeChanges(before), "back_game_id: - -> 9\n");
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 9), 1) << "the living room is still broken";
}

INSTANTIATE_AT_WINDOW_SHAPES(LivingRoomPlaythrough);

}  // namespace

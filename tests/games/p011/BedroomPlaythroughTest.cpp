/*
 * Plays the bedroom from the town map to the end and checks what the repair leaves behind: the
 * look of the room, the stored values, the event and building lists, and the games the map offers
 * next. A second test leaves by the back button halfway and expects none of the rewards. Both take
 * a snapshot of the store just before the moment they examine, so the comparison holds only what
 * that moment wrote.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BedroomFixture.h"
#include "core/characters/Model.h"
#include "core/day/Building.h"
#include "core/day/EEvent.h"
#include "core/day/GameManager.h"
#include "core/finish/Finish.h"
#include "core/scenes/Loading.h"
#include "engine/director/GLView.h"
#include "framework/skeleton/RZSkeletonAnimation.h"

namespace {

using testsupport::stepUntil;

// Looks at direct children only. A null dialog gives null as well, so the caller's one null check
// covers both a dialog that never came up and one without a Finish in it.
Finish* finishIn(engine::Node* dialog) {
    if (!dialog) return nullptr;
    for (engine::Node* child : dialog->getChildren())
        if (auto* finish = dynamic_cast<Finish*>(child)) return finish;
    return nullptr;
}

// The whole repair by a player's touches, at each window shape (a 4:3 window loses the design's
// sides, a 19.5:9 one its top and bottom).
class BedroomPlaythrough : public BedroomFixture,
                           public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape shape() const override { return GetParam(); }
};

TEST_P(BedroomPlaythrough, FromTheMapToTheFinishAndBack) {
    testsupport::RandomStandIn random(11);
    ASSERT_NO_FATAL_FAILURE(openBedroom());
    GameManager* manager = GameManager::getInstance();
    P011* bedroom = game();

    // The opening: the clothes into the basket, then the two bubbles.
    ASSERT_NO_FATAL_FAILURE(fillBasket());
    // The basket's picture can keep its own visible flag while the layer around it is hidden, so
    // the parent is asked.
    EXPECT_FALSE(roomIn("basket", "front")->getParent()->isVisible());
    EXPECT_TRUE(room("bubble01")->isVisible());
    EXPECT_TRUE(room("bubble02")->isVisible());

    // The wall first: tear, scrape, fill, brush.
    ASSERT_NO_FATAL_FAILURE(openWall());
    ASSERT_NO_FATAL_FAILURE(tearPieces());
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(wallIn("paper_broken", "broken_" + two(i))->isVisible());
    ASSERT_NO_FATAL_FAILURE(scrapeScraps());
    EXPECT_EQ(bedroom->getScrapCount(), 0u);
    ASSERT_NO_FATAL_FAILURE(fillHole());
    EXPECT_TRUE(wall("hole_cement")->isVisible());
    ASSERT_NO_FATAL_FAILURE(brushLatex());
    ASSERT_TRUE(waitForStep(P011::kStyleBoard, 2000));

    // Three strips of new paper: red, blue, red.
    const std::vector<int> styles{1, 2, 1};
    for (int strip = 0; strip < 3; ++strip) {
        SCOPED_TRACE("strip " + std::to_string(strip));
        ASSERT_NO_FATAL_FAILURE(paperStrip(strip, styles[static_cast<size_t>(strip)]));
        EXPECT_TRUE(bedroom->getStripB()[static_cast<size_t>(strip)]->isVisible());
    }
    ASSERT_TRUE(waitForStep(P011::kWallDone, 3000));
    EXPECT_EQ(bedroom->getChosenStyles(), styles);

    // The wall's high five, and the room shows the new paper.
    ASSERT_NO_FATAL_FAILURE(highFive());
    ASSERT_TRUE(waitFor([this] { return game()->isWallDone(); }, 10000));
    // The names join a paper and a strip counted from 1. With the styles 1, 2, 1 the room has to
    // show paper 03 on strips 1 and 3 and paper 04 on strip 2, while another paper on strip 2
    // stays hidden.
    EXPECT_TRUE(roomIn("wallpaper", "03_01")->isVisible());
    EXPECT_TRUE(roomIn("wallpaper", "04_02")->isVisible());
    EXPECT_TRUE(roomIn("wallpaper", "03_03")->isVisible());
    EXPECT_FALSE(roomIn("wallpaper", "01_02")->isVisible());

    // The cupboard: paint, then three batches of clothes.
    ASSERT_NO_FATAL_FAILURE(openCupboard());
    ASSERT_NO_FATAL_FAILURE(paintDrawers("brush_03"));
    // Drawers are counted from 0, so the first and the last are measured; a hundred pixels show
    // that paint arrived without asking for full cover.
    EXPECT_GE(bedroom->paintedPixels(0), 100);
    EXPECT_GE(bedroom->paintedPixels(2), 100) << "the three drawers take the same paint";
    RZSprite* next = bedroom->getNextButton();
    ASSERT_TRUE(waitFor([next] { return testsupport::isShown(next) && enabled(next); }, 4000));
    ASSERT_TRUE(driver().tap(next));
    ASSERT_TRUE(waitForStep(P011::kHangers, 2000));
    for (int batch = 0; batch < 3; ++batch) {
        SCOPED_TRACE("batch " + std::to_string(batch));
        ASSERT_NO_FATAL_FAILURE(foldBatch(batch));
    }
    EXPECT_EQ(bedroom->getFoldedCount(), 9);

    // The cupboard's high five; the hero walks in and the finish screen records the repair.
    ASSERT_NO_FATAL_FAILURE(highFive());
    // Taken before the wait for the finish, because the finish writes to the store. A later
    // snapshot would already hold the sticker and the smileys, and the comparison would come out
    // empty.
    const auto before = stage->storeContents();
    ASSERT_TRUE(waitFor([bedroom] { return bedroom->isGameFinished(); }, 15000));
    EXPECT_EQ(bedroom->getStep(), P011::kBothDone);
    EXPECT_TRUE(bedroom->isCupboardDone());
    EXPECT_TRUE(roomIn("drawer", "drawer_01")->isVisible());
    EXPECT_FALSE(roomIn("drawer", "fade_01")->isVisible());
    Finish* finish = finishIn(bedroom->getChildByName("finishDialog"));
    ASSERT_NE(finish, nullptr);
    // The sticker is read from the finish screen instead of being fixed here, and the expected
    // text is built from it. Sticker 2, for example, gives "0,0,1,0" and so on up to thirty
    // entries, against thirty zeros before.
    std::vector<int> stickers(30, 0);
    stickers[static_cast<size_t>(finish->getSticker())] = 1;
    std::string list, none;
    for (int v : stickers) {
        list += (list.empty() ? "" : ",") + std::to_string(v);
        none += none.empty() ? "0" : ",0";
    }
    // The player on the road starts with an empty sticker list.
    EXPECT_EQ(stage->storeChanges(before), "paster_list: " + none + " -> " + list +
                                               "\n"
                                               "smiley_count: - -> 1\n"
                                               "smiley_count_curr: - -> 1\n");
    // An event of game 11 need not be in the list, but one that is has to be complete. The
    // building below must both exist and be repaired, which is why it has a flag of its own.
    for (EEvent* event : manager->getEventList()) {
        if (event->getGameId() == 11) {
            EXPECT_TRUE(event->isComplete());
        }
    }
    bool building = false;
    for (Building* b : manager->getBuildingList())
        if (b->getGameId() == 11) {
            building = true;
            EXPECT_TRUE(b->isRepaired());
        }
    EXPECT_TRUE(building);

    ASSERT_TRUE(road->collectAndReturn());
    // The way back through the finish screen gives 5, the back button in the next test 4.
    EXPECT_EQ(manager->getJumpType(), 5);
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 11), 0) << "the bedroom is mended";
}

TEST_P(BedroomPlaythrough, TheBackButtonMidGameLeavesWithNothing) {
    testsupport::RandomStandIn random(12);
    ASSERT_NO_FATAL_FAILURE(openBedroom());
    ASSERT_NO_FATAL_FAILURE(fillBasket());
    ASSERT_NO_FATAL_FAILURE(openWall());
    ASSERT_NO_FATAL_FAILURE(tearPieces());
    // Taken after the tearing and right before the tap, so back_game_id has to be the only
    // difference: a sticker or smiley entry would make the text longer and fail the comparison.
    const auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(game()->getBackButton()));
    // Read straight after the tap, before the wait for the map, so the jump type has to be set by
    // leaving the game and not by the map's arrival.
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 4);
    ASSERT_TRUE(stage->waitForScreen(0));
    EXPECT_EQ(stage->storeChanges(before), "back_game_id: - -> 11\n");
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 11), 1) << "the bedroom is still broken";
}

INSTANTIATE_AT_WINDOW_SHAPES(BedroomPlaythrough);

}  // namespace

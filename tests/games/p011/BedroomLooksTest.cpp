/*
 * Plays the bedroom repair once, from the basket to the mended room, and compares the screen with
 * a stored picture at eleven points on the way. Each fixture helper leaves the game where the next
 * one starts, so the calls cannot change places: the wall half runs to its high five, then the
 * cupboard half. A failed step ends the test, while a picture that differs is noted and the play
 * goes on.
 */
#include <gtest/gtest.h>

#include <string>

#include "BedroomFixture.h"
#include "core/characters/Model.h"

namespace {

std::string golden(const char* name) {
    return std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png";
}

// What the player sees at the start of each stage and once the room is mended.
TEST_F(BedroomFixture, LooksOfEachStageAndTheMendedRoom) {
    testsupport::RandomStandIn random(5);
    ASSERT_NO_FATAL_FAILURE(openBedroom());

    // The opening, once the basket is up and the clothes wait.
    ASSERT_TRUE(waitFor([this] { return enabled(roomIn("clothe", "clothe_01")); }, 8000));
    EXPECT_TRUE(driver().matchesGolden(golden("p011_basket")));
    ASSERT_NO_FATAL_FAILURE(fillBasket());
    stepMs(600);
    EXPECT_TRUE(driver().matchesGolden(golden("p011_bubbles")));

    ASSERT_NO_FATAL_FAILURE(openWall());
    EXPECT_TRUE(driver().matchesGolden(golden("p011_tearing")));
    ASSERT_NO_FATAL_FAILURE(tearPieces());
    // BedroomPlaythrough goes from tearPieces to scrapeScraps without this call, so here it serves
    // the picture and not the play. The same holds for the other two tools.
    broughtTool("blade");
    EXPECT_TRUE(driver().matchesGolden(golden("p011_scraping")));
    ASSERT_NO_FATAL_FAILURE(scrapeScraps());
    broughtTool("cement_knife");
    EXPECT_TRUE(driver().matchesGolden(golden("p011_cement")));
    ASSERT_NO_FATAL_FAILURE(fillHole());
    broughtTool("brush");
    EXPECT_TRUE(driver().matchesGolden(golden("p011_latex")));
    ASSERT_NO_FATAL_FAILURE(brushLatex());
    ASSERT_TRUE(waitFor([this] { return game()->getBoardDialog()->isShown(); }, 5000));
    stepMs(500);
    EXPECT_TRUE(driver().matchesGolden(golden("p011_styles")));
    // Strip 0 gets style 0, strip 1 style 1 and strip 2 style 2, so one picture of the mended wall
    // covers three different choices.
    for (int strip = 0; strip < 3; ++strip) ASSERT_NO_FATAL_FAILURE(paperStrip(strip, strip));
    ASSERT_TRUE(waitForStep(P011::kWallDone, 3000));
    stepMs(1500);
    EXPECT_TRUE(driver().matchesGolden(golden("p011_wall_mended")));
    ASSERT_NO_FATAL_FAILURE(highFive());
    ASSERT_TRUE(waitFor([this] { return game()->isWallDone(); }, 10000));

    ASSERT_NO_FATAL_FAILURE(openCupboard());
    EXPECT_TRUE(driver().matchesGolden(golden("p011_painting")));
    ASSERT_NO_FATAL_FAILURE(paintDrawers("brush_05"));
    RZSprite* next = game()->getNextButton();
    ASSERT_TRUE(waitFor([next] { return testsupport::isShown(next) && enabled(next); }, 4000));
    ASSERT_TRUE(driver().tap(next));
    ASSERT_TRUE(waitForStep(P011::kHangers, 2000));
    ASSERT_NO_FATAL_FAILURE(foldBatch(0));
    ASSERT_NO_FATAL_FAILURE(foldBatch(1));
    // Two batches have to be counted before the picture, and the third is folded only after it.
    ASSERT_TRUE(waitFor([this] { return game()->getBatchCount() == 2; }, 8000));
    stepMs(2500);
    EXPECT_TRUE(driver().matchesGolden(golden("p011_hangers")));
    ASSERT_NO_FATAL_FAILURE(foldBatch(2));
    ASSERT_NO_FATAL_FAILURE(highFive());
    ASSERT_TRUE(waitFor([this] { return game()->isCupboardDone(); }, 10000));
    stepMs(500);
    EXPECT_TRUE(driver().matchesGolden(golden("p011_room_mended")));
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "UfoFixture.h"
#include "core/finish/Finish.h"
#include "engine/director/GLView.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "support/game/FinishedRepair.h"

namespace {

using testsupport::stepUntil;

std::string golden(const char* name) {
    return std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png";
}

using testsupport::finishIn;

// Wholly inside the part of the design the window shows.
bool inWindow(const engine::Node* node) {
    engine::Director* director = engine::Director::getInstance();
    const engine::Rect window(director->getVisibleOrigin(), director->getVisibleSize());
    const engine::Rect box = testsupport::worldRect(node);
    return window.containsPoint(box.origin) && window.containsPoint(box.origin + engine::Vec2(box.size));
}

// The whole repair by a player's touches, at every window shape (a 4:3 tablet crops the design's
// sides, a 19.5:9 phone its top and bottom).
class UfoPlaythrough : public UfoFixture, public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    void SetUp() override {
        shape = GetParam();
        UfoFixture::SetUp();
    }
};

TEST_P(UfoPlaythrough, FromTheMapToTheFinishAndBack) {
    testsupport::RandomStandIn random(6);
    openUfo();
    GameManager* manager = GameManager::getInstance();
    P006* ufo = game();
    // The looks of each stage's start and of the mended UFO are kept at the design size.
    const bool design = GetParam().width == 1363;
    auto looksAsBefore = [&](const char* name) {
        if (design) {
            EXPECT_TRUE(driver().matchesGolden(golden(name))) << name;
        }
    };

    // The entry: the broken UFO shows its three holes, then the close-up of the board.
    ASSERT_TRUE(waitFor([&] { return scene("hole_03")->isVisible(); }, 6000));
    EXPECT_TRUE(ufo->getSceneLayout()->isVisible());
    EXPECT_FALSE(enabled(scene("button"))) << "the broken UFO cannot be sent off";
    testsupport::stepMs(driver(), 400);
    looksAsBefore("p006_broken");
    ASSERT_NO_FATAL_FAILURE(waitForBelt());
    testsupport::stepMs(driver(), 300);
    looksAsBefore("p006_board");
    EXPECT_FALSE(ufo->getSceneLayout()->isVisible());
    // Every cell of the board in the window and clear of the back button, at every window shape.
    const engine::Rect back = testsupport::worldRect(ufo->getBackButton());
    for (int r = 0; r < P006::kRows; ++r)
        for (int c = 0; c < P006::kColumns; ++c) {
            engine::Node* cell = ufo->getBoardCell(r, c);
            EXPECT_TRUE(inWindow(cell));
            EXPECT_FALSE(testsupport::worldRect(cell).intersectsRect(back))
                << "the back button covers " << testsupport::describe(cell);
        }
    for (int r = 0; r < P006::kRows; ++r) {
        int gaps = 0;
        for (int c = 0; c < P006::kColumns; ++c) gaps += ufo->isGap(r, c) ? 1 : 0;
        EXPECT_TRUE(gaps == 3 || gaps == 4) << "row " << r << " has " << gaps << " gaps";
    }

    // The board: chips dragged off the belt onto their own rows until it is full; the belt goes.
    ASSERT_NO_FATAL_FAILURE(fillBoard());
    EXPECT_TRUE(ufo->getBeltPieces().empty());
    ASSERT_TRUE(waitFor([&] { return popup("screen")->isVisible(); }, 4000));

    // The screen: three pictures drawn in one stroke each, every rune in its own cup in turn.
    const std::vector<int> chosen = ufo->getChosenPictures();
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(std::set<int>(chosen.begin(), chosen.end()).size(), 3u);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE("picture " + std::to_string(n + 1));
        ASSERT_NO_FATAL_FAILURE(waitForDrawing());
        if (n == 0) looksAsBefore("p006_drawing");
        EXPECT_EQ(ufo->getCurrentPicture(), chosen[static_cast<size_t>(n)]);
        ASSERT_NO_FATAL_FAILURE(drawCurrentPicture());
        EXPECT_EQ(ufo->getPictureList().size(), static_cast<size_t>(5 - n));
        RZSprite* rune = ufo->getDoneRunes().back();
        engine::Node* cup = popup("cup_31_" + std::to_string(n));
        ASSERT_TRUE(waitFor([&] { return worldOf(rune).distance(worldOf(cup)) < 1.f; }, 5000));
    }

    // Home: the runes fill the holes, the mended UFO shows and its button comes into reach. It
    // answers as soon as it is seen whole.
    ASSERT_TRUE(waitFor([&] { return ufo->getStep() == 1 && ufo->getSceneLayout()->isVisible(); }, 6000));
    ASSERT_TRUE(
        waitFor([&] { return testsupport::isShown(scene("button")) && inWindow(scene("button")); }, 17000));
    EXPECT_TRUE(enabled(scene("button"))) << "the button is in view but does not answer";
    EXPECT_TRUE(scene("ufo_fly")->isVisible());
    EXPECT_FALSE(scene("ufo_broken")->isVisible());
    for (int k = 1; k <= 3; ++k)
        EXPECT_FALSE(scene("hole_0" + std::to_string(k))->isVisible()) << "hole " << k;
    EXPECT_TRUE(testsupport::isShown(scene("button")));
    looksAsBefore("p006_mended");

    // The departure: the button works once and the finish screen records the repair.
    const auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(scene("button")));
    EXPECT_FALSE(enabled(scene("button")));
    ASSERT_TRUE(waitFor([&] { return ufo->isGameFinished(); }, 5000));
    ASSERT_NE(finishIn(ufo->getChildByName("finishDialog")), nullptr);

    // Holding the finish screen's bag open ends it; the map comes back with the repair recorded.
    ASSERT_TRUE(road->collectAndReturn());
    EXPECT_EQ(manager->getJumpType(), 5);
    EXPECT_TRUE(testsupport::finishedRepair(*stage, 6, before));
}

TEST_P(UfoPlaythrough, TheBackButtonMidGameLeavesWithNothing) {
    testsupport::RandomStandIn random(9);
    openUfo();
    ASSERT_NO_FATAL_FAILURE(waitForBelt());
    const auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(game()->getBackButton()));
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 4);
    ASSERT_TRUE(stage->waitForScreen(0));
    EXPECT_EQ(stage->storeChanges(before), "back_game_id: - -> 6\n");
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 6), 1) << "the UFO is still broken";
}

INSTANTIATE_AT_WINDOW_SHAPES(UfoPlaythrough);

}  // namespace

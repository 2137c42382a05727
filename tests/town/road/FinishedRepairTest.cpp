#include <gtest/gtest.h>

#include <functional>

#include "core/day/GameManager.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/game/FinishedRepair.h"
#include "support/game/StandInRepairGame.h"
#include "support/town/RepairGameTest.h"
#include "town/book/Book.h"
#include "town/map/P000.h"

namespace {

// The road of every repair, at every window shape, through the stand-in game (it ends on one tap):
// from the home page to the map, the bubble, the finish screen's bag and the map again.
class FinishedRepairRoad : public testsupport::ShapedRepairGameTest {
protected:
    void SetUp() override {
        ShapedRepairGameTest::SetUp();
        if (IsSkipped()) return;
        for (GameNumber n = 1; n <= 12; ++n) testsupport::registerStandInRepairGame(n);
    }
    static constexpr GameNumber kGame = 2;
};

TEST_P(FinishedRepairRoad, ARepairLeavesOneStickerTwoSmileyCountsTheEventTheMendedBuildingAndNoOffer) {
    ASSERT_TRUE(openFromMap(kGame));
    auto* standIn = game<testsupport::StandInRepairGame>();
    ASSERT_NE(standIn, nullptr);
    ASSERT_TRUE(driver().tap(standIn->getFinishButton()));
    ASSERT_TRUE(finishAndReturn());
}

TEST_P(FinishedRepairRoad, LeavingByTheBackButtonIsNoFinishedRepairAndTheCheckSaysWhatIsMissing) {
    ASSERT_TRUE(openFromMap(kGame));
    ASSERT_TRUE(driver().tap(stage->screen()->getBackButton()));
    ASSERT_TRUE(stage->waitForScreen(0));
    const ::testing::AssertionResult finished = testsupport::finishedRepair(*stage, kGame, storeAtOpen());
    EXPECT_FALSE(finished);
    for (const char* part :
         {"one new sticker", "smiley_count ", "smiley_count_curr", "the day's event complete",
          "the building mended", "the game gone from today's games"})
        EXPECT_NE(std::string(finished.message()).find(part), std::string::npos) << part;
}

// The sticker brings the book's icon to the map; the book it opens lies over the map with its own
// buttons on top: its back button and its page arrows take the finger, not the map's corner buttons.
TEST_P(FinishedRepairRoad, TheBookOpenedFromTheMapHasItsButtonsAboveTheMapsCorner) {
    ASSERT_TRUE(openFromMap(kGame));
    ASSERT_TRUE(driver().tap(game<testsupport::StandInRepairGame>()->getFinishButton()));
    ASSERT_TRUE(finishAndReturn());
    P000* map = road->map();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(testsupport::stepUntil(
        driver(), [map] { return map->getBookIcon() && testsupport::isShown(map->getBookIcon()); }, 3000));
    ASSERT_TRUE(driver().tap(map->getBookIcon()));
    Book* book = nullptr;
    ASSERT_TRUE(testsupport::stepUntil(
        driver(),
        [&] {
            std::function<Book*(engine::Node*)> find = [&](engine::Node* n) -> Book* {
                if (auto* b = dynamic_cast<Book*>(n)) return b;
                for (engine::Node* c : n->getChildren())
                    if (Book* b = find(c)) return b;
                return nullptr;
            };
            book = find(driver().scene());
            return book != nullptr;
        },
        3000));
    testsupport::stepMs(driver(), 1500);
    for (const char* name : {"back", "toright"}) {
        engine::Node* button = book->getLayout()->getSubNode(name);
        EXPECT_TRUE(driver().reaches(button)) << name;
        // A finger there goes to the book, not to the map's buttons under it; it is lifted off
        // again as a cancel, so the book stays.
        driver().flush();
        const engine::Vec2 at = testsupport::Driver::pointOf(button);
        ASSERT_TRUE(driver().aim(button, at, name));
        driver().touch(testsupport::Driver::TouchCode::BEGAN, 0, at);
        driver().step(1);
        EXPECT_TRUE(driver().landed(name));
        driver().touch(testsupport::Driver::TouchCode::CANCELLED, 0, at);
        driver().step(1);
    }
}

INSTANTIATE_AT_WINDOW_SHAPES(FinishedRepairRoad);

}  // namespace

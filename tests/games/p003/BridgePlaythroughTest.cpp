#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BridgeFixture.h"
#include "core/finish/Finish.h"
#include "engine/director/GLView.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"

namespace {

using testsupport::isShown;

// The whole repair by a player's touches at every window shape (a 4:3 window crops the design's
// sides, a long phone its top and bottom).
class BridgePlaythrough : public BridgeFixture,
                          public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape shape() const override { return GetParam(); }
};

TEST_P(BridgePlaythrough, FromTheMapToTheFinishAndBack) {
    testsupport::RandomStandIn random(3);
    openBridge();
    GameManager* manager = GameManager::getInstance();
    P003* bridge = game();

    // Railing: all four broken parts knocked off and faded away.
    ASSERT_NO_FATAL_FAILURE(knockOffRailing());
    ASSERT_TRUE(waitFor(
        [bridge] {
            for (const P003::RailingPart& part : bridge->getRailingParts())
                if (part.broken->isVisible()) return false;
            return true;
        },
        3000));

    // The style: stored the moment it is tapped, before any piece is down.
    ASSERT_NO_FATAL_FAILURE(chooseStyle(2));
    EXPECT_EQ(manager->getBridgeIndex(), 2);
    EXPECT_EQ(bridge->getChosenStyle(), 2);
    ASSERT_EQ(bridge->getPiecesLeft(), 4u);

    // The crane: a drop well off the outline misses and the same piece swings again; then each
    // of the four pieces lands on the outline of its own letter.
    ASSERT_NO_FATAL_FAILURE(dropPiece(false, 70.f));
    engine::Node* first = bridge->getCurrentPiece();
    ASSERT_TRUE(waitFor([bridge] { return enabled(bridge->getTapArea()); }, 6000));
    EXPECT_EQ(bridge->getPiecesLeft(), 4u);
    EXPECT_EQ(bridge->getCurrentPiece(), first);
    std::vector<engine::Node*> landed;
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE("piece " + std::to_string(n + 1));
        engine::Node* piece = bridge->getCurrentPiece();
        engine::Node* target = bridge->getCurrentTarget();
        ASSERT_EQ(piece->getName(), target->getName());
        // The piece hangs from the hook, whole in the window, so a player aims the piece itself.
        ASSERT_TRUE(waitFor([bridge] { return enabled(bridge->getTapArea()); }, 8000));
        auto* hook = dynamic_cast<RZSkeletonAnimation*>(bridge->getHanger()->getChildByName("hook"));
        ASSERT_NE(hook, nullptr);
        const std::string bone = "rail_0" + std::to_string(bridge->getChosenStyle() + 1);
        for (int frame = 0; frame < 90; frame += 30) {
            EXPECT_LT(worldOf(piece).distance(hook->getBoneWorldPosition(bone)), 1.5f) << "frame " << frame;
            driver().step(30);
        }
        EXPECT_TRUE(testsupport::liesWithin(visible(), testsupport::worldRect(piece)))
            << testsupport::describe(piece);
        ASSERT_NO_FATAL_FAILURE(dropPiece(true));
        ASSERT_TRUE(
            waitFor([bridge, n] { return bridge->getPiecesLeft() == static_cast<size_t>(3 - n); }, 8000));
        EXPECT_EQ(piece->getParent(), bridge->getSceneLayout());
        EXPECT_LT(worldOf(piece).distance(worldOf(target)), 1.f);
        EXPECT_FALSE(target->isVisible());
        landed.push_back(piece);
    }
    for (engine::Node* piece : landed) EXPECT_TRUE(isShown(piece));

    // Into the close-up: the drill takes every stone out.
    ASSERT_NO_FATAL_FAILURE(drillStones());
    EXPECT_TRUE(isShown(bridge->getDeckLayout()));
    for (int c = 1; c <= 13; ++c) {
        char name[16];
        std::snprintf(name, sizeof name, "crack%02d", c);
        EXPECT_EQ(deck(name)->getTag(), 1) << name;
    }

    // The cement fills every cell the hole covers.
    ASSERT_NO_FATAL_FAILURE(fillHole());
    EXPECT_LE(bridge->getCementGrid().emptyCells(), 2);
    ASSERT_TRUE(waitFor([this] { return isShown(deck("hole_cement")); }, 2000));

    // The planks: one dropped on the wrong place goes back, then each into its own.
    engine::Node* board = deck("board");
    ASSERT_TRUE(waitFor([board] { return enabled(board); }, 8000));
    engine::Node* plank = deck("block_01");
    const engine::Vec2 home = worldOf(plank);
    // The other plank's place glows only while its own plank is carried: the child aims at the
    // cement there.
    ASSERT_TRUE(testsupport::dragOnto(driver(), plank, bridge->getGhostBlock(4), deck("hole_cement")));
    ASSERT_TRUE(waitFor([plank] { return enabled(plank); }, 2000));
    EXPECT_LT(worldOf(plank).distance(home), 1.f);
    EXPECT_EQ(bridge->getBlocksLeft(), 5u);
    ASSERT_NO_FATAL_FAILURE(layPlanks());

    // The wiping, until at most a tenth of the dirt is left. The dirt is drawn where the dirty
    // deck is.
    ASSERT_TRUE(waitFor([bridge] { return bridge->isCleanActive(); }, 12000));
    const engine::Rect drawn = dirtOnScreen(), deckDirt = testsupport::worldRect(deck("blot"));
    EXPECT_NEAR(drawn.getMinX(), deckDirt.getMinX(), 1.f);
    EXPECT_NEAR(drawn.getMinY(), deckDirt.getMinY(), 1.f);
    EXPECT_NEAR(drawn.size.width, deckDirt.size.width, 1.f);
    ASSERT_NO_FATAL_FAILURE(wipeDirt());
    EXPECT_GT(bridge->getDirtInitialCount(), 0);
    EXPECT_LE(bridge->getDirtLeftCount() * 10, bridge->getDirtInitialCount());

    // Back on the bridge: the crack is gone and the nest goes on.
    ASSERT_NO_FATAL_FAILURE(placeNest());
    EXPECT_TRUE(isShown(bridge->getSceneLayout()));
    EXPECT_FALSE(scene("bridge_crack")->isVisible());

    // The birds land, and the finish screen records the repair.
    const auto before = stage->storeContents();
    ASSERT_TRUE(waitFor([bridge] { return bridge->isGameFinished(); }, 12000));
    EXPECT_TRUE(testsupport::isPlaying(scene("bird"), "bird2"));
    Finish* finish = road->finishScreen();
    ASSERT_NE(finish, nullptr);
    std::vector<int> stickers(30, 0);
    stickers[static_cast<size_t>(finish->getSticker())] = 1;
    std::string list, none;
    for (int v : stickers) {
        list += (list.empty() ? "" : ",") + std::to_string(v);
        none += none.empty() ? "0" : ",0";
    }
    // The map keeps an empty sticker list from the player's first visit on.
    EXPECT_EQ(stage->storeChanges(before), "paster_list: " + none + " -> " + list +
                                               "\n"
                                               "smiley_count: - -> 1\n"
                                               "smiley_count_curr: - -> 1\n");
    for (EEvent* event : manager->getEventList()) {
        if (event->getGameId() == 3) {
            EXPECT_TRUE(event->isComplete());
        }
    }
    bool building = false;
    for (Building* b : manager->getBuildingList())
        if (b->getGameId() == 3) {
            building = true;
            EXPECT_TRUE(b->isRepaired());
        }
    EXPECT_TRUE(building);

    // The finish screen's show; holding the bag open ends it and the map comes back.
    ASSERT_TRUE(road->collectAndReturn());
    EXPECT_EQ(manager->getJumpType(), 5);
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 3), 0) << "the bridge is mended";
    EXPECT_EQ(manager->getBridgeIndex(), 2);
}

TEST_P(BridgePlaythrough, TheBackButtonMidGameLeavesWithNothingButTheStyle) {
    testsupport::RandomStandIn random(4);
    openBridge();
    ASSERT_NO_FATAL_FAILURE(knockOffRailing());
    ASSERT_NO_FATAL_FAILURE(chooseStyle(4));
    ASSERT_TRUE(waitFor([this] { return enabled(game()->getTapArea()); }, 8000));
    const auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(game()->getBackButton()));
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 4);
    ASSERT_TRUE(stage->waitForScreen(0));
    EXPECT_EQ(stage->storeChanges(before), "back_game_id: - -> 3\n");
    EXPECT_EQ(GameManager::getInstance()->getBridgeIndex(), 4) << "the style stays for the town's bridge";
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 3), 1) << "the bridge is still broken";
}

INSTANTIATE_AT_WINDOW_SHAPES(BridgePlaythrough);

}  // namespace

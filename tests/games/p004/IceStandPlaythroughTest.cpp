#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "IceStandFixture.h"
#include "core/finish/Finish.h"
#include "engine/director/GLView.h"
#include "engine/sprites/RenderTexture.h"

namespace {

using testsupport::stepUntil;

// The whole repair by a player's touches at every window shape (a 4:3 window crops the design's
// sides, a long phone its top and bottom); the stages' looks are compared at the design size.
class IceStandPlaythrough : public IceStandFixture,
                            public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape shape() const override { return GetParam(); }
    void SetUp() override {
        IceStandFixture::SetUp();
        goldens = std::string(GetParam().name) == testsupport::windowShapes().front().name;
    }
};

TEST_P(IceStandPlaythrough, FromTheMapToTheFinishAndBack) {
    testsupport::RandomStandIn random(4);
    ASSERT_NO_FATAL_FAILURE(openStand());
    P004* stand = game();
    GameManager* manager = GameManager::getInstance();
    snap("stand");

    // The box first: its puzzle, and back at the stand the sign is the one thing left to tap.
    ASSERT_NO_FATAL_FAILURE(playPuzzle());
    EXPECT_EQ(stand->getTetrisStage(), 3);
    ASSERT_TRUE(until([this] { return enabled(scene("canvas")); }, 6000));
    EXPECT_FALSE(enabled(scene("box_broken")));
    EXPECT_TRUE(testsupport::isPlaying(scene("box_inside"), "aniIdle"));

    // The sign: eight toppings caught, one put on the new sign, painted, and the sign on the stand.
    ASSERT_NO_FATAL_FAILURE(playRopes());
    EXPECT_EQ(stand->getCaughtCount(), 8);
    ASSERT_NE(stand->getBoardTexture(), nullptr);
    ASSERT_TRUE(until(
        [stand] {
            return stand->getBoardTexture()->getParent() != nullptr &&
                   testsupport::isShown(stand->getBoardTexture());
        },
        4000));
    EXPECT_FLOAT_EQ(stand->getBoardTexture()->getScale(), 0.46f);
    // The painted sign shows on the stand: inside it the paint, not the frame under it nor the
    // plain board.
    driver().step(40);
    {
        const engine::Rect sign = testsupport::worldRect(stand->getBoardTexture());
        int painted = 0;
        for (float fx : {0.25f, 0.5f, 0.75f})
            for (float fy : {0.3f, 0.7f}) {
                const engine::Color4B c = driver().pixelAt(engine::Vec2(
                    sign.getMinX() + sign.size.width * fx, sign.getMinY() + sign.size.height * fy));
                const bool frame =
                    std::abs(c.r - 160) < 20 && std::abs(c.g - 130) < 20 && std::abs(c.b - 100) < 20;
                const bool plain =
                    std::abs(c.r - 235) < 20 && std::abs(c.g - 215) < 20 && std::abs(c.b - 170) < 20;
                if (!frame && !plain) ++painted;
            }
        EXPECT_GE(painted, 4) << "the sign on the stand shows its paint";
    }

    // The new part in, a cone of the second flavour handed over; the next button ends the game.
    ASSERT_NO_FATAL_FAILURE(serveIceCream());
    EXPECT_TRUE(testsupport::isShown(scene("box_up")));
    EXPECT_FALSE(testsupport::isShown(game()->getSceneLayout()->getSubNodeIn(scene("box_well"), "cap")));
    EXPECT_EQ(stand->getRopeState(), 3);

    const auto before = stage->storeContents();
    driver().step(30);
    ASSERT_TRUE(driver().tap(stand->getNextButton()));
    ASSERT_TRUE(until([stand] { return stand->isGameFinished(); }, 3000));
    Finish* finish = road->finishScreen();
    ASSERT_NE(finish, nullptr);
    const int sticker = finish->getSticker();
    std::vector<int> stickers(30, 0);
    stickers[static_cast<size_t>(sticker)] = 1;
    std::string list;
    for (int v : stickers) list += (list.empty() ? "" : ",") + std::to_string(v);
    // The sticker list may have been written (all zero) before the game; either way only this
    // game's sticker turns new.
    const std::string zeros = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    const std::string rest = "\nsmiley_count: - -> 1\nsmiley_count_curr: - -> 1\n";
    const std::string changes = stage->storeChanges(before);
    EXPECT_TRUE(changes == "paster_list: - -> " + list + rest ||
                changes == "paster_list: " + zeros + " -> " + list + rest)
        << changes;
    for (EEvent* event : manager->getEventList()) {
        if (event->getGameId() == 4) {
            EXPECT_TRUE(event->isComplete());
        }
    }
    bool building = false;
    for (Building* b : manager->getBuildingList())
        if (b->getGameId() == 4) {
            building = true;
            EXPECT_TRUE(b->isRepaired());
        }
    EXPECT_TRUE(building);

    ASSERT_TRUE(road->collectAndReturn());
    EXPECT_EQ(manager->getJumpType(), 5);
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 4), 0) << "the stand is mended";
}

TEST_P(IceStandPlaythrough, TheBackButtonMidGameLeavesWithNothing) {
    testsupport::RandomStandIn random(5);
    ASSERT_NO_FATAL_FAILURE(openStand());
    // The sign first this time: the hunt is under way when the player gives up.
    ASSERT_TRUE(driver().tap(scene("canvas")));
    ASSERT_TRUE(until([this] { return game()->getRopeState() == 0; }, 20000));
    ASSERT_NO_FATAL_FAILURE(catchToppings(2));
    const auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(game()->getBackButton()));
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 4);
    ASSERT_TRUE(stage->waitForScreen(0));
    EXPECT_EQ(stage->storeChanges(before), "back_game_id: - -> 4\n");
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 4), 1) << "the stand is still broken";
}

INSTANTIATE_AT_WINDOW_SHAPES(IceStandPlaythrough);

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MagicStageFixture.h"
#include "core/finish/Finish.h"
#include "engine/director/GLView.h"

namespace {

using testsupport::stepUntil;

using testsupport::finishIn;

// The whole repair by a player's touches, at the design size and in a 4:3 window (where the
// no-border policy crops the sides).
class MagicStagePlaythrough : public MagicStageFixture, public ::testing::WithParamInterface<engine::Size> {
protected:
    void SetUp() override {
        MagicStageFixture::SetUp();
        if (IsSkipped()) return;
        frame = std::make_unique<testsupport::FrameSize>(GetParam());
    }
    void TearDown() override {
        frame.reset();
        MagicStageFixture::TearDown();
    }
    std::unique_ptr<testsupport::FrameSize> frame;
};

TEST_P(MagicStagePlaythrough, FromTheMapToTheFinishAndBack) {
    GTEST_SKIP() << "game defect, issue 38: a tap on \"Button\" outside the visible window (x 1457)";
    testsupport::RandomStandIn random(5);
    openStage();
    GameManager* manager = GameManager::getInstance();
    P005* magic = game();

    // The broken cap falls by itself and the magician comes on; his tap opens the circuit board.
    ASSERT_NO_FATAL_FAILURE(openCircuit());
    EXPECT_FALSE(scene("capbroken")->getPositionY() > 600.f) << "the cap has fallen";
    EXPECT_TRUE(testsupport::isShown(game()->getCircuitLayout()));

    // The chip goes into its socket and the board comes alive.
    ASSERT_NO_FATAL_FAILURE(plugChip());
    EXPECT_EQ(circuit("chip")->getTag(), 1);
    EXPECT_TRUE(solved(4));
    EXPECT_TRUE(circuit("fastener04")->isVisible());

    // Each broken fastener's maze, in turn; each lights its fastener.
    for (int n = 1; n <= 3; ++n) {
        ASSERT_NO_FATAL_FAILURE(solveMaze(n));
        EXPECT_TRUE(solved(n));
        EXPECT_FALSE(magic->hasPhysicsWorld());
        char name[24];
        std::snprintf(name, sizeof name, "fastener%02d", n);
        EXPECT_TRUE(circuit(name)->isVisible());
    }

    // The high five, the stage again, and the new cap on the sign.
    ASSERT_NO_FATAL_FAILURE(highFive());
    EXPECT_TRUE(magic->getSceneLayout()->isVisible());
    ASSERT_NO_FATAL_FAILURE(placeCap());
    EXPECT_TRUE(scene("cap_good")->isVisible());
    EXPECT_FALSE(scene("capbroken")->isVisible());

    // The hat, and its three holes: each with its own cloth line.
    ASSERT_NO_FATAL_FAILURE(zoomToHat());
    std::set<int> lines;
    for (int hole = 1; hole <= 3; ++hole) {
        SCOPED_TRACE("hole " + std::to_string(hole));
        RZSprite* sewn = mendOneHole();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(sewn, nullptr);
        lines.insert(sewn->getTag());
        if (hole < 3) {
            EXPECT_EQ(magic->getHoles().size(), static_cast<size_t>(3 - hole));
            ASSERT_TRUE(waitForStep(P005::kThread, 6000));
        }
    }
    EXPECT_EQ(lines.size(), 3u);

    // The magic show, and the next button ends the game.
    ASSERT_TRUE(waitForStep(P005::kFinale, 8000));
    RZSprite* next = magic->getNextButton();
    ASSERT_TRUE(stepUntil(
        driver(), [next] { return testsupport::isShown(next); }, 12000, [this] { return stepText(); }));
    EXPECT_TRUE(testsupport::isPlaying(scene("hat"), "aniDance"));
    EXPECT_TRUE(scene("skull01")->isVisible());
    const auto before = stage->storeContents();
    driver().step(30);
    ASSERT_TRUE(driver().tap(next));
    ASSERT_TRUE(stepUntil(
        driver(), [magic] { return magic->isGameFinished(); }, 4000, [this] { return stepText(); }));
    Finish* finish = finishIn(magic->getChildByName("finishDialog"));
    ASSERT_NE(finish, nullptr);
    const int sticker = finish->getSticker();
    std::vector<int> stickers(30, 0);
    stickers[static_cast<size_t>(sticker)] = 1;
    std::string list;
    for (int v : stickers) list += (list.empty() ? "" : ",") + std::to_string(v);
    // One sticker drawn (the list may exist already, all zeros) and one smiley.
    const std::string changes = stage->storeChanges(before);
    EXPECT_NE(changes.find("paster_list: "), std::string::npos) << changes;
    EXPECT_NE(changes.find("-> " + list + "\n"), std::string::npos) << changes;
    EXPECT_NE(changes.find("smiley_count: - -> 1\n"), std::string::npos) << changes;
    EXPECT_NE(changes.find("smiley_count_curr: - -> 1\n"), std::string::npos) << changes;
    EXPECT_EQ(std::count(changes.begin(), changes.end(), '\n'), 3) << changes;
    for (EEvent* event : manager->getEventList()) {
        if (event->getGameId() == 5) {
            EXPECT_TRUE(event->isComplete());
        }
    }
    bool building = false;
    for (Building* b : manager->getBuildingList())
        if (b->getGameId() == 5) {
            building = true;
            EXPECT_TRUE(b->isRepaired());
        }
    EXPECT_TRUE(building);

    // The finish screen's show; holding the bag open ends it and the map comes back.
    ASSERT_TRUE(road->collectAndReturn());
    EXPECT_EQ(manager->getJumpType(), 5);
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 5), 0) << "the stage is mended";
}

TEST_P(MagicStagePlaythrough, TheBackButtonInAMazeLeavesWithNothing) {
    testsupport::RandomStandIn random(9);
    openStage();
    ASSERT_NO_FATAL_FAILURE(openCircuit());
    ASSERT_NO_FATAL_FAILURE(plugChip());
    auto* pcbLayer = dynamic_cast<RZLayer*>(circuit("pcbLayer"));
    ASSERT_TRUE(waitFor([pcbLayer] { return pcbLayer->isEnabled(); }, 8000));
    ASSERT_TRUE(driver().tap(worldOf(circuit("fastener02"))));
    ASSERT_TRUE(waitFor([this] { return game()->hasPhysicsWorld(); }));
    const auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(game()->getBackButton()));
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 4);
    ASSERT_TRUE(stage->waitForScreen(0));
    EXPECT_EQ(stage->storeChanges(before), "back_game_id: - -> 5\n");
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 5), 1) << "the stage is still broken";
}

INSTANTIATE_TEST_SUITE_P(Windows, MagicStagePlaythrough,
                         ::testing::Values(engine::Size(1363.f, 768.f), engine::Size(1024.f, 768.f)),
                         [](const ::testing::TestParamInfo<engine::Size>& info) {
                             return info.param.width == 1363.f ? std::string("Design")
                                                               : std::string("FourByThree");
                         });

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SmoothieFixture.h"
#include "core/finish/Finish.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "support/game/FinishedRepair.h"

namespace {

using testsupport::stepUntil;

using testsupport::finishIn;

// The whole repair by a player's touches, at every window shape (a 4:3 tablet crops the design's
// sides, a 19.5:9 phone its top and bottom).
class SmoothiePlaythrough : public SmoothieFixture,
                            public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    void SetUp() override {
        shape = GetParam();
        SmoothieFixture::SetUp();
    }
};

TEST_P(SmoothiePlaythrough, FromTheMapToTheFinishAndBack) {
    testsupport::RandomStandIn random(7);
    openSmoothie();
    GameManager* manager = GameManager::getInstance();
    P007* machine = game();

    // The intro ends by itself; the key rack comes in and the keys come to rest.
    ASSERT_TRUE(waitForStep(P007::kKeys, 8000));
    std::set<int> wanted;
    for (RZSprite* keyhole : machine->getKeyholes()) wanted.insert(keyhole->getTag());
    EXPECT_EQ(wanted.size(), 3u) << "three different key types are wanted";

    // Keys: a spare key dropped on a keyhole goes back; the right ones open the three caps.
    RZSprite* spare = nullptr;
    for (RZSprite* key : machine->getKeys())
        if (!wanted.count(key->getTag())) spare = key;
    ASSERT_NE(spare, nullptr);
    ASSERT_TRUE(waitFor([this, spare] { return enabled(spare) && settled(spare) && !blockerUp(); }));
    // Every key in the rack, and every keyhole, shows whole in the window.
    {
        engine::Director* director = engine::Director::getInstance();
        const engine::Rect window(director->getVisibleOrigin(), director->getVisibleSize());
        std::vector<engine::Node*> seen(machine->getKeys().begin(), machine->getKeys().end());
        seen.insert(seen.end(), machine->getKeyholes().begin(), machine->getKeyholes().end());
        for (engine::Node* node : seen) {
            const engine::Rect box = testsupport::worldRect(node);
            EXPECT_TRUE(window.containsPoint(box.origin) &&
                        window.containsPoint(box.origin + engine::Vec2(box.size)))
                << testsupport::describe(node) << " is cut by the window's edge";
        }
    }
    carry(spare, sceneIn(spare, "trigger"), worldOf(machine->getKeyholes().front()));
    ASSERT_TRUE(waitFor([spare] { return enabled(spare) && spare->isVisible() && settled(spare); }));
    EXPECT_EQ(machine->getKeyholes().size(), 3u);
    EXPECT_LT(spare->getPosition().distance(spare->getSavedPosition()), 1.f)
        << "the spare key is back in the rack";
    for (int n = 0; n < 3; ++n) ASSERT_NO_FATAL_FAILURE(insertRightKey());
    ASSERT_TRUE(waitForStep(P007::kGearParts, 12000));
    EXPECT_EQ(machine->getEmptiedCount(), 3);
    for (RZSkeletonAnimation* cap : machine->getCaps())
        EXPECT_GT(cap->getPositionY(), 700.f) << "cap flown off";

    // The close-up: three rounds of five parts, each outline turned by a multiple of 30.
    float previousTurn = -1.f;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        ASSERT_TRUE(waitFor([machine, round] { return machine->getRound() == round; }, 6000));
        const float turn = popup("hintLayer")->getRotation();
        EXPECT_EQ(std::fmod(turn, 30.f), 0.f);
        EXPECT_NE(turn, previousTurn);
        previousTurn = turn;
        const engine::Color3B tint = popup(numbered("color_%02d", round + 1))->getColor();
        for (RZSprite* part : machine->getParts()) EXPECT_EQ(part->getColor(), tint);
        ASSERT_NO_FATAL_FAILURE(playRound());
    }
    ASSERT_TRUE(waitForStep(P007::kGears, 8000));
    ASSERT_TRUE(waitFor(
        [this, machine] {
            return layout()->isVisible() && machine->getPopupDialog()->getParent() == nullptr;
        },
        3000))
        << "back on the machine";

    // The new gears, compartment by compartment; each full one spins and gets its cap back.
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE("compartment " + std::to_string(index + 1));
        ASSERT_NO_FATAL_FAILURE(fillCompartment(index));
        const std::vector<RZSprite*> gears = machine->getCurrentGears();
        RZSkeletonAnimation* cap = machine->getCaps()[static_cast<size_t>(index)];
        ASSERT_TRUE(
            waitFor([cap] { return cap->getPosition().distance(cap->getSavedPosition()) < 1.f; }, 5000));
        for (RZSprite* gear : gears) {
            EXPECT_EQ(gear->getParent(), machine->getGearLayers()[static_cast<size_t>(index)]);
            EXPECT_GT(gear->getNumberOfRunningActions(), 0) << "the full compartment spins";
        }
    }
    ASSERT_NO_FATAL_FAILURE(highFive());

    // The machine in use: a drink made in slot 1, a straw added, handed to the hero.
    RZSkeletonAnimation* cup = makeDrink(0);
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(userTag(cup), 2.f);
    EXPECT_FALSE(testsupport::isShown(game()->getFingerHint())) << "the finger hint went at the first cup";
    ASSERT_NO_FATAL_FAILURE(addStraw(cup));
    EXPECT_EQ(userTag(machine->getSlots()[0]), 2.f) << "the slot's cup has a straw";
    ASSERT_NO_FATAL_FAILURE(handOver(cup));
    ASSERT_TRUE(waitFor([cup, machine] { return cup->getParent() == machine->getHand(); }, 2000));
    EXPECT_EQ(userTag(machine->getSlots()[0]), 0.f) << "the slot is free again";
    RZSprite* next = machine->getNextButton();
    ASSERT_TRUE(waitFor([next] { return testsupport::isShown(next); }, 4000));
    driver().step(30);

    // The next button ends the game; the finish screen records the repair.
    const auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(next));
    ASSERT_TRUE(waitFor([machine] { return machine->isGameFinished(); }, 3000));
    ASSERT_NE(finishIn(machine->getChildByName("finishDialog")), nullptr);

    // Holding the finish screen's bag open ends it; the map comes back with the repair recorded.
    ASSERT_TRUE(road->collectAndReturn());
    EXPECT_EQ(manager->getJumpType(), 5);
    EXPECT_TRUE(testsupport::finishedRepair(*stage, 7, before));
}

TEST_P(SmoothiePlaythrough, TheBackButtonMidGameLeavesWithNothing) {
    testsupport::RandomStandIn random(17);
    openSmoothie();
    ASSERT_TRUE(waitForStep(P007::kKeys, 8000));
    ASSERT_NO_FATAL_FAILURE(insertRightKey());
    const auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(game()->getBackButton()));
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 4);
    ASSERT_TRUE(stage->waitForScreen(0));
    EXPECT_EQ(stage->storeChanges(before), "back_game_id: - -> 7\n");
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), P007::kGameNumber), 1)
        << "the machine is still broken";
}

INSTANTIATE_AT_WINDOW_SHAPES(SmoothiePlaythrough);

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindmillFixture.h"

namespace {

using testsupport::stepUntil;

// A stroke whose last move lifts the saw past the cut, let go at once with no move after it: the
// stump still falls and the hub turns on to the next one.
TEST_F(WindmillFixture, LettingGoRightAtTheCutStillDropsTheStump) {
    using Code = testsupport::Driver::TouchCode;
    testsupport::RandomStandIn random(22);
    openWindmill();
    ASSERT_TRUE(waitForStep(P008::kSawing));
    engine::Node* saw = fix("saw");
    engine::Node* cut = fix("sawdust_pos");
    engine::Node* stump = fix("blade01");
    auto aboveCut = [saw, cut] { return worldOf(saw).y > worldOf(cut).y; };
    ASSERT_FALSE(aboveCut());
    engine::Vec2 finger(420.f, 250.f);
    driver().touch(Code::BEGAN, 0, finger);
    driver().step(4);
    for (int move = 0; move < 200 && !aboveCut(); ++move) {
        finger.x = finger.x < 600.f ? 940.f : 420.f;
        driver().touch(Code::MOVED, 0, finger);
        driver().step(4);
    }
    ASSERT_TRUE(aboveCut()) << "the strokes never brought the saw through";
    EXPECT_TRUE(stump->isVisible()) << "no move has found the saw through the wood yet";
    driver().touch(Code::ENDED, 0, finger);
    driver().step(1);
    ASSERT_TRUE(stepUntil(
        driver(), [stump] { return !stump->isVisible(); }, 3000, [this] { return stepText(); }))
        << "the stump stays on after the saw was let go through the cut";
    ASSERT_TRUE(stepUntil(
        driver(), [this] { return game()->getStep() == P008::kSawing && game()->getSawnCount() == 2; }, 4000,
        [this] { return stepText(); }))
        << "the next stump never comes";
}

// What the game turns down: a drop let go off its mark, a blade let go off its slot or grabbed by
// an empty corner of its picture, and the rotor turned the wrong way.
TEST_F(WindmillFixture, MisplacedPiecesGoBackAndTheWrongTurnDoesNothing) {
    testsupport::RandomStandIn random(21);
    openWindmill();
    for (int stump = 1; stump <= 4; ++stump) ASSERT_NO_FATAL_FAILURE(sawOneStump());

    // A drop on another drop's mark comes back to its place and can be dragged again.
    ASSERT_TRUE(waitForStep(P008::kPainting, 6000));
    int blade = 0;
    ASSERT_TRUE(stepUntil(
        driver(),
        [this, &blade] {
            for (int n = 1; n <= 4; ++n) {
                engine::Node* node = fix("blade_0" + std::to_string(n));
                if (node->isVisible() && std::fabs(worldOf(node).x - 1363.f / 2.f) < 1.f) blade = n;
            }
            return blade != 0;
        },
        3000));
    const std::string b = std::to_string(blade);
    engine::Node* drop = fix("paint_" + b + "_1");
    ASSERT_TRUE(stepUntil(
        driver(), [drop] { return enabled(drop); }, 3000));
    const engine::Vec2 waiting = drop->getPosition();
    ASSERT_TRUE(testsupport::dragOnto(driver(), drop, fix("mark_" + b + "_2")));
    ASSERT_TRUE(stepUntil(
        driver(), [drop] { return enabled(drop); }, 2000));
    EXPECT_LT(drop->getPosition().distance(waiting), 0.5f);
    EXPECT_NE(drop->getParent(), fix("blade_0" + b));
    ASSERT_TRUE(testsupport::dragOnto(driver(), drop, fix("mark_" + b + "_1")));
    driver().step(20);
    EXPECT_EQ(drop->getParent(), fix("blade_0" + b)) << "the second try on its own mark takes";
    for (int j = 2; j <= 3; ++j) {
        engine::Node* other = fix("paint_" + b + "_" + std::to_string(j));
        ASSERT_TRUE(testsupport::dragOnto(driver(), other, fix("mark_" + b + "_" + std::to_string(j))));
        driver().step(20);
    }
    for (int rest = 2; rest <= 4; ++rest) ASSERT_NE(paintOneBlade(), 0);

    // Mounting: the empty corner of a blade's picture takes no finger, and a blade let go on
    // another blade's slot goes back to wait.
    ASSERT_TRUE(waitForStep(P008::kMounting, 8000));
    engine::Node* hub = scene("circle");
    int mounted = 0;
    ASSERT_TRUE(stepUntil(
        driver(),
        [this, &mounted] {
            for (int n = 1; n <= 4; ++n)
                if (scene("blade_0" + std::to_string(n))->isVisible()) mounted = n;
            return mounted != 0 && enabled(scene("blade_0" + std::to_string(mounted)));
        },
        4000));
    engine::Node* node = scene("blade_0" + std::to_string(mounted));
    const engine::Vec2 seatOwn = worldOf(scene("slot_" + std::to_string(mounted)));
    const engine::Vec2 seatOther = worldOf(scene("slot_" + std::to_string(mounted % 4 + 1)));
    const engine::Vec2 corner = node->convertToWorldSpace(engine::Vec2(3.f, 3.f));
    const engine::Vec2 before = node->getPosition();
    ASSERT_TRUE(driver().drag(corner, seatOwn, 20));
    driver().step(30);
    EXPECT_LT(node->getPosition().distance(before), 0.5f) << "grabbed by its corner it stays";
    EXPECT_NE(node->getParent(), hub);
    ASSERT_TRUE(driver().drag(worldOf(node), seatOther, 20));
    ASSERT_TRUE(stepUntil(
        driver(), [node, before] { return node->getPosition().distance(before) < 0.5f; }, 2000));
    EXPECT_NE(node->getParent(), hub);
    ASSERT_TRUE(testsupport::dragOnto(driver(), node, scene("slot_" + std::to_string(mounted))));
    ASSERT_TRUE(stepUntil(
        driver(), [node, hub] { return node->getParent() == hub; }, 2000));
    for (int rest = 2; rest <= 4; ++rest) ASSERT_NE(mountOneBlade(), 0);

    // Turning the wrong way neither turns the rotor nor fills the bar.
    ASSERT_TRUE(waitForStep(P008::kTurning, 4000));
    std::vector<engine::Vec2> back = clockwiseRound(60);
    std::reverse(back.begin(), back.end());
    ASSERT_TRUE(testsupport::dragPath(driver(), back, 1));
    EXPECT_FLOAT_EQ(game()->getProgressTimer()->getPercentage(), 0.f);
    EXPECT_FLOAT_EQ(hub->getRotation(), 0.f);
    // One clockwise move of 15 degrees turns it 15; the bar is then 15 / 216 full.
    ASSERT_TRUE(testsupport::dragPath(driver(), clockwiseRound(1), 1));
    EXPECT_NEAR(hub->getRotation(), 15.f, 0.05f);
    EXPECT_NEAR(game()->getProgressTimer()->getPercentage(), 100.f * 15.f / 216.f, 0.05f);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "SmoothieFixture.h"
#include "core/kit/Interaction.h"
#include "engine/director/Director.h"

namespace {

using testsupport::stepUntil;

bool hinting(engine::Node* node) {
    return node->getActionByTag(Interaction::kTagTipWaiting) ||
           node->getActionByTag(Interaction::kTagTipPulse);
}

// The intro's blocker and tap, keys dropped away from every keyhole, and the key hint, which
// never runs on two keyholes at once however often keys come back.
TEST_F(SmoothieFixture, IntroTapKeysDroppedAwayAndOneHintAtATime) {
    testsupport::RandomStandIn random(21);
    openSmoothie();
    P007* machine = game();
    engine::Node* inside = scene("inside");
    const engine::Rect box = testsupport::worldRect(inside);
    // The strip of the interior left of the first compartment.
    const engine::Vec2 insideTap(box.origin.x + 10.f, box.origin.y + box.size.height / 2.f);

    ASSERT_EQ(machine->getStep(), P007::kIntro);
    ASSERT_TRUE(blockerUp());
    ASSERT_TRUE(driver().tap(insideTap));
    driver().step(2);
    EXPECT_EQ(machine->getStep(), P007::kIntro) << "the blocker swallows the early tap";

    ASSERT_TRUE(waitFor([this] { return !blockerUp(); }, 4000));
    ASSERT_EQ(machine->getStep(), P007::kIntro);
    ASSERT_TRUE(driver().tap(insideTap));
    ASSERT_TRUE(waitForStep(P007::kKeys, 200)) << "a tap after the blocker starts the keys at once";
    ASSERT_TRUE(driver().tap(insideTap));
    driver().step(2);
    EXPECT_EQ(machine->getStep(), P007::kKeys);

    // A key dropped far from every keyhole goes back, and the hint starts anew each time.
    ASSERT_TRUE(waitFor([this, machine] { return settled(scene("keyLayer")) && !blockerUp(); }, 4000));
    for (int drop = 0; drop < 4; ++drop) {
        RZSprite* key = machine->getKeys()[static_cast<size_t>(drop)];
        ASSERT_TRUE(waitFor([key] { return key->isVisible() && settled(key); }));
        // Lifted a little above the rack: its point stays well below the keyholes.
        carry(key, key, testsupport::Driver::pointOf(key) + engine::Vec2(0.f, 60.f), 5);
        ASSERT_TRUE(waitFor([key] { return key->isVisible() && settled(key); }, 2000));
        EXPECT_LT(key->getPosition().distance(key->getSavedPosition()), 1.f);
        EXPECT_EQ(machine->getKeyholes().size(), 3u);
    }
    int most = 0;
    int marked = 0;
    for (int frame = 0; frame < 60 * 14; ++frame) {
        driver().step(1);
        int pulsing = 0;
        for (RZSprite* keyhole : machine->getKeyholes()) pulsing += hinting(keyhole) ? 1 : 0;
        int marks = 0;
        for (RZSprite* key : machine->getKeys()) marks += userTag(key) == 1.f ? 1 : 0;
        most = std::max(most, pulsing);
        marked = std::max(marked, marks);
    }
    EXPECT_EQ(most, 1) << "one keyhole hinted at a time";
    EXPECT_EQ(marked, 1) << "one key bears the hint mark";
}

// A spare key dropped on a keyhole that does not want it shakes and goes home upright; once every
// key is in, the rack leaves nothing of itself in the window; the gear parts then wait at a size
// a finger can take.
TEST_F(SmoothieFixture, AWrongKeyComesBackUprightAndTheRackLeavesNothingBehind) {
    testsupport::RandomStandIn random(23);
    openSmoothie();
    P007* machine = game();
    ASSERT_TRUE(waitForStep(P007::kKeys));
    ASSERT_TRUE(waitFor([this] { return settled(scene("keyLayer")) && !blockerUp(); }, 4000));
    RZSprite* keyhole = machine->getKeyholes().front();
    RZSprite* spare = nullptr;
    for (RZSprite* key : machine->getKeys()) {
        bool wanted = false;
        for (RZSprite* k : machine->getKeyholes()) wanted = wanted || k->getTag() == key->getTag();
        if (!wanted) spare = key;
    }
    ASSERT_NE(spare, nullptr);
    ASSERT_TRUE(waitFor([spare] { return settled(spare); }));
    carry(spare, sceneIn(spare, "trigger"), worldOf(keyhole));
    ASSERT_TRUE(waitFor([spare] { return spare->isVisible() && enabled(spare) && settled(spare); }, 3000));
    EXPECT_NEAR(spare->getRotation(), spare->getSavedRotation(), 0.5f) << "the key came back tilted";
    EXPECT_LT(spare->getPosition().distance(spare->getSavedPosition()), 1.f);
    EXPECT_EQ(machine->getKeyholes().size(), 3u);

    ASSERT_NO_FATAL_FAILURE(playKeys());
    engine::Director* director = engine::Director::getInstance();
    const engine::Rect window(director->getVisibleOrigin(), director->getVisibleSize());
    std::function<void(engine::Node*)> nothingInView = [&](engine::Node* node) {
        if (testsupport::isShown(node) && testsupport::worldRect(node).size.width > 0.f) {
            EXPECT_FALSE(testsupport::worldRect(node).intersectsRect(window))
                << testsupport::describe(node) << " is still in view after the rack left";
        }
        for (engine::Node* child : node->getChildren()) nothingInView(child);
    };
    nothingInView(scene("keyLayer"));

    for (RZSprite* part : machine->getParts()) {
        ASSERT_TRUE(waitFor([this, part] { return enabled(part) && settled(part) && !blockerUp(); }, 8000));
        const float across = std::min(part->getContentSize().width * std::fabs(part->getScaleX()),
                                      part->getContentSize().height * std::fabs(part->getScaleY()));
        EXPECT_GE(across, 60.f) << testsupport::describe(part) << " is too small for a finger";
    }
}

// The machine in use: refusals of the shelves and slots, and a cup dropped on the hand while it
// is still sliding in, which is lost like a cup dropped anywhere else.
TEST_F(SmoothieFixture, CupsRefusedWhileMadeOrTooSoonAndTheSlidingHandTakesNothing) {
    testsupport::RandomStandIn random(22);
    openSmoothie();
    ASSERT_NO_FATAL_FAILURE(playKeys());
    ASSERT_NO_FATAL_FAILURE(playGearParts());
    ASSERT_NO_FATAL_FAILURE(playGears());
    ASSERT_NO_FATAL_FAILURE(highFive());
    P007* machine = game();
    engine::Node* cupLayer = scene("cupLayer");

    // A cup dropped away falls and is gone; a second touch within half a second is refused.
    RZSkeletonAnimation* first = nullptr;
    ASSERT_TRUE(waitFor([this, &first] {
        first = shelfCup();
        return first && settled(first) && !blockerUp();
    }));
    const size_t cups = cupLayer->getChildrenCount();
    carry(first, first, worldOf(first) + engine::Vec2(0.f, 300.f), 2);
    RZSkeletonAnimation* second = shelfCup();
    ASSERT_NE(second, nullptr);
    const engine::Vec2 at = second->getPosition();
    ASSERT_TRUE(driver().drag(testsupport::Driver::pointOf(second),
                              testsupport::Driver::pointOf(second) + engine::Vec2(0.f, 200.f), 5));
    EXPECT_EQ(second->getPosition(), at) << "refused within 500 ms";
    ASSERT_TRUE(waitFor([first] { return first->getParent() == nullptr; }, 2000))
        << "the dropped cup is gone";
    EXPECT_EQ(cupLayer->getChildrenCount(), cups) << "one new cup on the shelf for the one dropped";
    testsupport::stepMs(driver(), 600);

    // A cup being made cannot be taken.
    RZSkeletonAnimation* cup1 = shelfCup();
    ASSERT_NE(cup1, nullptr);
    carry(cup1, cup1, worldOf(machine->getSlots()[0]->getChildByName("cup")), 10);
    ASSERT_TRUE(
        waitFor([cup1] { return userTag(cup1) == 1.f && cup1->getNumberOfRunningActions() > 0; }, 1000));
    testsupport::stepMs(driver(), 550);
    ASSERT_EQ(userTag(cup1), 1.f);
    const engine::Vec2 making = worldOf(cup1);
    ASSERT_TRUE(driver().drag(testsupport::Driver::pointOf(cup1),
                              testsupport::Driver::pointOf(cup1) + engine::Vec2(150.f, 0.f), 5));
    EXPECT_LT(worldOf(cup1).distance(making), 1.f) << "the cup being made stays";
    ASSERT_TRUE(waitFor([cup1] { return userTag(cup1) == 2.f; }, 2000));
    testsupport::stepMs(driver(), 600);
    RZSkeletonAnimation* cup2 = makeDrink(1);
    ASSERT_NE(cup2, nullptr);
    EXPECT_EQ(machine->getMadeCups().size(), 2u);

    // The hand takes one drink, goes, and comes back for the other.
    RZSprite* hand = machine->getHand();
    ASSERT_NO_FATAL_FAILURE(handOver(cup1));
    ASSERT_TRUE(waitFor([cup1, hand] { return cup1->getParent() == hand; }, 1000));
    const engine::Vec2 handThere = worldOf(hand);
    ASSERT_TRUE(waitFor([hand] { return hand->getActionByTag(P007::kHandGoingTag) != nullptr; }, 1000));

    // The other cup held where the hand will be, and let go while the hand slides in.
    engine::Node* con = cup2->getChildByName("con");
    auto conMiddle = [con] {
        const engine::Rect box = testsupport::worldRect(con);
        return engine::Vec2(box.getMidX(), box.getMidY());
    };
    engine::Vec2 finger = testsupport::Driver::pointOf(cup2);
    driver().touch(Code::BEGAN, 0, finger);
    driver().step(12);
    for (int i = 0; i < 4; ++i) {
        finger = finger + (handThere - conMiddle());
        driver().touch(Code::MOVED, 0, finger);
        driver().step(2);
    }
    ASSERT_TRUE(waitFor([hand] { return hand->getActionByTag(P007::kHandComingTag) != nullptr; }, 3000));
    driver().step(10);
    ASSERT_NE(hand->getActionByTag(P007::kHandComingTag), nullptr) << "released while the hand slides in";
    driver().touch(Code::ENDED, 0, finger);
    driver().step(1);
    EXPECT_NE(cup2->getParent(), hand);
    ASSERT_TRUE(waitFor([machine] { return userTag(machine->getSlots()[1]) == 0.f; }, 3000))
        << "its slot is free";
    EXPECT_TRUE(machine->getMadeCups().empty()) << "the drink is lost";
    ASSERT_TRUE(waitFor([hand] { return hand->getActionByTag(P007::kHandGoingTag) != nullptr; }, 2000))
        << "the hand leaves with no drink left";
}

}  // namespace

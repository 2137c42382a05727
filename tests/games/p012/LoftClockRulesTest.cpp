#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "framework/layout/RZLayerJson.h"
#include "games/p012/ClockHands.h"
#include "games/p012/NumberPicker.h"
#include "games/p012/P012.h"
#include "support/game/GameStage.h"

namespace {

TEST(LoftClockHands, AFingerMoveTurnsTheHandSlowedAndCapped) {
    struct Case {
        float finger, hand;
    } cases[] = {
        {0.f, 0.f},   {5.f, 3.5f},   {8.f, 5.6f},    {-8.f, -5.6f},  {9.f, 5.04f},     {-30.f, -16.8f},
        {50.f, 28.f}, {60.f, 33.6f}, {107.f, 33.6f}, {200.f, 33.6f}, {-107.f, -33.6f}, {-180.f, -33.6f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ClockHands::turnFor(c.finger), c.hand, 1e-3f) << "finger " << c.finger;
}

TEST(LoftClockHands, TheHourHandFollowsAndJumpsBackAtZero) {
    EXPECT_FLOAT_EQ(ClockHands::hourFor(2970.f), 247.5f) << "a quarter past eight";
    EXPECT_FLOAT_EQ(ClockHands::hourFor(0.f), 0.f);
    EXPECT_NEAR(ClockHands::hourFor(-0.01f), -359.01f / 12.f, 1e-3f) << "just under one hour mark back";
    EXPECT_NEAR(ClockHands::hourFor(-360.f), -(360.f + 359.f) / 12.f, 1e-3f);
    struct Case {
        float minutes;
        bool twelve;
    } cases[] = {{0.f, true},    {9.9f, true},    {10.f, false},   {350.f, false},  {350.5f, false},
                 {351.f, true},  {2520.f, true},  {2529.f, true},  {2530.f, false}, {-5.f, true},
                 {-355.f, true}, {-345.f, false}, {-4680.f, true}, {90.f, false}};
    for (const Case& c : cases) EXPECT_EQ(ClockHands::nearTwelve(c.minutes), c.twelve) << c.minutes;
}

// Turning back from a quarter past eight in even steps no longer than a brisk finger's: the
// mendings fall at eight o'clock and then every two hours, going below zero from the fifth on.
TEST(LoftClockHands, TurningBackPassesAnHourMarkEveryTwoHours) {
    for (float step : {1.f, 5.6f, 8.4f}) {
        ClockHands hands;
        hands.start();
        std::vector<float> marks;
        while (marks.size() < 11 && hands.minutes() > -6000.f) {
            hands.turn(-step);
            if (hands.passHourMark()) marks.push_back(hands.minutes());
        }
        ASSERT_EQ(marks.size(), 11u) << "step " << step;
        for (size_t k = 0; k < marks.size(); ++k)
            EXPECT_NEAR(marks[k], 2520.f - 720.f * static_cast<float>(k), 10.f)
                << "step " << step << ", mending " << k;
        EXPECT_LT(marks[4], 0.f);
        EXPECT_GT(marks[3], 0.f);
    }
}

TEST(LoftClockHands, APassWhileTurningForwardsOnlyMovesTheMark) {
    ClockHands hands;
    hands.start();
    // Forwards from a quarter past eight to past ten: the mark moves at ten, 720 from 3240 back.
    hands.beginTouch();
    bool passed = false;
    while (hands.minutes() < 3620.f) {
        hands.turn(5.f);
        passed = hands.passHourMark() || passed;
    }
    EXPECT_FALSE(passed) << "3600 lies only 360 from the mark";
    while (hands.minutes() < 3970.f) {
        hands.turn(5.f);
        passed = hands.passHourMark() || passed;
    }
    EXPECT_TRUE(passed);
    EXPECT_NEAR(hands.mark(), 3960.f, 10.f);
    EXPECT_TRUE(hands.endedForwards());
    hands.backToTouchBegin();
    EXPECT_FLOAT_EQ(hands.minutes(), ClockHands::kStartMinutes);
}

TEST(LoftClockHands, StillHandsPassNoMark) {
    ClockHands hands;
    hands.start();
    hands.turn(-450.f);  // straight onto eight o'clock
    EXPECT_TRUE(hands.passHourMark());
    EXPECT_FALSE(hands.passHourMark()) << "the hour hand has not moved since";
}

// The close-up's parts as the pack lays them out: over a thousand draws, five numbers are always
// taken, so the number stage can always end.
TEST(LoftClockNumbers, FiveAreAlwaysTakenFromTheCloseUpParts) {
    testsupport::GameStage stage;
    if (!stage.ready()) GTEST_SKIP() << "no headless GL";
    stage.usePack();
    RZLayerJson* closeUp = RZLayerJson::create(P012::kCloseUpLayout);
    ASSERT_NE(closeUp, nullptr);
    closeUp->retain();
    std::vector<std::vector<int>> tags;
    for (engine::Node* part : closeUp->getSubNode("piece")->getChildren()) {
        tags.emplace_back();
        for (engine::Node* child : part->getChildren()) tags.back().push_back(child->getTag());
    }
    ASSERT_EQ(tags.size(), 6u);
    std::vector<bool> everTaken(13, false);
    for (uint32_t seed = 1; seed <= 1000; ++seed) {
        std::mt19937 random(seed);
        std::shuffle(tags.begin(), tags.end(), random);
        const auto taken = NumberPicker::pick(tags, P012::kNumbersToPlace, [&random](int n) {
            return static_cast<int>(random() % static_cast<uint32_t>(n));
        });
        ASSERT_EQ(taken.size(), 5u) << "seed " << seed;
        for (const auto& [p, c] : taken) {
            const int tag = tags[static_cast<size_t>(p)][static_cast<size_t>(c)];
            ASSERT_NE(tag, NumberPicker::kNotANumber);
            ASSERT_NE(closeUp->getSubNode("hole_" + std::to_string(tag)), nullptr)
                << "number " << tag << " has a hole";
            everTaken[static_cast<size_t>(tag)] = true;
        }
    }
    for (int n = 1; n <= 12; ++n)
        EXPECT_TRUE(everTaken[static_cast<size_t>(n)]) << "number " << n << " can come loose";
    closeUp->release();
}

TEST(LoftClockNumbers, PicksFromTheStartOnSkippingFittings) {
    const std::vector<std::vector<int>> tags = {{123, 1, 2}, {123, 3, 4}, {5}, {123, 6, 7}};
    // Starts 2, 0, 0, 1: part one gives 2, part two 3 and 4, part three 5, and part four 6.
    std::vector<int> starts = {2, 0, 0, 1};
    size_t next = 0;
    const auto taken = NumberPicker::pick(tags, 5, [&](int) { return starts[next++]; });
    std::vector<int> got;
    for (const auto& [p, c] : taken) got.push_back(tags[static_cast<size_t>(p)][static_cast<size_t>(c)]);
    EXPECT_EQ(got, (std::vector<int>{2, 3, 4, 5, 6}));
    // A layout whose numbers all come first can fall short; the game then waits for those it took.
    const std::vector<std::vector<int>> early = {{1, 123, 123}, {2, 123, 123}};
    next = 0;
    starts = {1, 1};
    EXPECT_TRUE(NumberPicker::pick(early, 5, [&](int) { return starts[next++]; }).empty());
}

}  // namespace

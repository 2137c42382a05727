#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../LayerStage.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "engine/director/Director.h"
#include "engine/label/Label.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "support/Gestures.h"
#include "support/Monkey.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "town/reward/Reward.h"

namespace {

using testsupport::stepUntil;

class RewardPopup : public townlayers::LayerStage,
                    public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape window() const override { return GetParam(); }
    // Yesterday's total and today's smileys, as the store holds them on a new day's morning.
    Reward* open(int yesterday, int today, int pendant = 0) {
        manager()->setSmileyCount(yesterday + today);
        manager()->setSmileyCountWithCurrent(today);
        manager()->setPendantIndex(pendant);
        Reward* reward = Reward::create(map);
        if (!reward) return nullptr;
        reward->setOnHideCallBack([this] { ++hidden; });
        reward->show();
        return reward;
    }
    ::testing::AssertionResult untilHidden(int limitMs = 30000) {
        return stepUntil(
            driver(), [this] { return hidden > 0; }, limitMs,
            [this] { return testsupport::describeTree(map, 4); });
    }
    std::vector<int> litPendants(Reward* reward) const {
        std::vector<int> lit;
        for (size_t i = 0; i < reward->getPendantIcons().size(); ++i)
            if (!reward->getPendantIcons()[i]->isGrayEnabled()) lit.push_back(static_cast<int>(i) + 1);
        return lit;
    }
    int hidden = 0;
};

TEST(RewardLevels, EachCountGivesItsLevelAndShare) {
    const struct {
        int smileys, level;
        float fraction;
    } cases[] = {{0, 1, 0.f},  {1, 1, 1.f},  {2, 2, 0.25f},   {4, 2, 0.75f},        {5, 2, 1.f},
                 {8, 3, 0.5f}, {11, 3, 1.f}, {12, 4, 0.125f}, {88, 9, 17.f / 18.f}, {89, 9, 1.f}};
    for (const auto& c : cases) {
        int level = 0;
        float fraction = -1.f;
        Reward::calculateSmiley(c.smileys, level, fraction);
        EXPECT_EQ(level, c.level) << c.smileys;
        EXPECT_FLOAT_EQ(fraction, c.fraction) << c.smileys;
    }
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(Reward::levelTotal(k), k * k + k - 1);
}

TEST_P(RewardPopup, ItIsDueOnlyWithSmileysSinceTheLastOne) {
    manager()->setSmileyCount(12);
    manager()->setSmileyCountWithCurrent(0);
    EXPECT_FALSE(Reward::isDue()) << "a total without new smileys shows no reward";
    manager()->setSmileyCountWithCurrent(2);
    EXPECT_TRUE(Reward::isDue());
}

// The bar catches up with yesterday without awarding anything, then the coins take it on; every
// level completed today awards its pendant, and the last one reached is stored.
TEST_P(RewardPopup, PendantsAreAwardedForTheLevelsCompletedToday) {
    const struct {
        int yesterday, today, pendantBefore;
        int pendant, oldPendant;  // stored afterwards
        std::vector<int> lit;
    } cases[] = {
        {0, 1, 0, 1, 0, {1}},        // level 1 filled from empty
        {4, 3, 0, 2, 0, {1, 2}},     // level 2 at 0.75 runs on into level 3
        {0, 6, 0, 2, 1, {1, 2}},     // two levels in one morning
        {8, 3, 2, 3, 2, {1, 2, 3}},  // exactly 11: level 3 complete
        {5, 3, 2, 2, -1, {1, 2}},    // yesterday already completed level 2: nothing new today
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("yesterday " + std::to_string(c.yesterday) + ", today " + std::to_string(c.today));
        hidden = 0;
        manager()->setNewPendant(false);
        Reward* reward = open(c.yesterday, c.today, c.pendantBefore);
        ASSERT_NE(reward, nullptr);
        reward->retain();
        ASSERT_TRUE(untilHidden());
        EXPECT_EQ(store()->getIntegerForKey("pandant_index", -1), c.pendant);
        EXPECT_EQ(manager()->isNewPendant(), c.pendant != c.pendantBefore);
        if (c.pendant != c.pendantBefore) {
            EXPECT_EQ(store()->getIntegerForKey("pandant_old_index", -1), c.oldPendant);
        }
        EXPECT_EQ(litPendants(reward), c.lit);
        auto* counter = reward->getLayout()->getSubLabel("BitmapFontLabel_1");
        EXPECT_EQ(counter->getString(), std::to_string(c.yesterday + c.today));
        reward->release();
        driver().step(60);
        EXPECT_EQ(map->getChildrenCount(), 0u) << "the dialog removes itself";
    }
}

TEST_P(RewardPopup, TheCounterStartsAtYesterdaysTotalAndCountsEachCoin) {
    Reward* reward = open(4, 3);
    ASSERT_NE(reward, nullptr);
    auto* counter = reward->getLayout()->getSubLabel("BitmapFontLabel_1");
    EXPECT_EQ(counter->getString(), "4");
    ASSERT_TRUE(stepUntil(
        driver(), [counter] { return counter->getString() == "5"; }, 5000));
    ASSERT_TRUE(stepUntil(
        driver(), [counter] { return counter->getString() == "7"; }, 5000));
}

// Closed early, the levels not yet shown stay unawarded (the dress-up room offers them later).
TEST_P(RewardPopup, TheBackKeyClosesItAtOnceAndLeavesThePendant) {
    Reward* reward = open(4, 3);
    ASSERT_NE(reward, nullptr);
    testsupport::stepMs(driver(), 1000);
    driver().pressKey(testsupport::Driver::KeyCode::KEY_BACK);
    EXPECT_EQ(hidden, 1);
    testsupport::stepMs(driver(), 15000);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(store()->getIntegerForKey("pandant_index", -1), 0);
    EXPECT_EQ(map->getChildrenCount(), 0u);
}

// The end of the bar and the back key may both ask to close it: the map hears of it once.
TEST_P(RewardPopup, ClosingByTheBackKeyDuringTheFinalFadeHidesOnce) {
    Reward* reward = open(0, 1);
    ASSERT_NE(reward, nullptr);
    engine::Node* veil = reward->getLayout()->getSubNode("fadeLayer");
    ASSERT_TRUE(stepUntil(
        driver(), [veil] { return veil->getOpacity() > 200; }, 20000));
    driver().pressKey(testsupport::Driver::KeyCode::KEY_BACK);
    testsupport::stepMs(driver(), 3000);
    EXPECT_EQ(hidden, 1);
}

TEST_P(RewardPopup, LooksLikeItsGoldenWithAPendantLit) {
    Reward* reward = open(0, 2);
    ASSERT_NE(reward, nullptr);
    ASSERT_TRUE(stepUntil(
        driver(), [this, reward] { return litPendants(reward) == std::vector<int>{1}; }, 20000));
    EXPECT_EQ(testsupport::opacityOf(reward->getLayout()->getSubNode("fadeLayer")), 0);
    EXPECT_TRUE(driver().matchesGolden(MIREL_TEST_DIR "/goldens/reward_pendant_lit.png", 2));
}

// The popup answers no finger: taps on it, wherever they land, neither close it nor reach the map,
// and it still closes itself when the bar stops, after which the map takes touches again.
TEST_P(RewardPopup, TapsNeitherCloseItNorReachTheMapAndItClosesItself) {
    RZLayer* under = RZLayer::create();
    under->setContentSize(engine::Director::getInstance()->getWinSize());
    int mapTaps = 0;
    under->setOnClick([&mapTaps](engine::Node*, RZTouchEvent*) { ++mapTaps; });
    map->addChild(under, 0);
    Reward* reward = open(4, 3);
    ASSERT_NE(reward, nullptr);
    // The middle, a pendant and two corners of what the window shows.
    const engine::Rect seen = driver().visibleWindow();
    const engine::Vec2 middle(seen.getMidX(), seen.getMidY());
    const engine::Vec2 spots[] = {middle,
                                  testsupport::Driver::pointOf(reward->getPendantIcons().front()),
                                  {seen.getMinX() + 10.f, seen.getMinY() + 10.f},
                                  {seen.getMaxX() - 10.f, seen.getMaxY() - 10.f}};
    for (int round = 0; round < 3 && hidden == 0; ++round) {
        for (const engine::Vec2& at : spots) {
            driver().tap(at);
            testsupport::stepMs(driver(), 500);
        }
    }
    EXPECT_EQ(mapTaps, 0) << "the popup keeps the map's touches";
    EXPECT_EQ(hidden, 0) << "a tap is not a way to close it";
    ASSERT_TRUE(untilHidden());
    // Its content is gone at once, but the dialog stays over the map for a moment while it closes.
    driver().tap(middle);
    EXPECT_EQ(mapTaps, 0) << "nor while it closes";
    testsupport::stepMs(driver(), 1000);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(map->getChildrenCount(), 1u) << "the dialog removes itself";
    driver().tap(middle);
    driver().step(2);
    EXPECT_EQ(mapTaps, 1);
}

TEST_P(RewardPopup, MonkeyOnTheReward) {
    testsupport::RandomStandIn random(testsupport::monkeySeed(61));
    ASSERT_NE(open(4, 3), nullptr);
    testsupport::MonkeyOptions options;
    options.seed = random.seed();
    options.actions = testsupport::monkeyTouches(150);
    options.allowed = {"sound file"};
    // The popup answers no touch (only the back key or its own end closes it), so each reopening is
    // what shows the monkey it is not locked.
    int opened = 0;
    options.afterEach = [this, &opened](int) {
        ASSERT_LE(hidden, 1);
        if (hidden == 1 && map->getChildrenCount() == 0) {
            hidden = 0;
            ASSERT_NE(open(8, 3, 2), nullptr);
            ++opened;
        }
    };
    options.screensOpened = [&opened] { return opened; };
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

}  // namespace

INSTANTIATE_AT_WINDOW_SHAPES(RewardPopup);

/*
 * Checks how a toolbar answers the back and menu keys, how its music button follows the sound
 * state and what happens to a button whose picture is missing. The tests build bars with makeBar
 * and add, lift keys at chosen times or tap buttons, then read the clicks and backCalls that the
 * bar's callbacks filled in. The key switch, the last key times and the mute flags are static, so
 * they outlive a bar. The base SetUp resets them, but presses within one test must still be spaced
 * on purpose.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetStage.h"
#include "core/widgets/TQToolbar.h"
#include "engine/node/Node.h"
#include "framework/buttons/RZButton.h"
#include "framework/utils/RZUtils.h"

using engine::Node;
using KeyCode = testsupport::Driver::KeyCode;

namespace {

class TQToolbarTest : public WidgetStage {
protected:
    void SetUp() override {
        WidgetStage::SetUp();
        // A skip in the base SetUp returns from that function alone. Without this check the
        // pictures would be written with dir still empty.
        if (IsSkipped()) return;
        writePictures({{"button/back.png", 80, 80, {230, 90, 60, 255}},
                       {"button/home.png", 80, 80, {60, 160, 230, 255}},
                       {"button/cancel.png", 80, 80, {200, 200, 60, 255}},
                       {"button/music_def_on.png", 80, 80, {90, 200, 90, 255}},
                       {"button/music_def_off.png", 80, 80, {120, 120, 120, 255}}});
    }

    // A bar on the scene that notes the tag of every click it reports and every back callback.
    TQToolbar* makeBar(bool withBackCallback) {
        TQToolbar* bar =
            TQToolbar::create([this](Node* node, RZTouchEvent*) { clicks.push_back(node->getTag()); });
        // Without this callback, a bar that also lacks a back, home or cancel button gives the
        // back key nothing to do. The topmost-bar test relies on that.
        if (withBackCallback) bar->setOnBackKey([this] { ++backCalls; });
        scene->addChild(bar);
        return bar;
    }
    RZButton* add(TQToolbar* bar, const char* file, int tag, float x = 200.f) {
        return bar->addButton(file, x, 300.f, tag, 1.f, nullptr, nullptr, 0, 0);
    }

    std::vector<int> clicks;
    int backCalls = 0;
};

// The tag decides what the key presses: 3103 is back, 3105 home and 3104 cancel, while the buttons
// here share one picture. Cancel is added first in the mixed rows, so taking the first button
// found would fail.
TEST_F(TQToolbarTest, BackKeyPressesBackThenHomeThenCancelAndRunsTheCallback) {
    enum Setup { kNone, kDisabled, kHidden, kHiddenInvisibleKey };
    struct Case {
        const char* what;
        std::vector<int> tags;  // buttons on the bar
        Setup back;             // how the first listed button is set up
        bool callback;
        std::vector<int> pressed;
        int backCalls;
    } cases[] = {
        {"back wins over cancel", {3104, 3103}, kNone, false, {3103}, 0},
        {"home wins over cancel", {3104, 3105}, kNone, true, {3105}, 1},
        {"cancel alone", {3104}, kNone, false, {3104}, 0},
        {"a disabled back button is not pressed, the callback still runs", {3103}, kDisabled, true, {}, 1},
        {"a hidden back button is not pressed", {3103}, kHidden, true, {}, 1},
        {"a hidden back button is pressed on a bar that allows it",
         {3103},
         kHiddenInvisibleKey,
         false,
         {3103},
         0},
        {"no button: only the callback", {}, kNone, true, {}, 1},
        {"an unrelated tag is not a back button", {109}, kNone, true, {}, 1},
    };
    // The time of the last back press is static and survives its bar, so the cases run 1000 ms
    // apart, beyond the 800 ms in which a second press is dropped.
    int64_t at = nowMs() + 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clicks.clear();
        backCalls = 0;
        TQToolbar* bar = makeBar(c.callback);
        for (size_t i = 0; i < c.tags.size(); ++i) {
            RZButton* button = add(bar, "button/back.png", c.tags[i], 200.f + 100.f * static_cast<float>(i));
            ASSERT_NE(button, nullptr);
            if (i + 1 != c.tags.size()) continue;
            if (c.back == kDisabled) button->setEnabled(false, true);
            if (c.back == kHidden || c.back == kHiddenInvisibleKey) button->setVisible(false);
            if (c.back == kHiddenInvisibleKey) bar->setInvisibleBackKey(true);
        }
        driver.step(1);
        releaseKeyAt(KeyCode::KEY_BACK, at);
        EXPECT_EQ(clicks, c.pressed);
        EXPECT_EQ(backCalls, c.backCalls);
        // The old bar has to leave, or the next press could fall through to it when the new bar
        // has nothing to press.
        bar->removeFromParent();
        at += 1000;
    }
}

TEST_F(TQToolbarTest, BackKeyPressesLessThanOrExactly800MsApartAreOne) {
    struct Case {
        int64_t gapMs;
        int calls;
    } cases[] = {{800, 1}, {801, 2}, {100, 1}, {2000, 2}};
    // A callback and no buttons, so backCalls is simply the number of presses that were accepted.
    makeBar(true);
    driver.step(1);
    int64_t at = nowMs() + 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gapMs);
        backCalls = 0;
        releaseKeyAt(KeyCode::KEY_BACK, at);
        releaseKeyAt(KeyCode::KEY_BACK, at + c.gapMs);
        EXPECT_EQ(backCalls, c.calls);
        // Counts from the second release, so pairs stay apart: after a gap of 800 the next pair
        // starts at 1800, clear of both earlier presses.
        at += c.gapMs + 1000;
    }
}

TEST_F(TQToolbarTest, OnePressReachesOnlyTheTopmostOfSeveralBars) {
    std::vector<std::string> heard;
    TQToolbar* under = TQToolbar::createBackKey([&] { heard.push_back("under"); });
    TQToolbar* over = TQToolbar::createBackKey([&] { heard.push_back("over"); });
    scene->addChild(under, 1);
    scene->addChild(over, 2);
    driver.step(1);
    releaseKeyAt(KeyCode::KEY_BACK, nowMs() + 100);
    EXPECT_EQ(heard, std::vector<std::string>{"over"});

    // A hidden bar neither acts nor uses up the press.
    heard.clear();
    over->setVisible(false);
    // 1000 ms rules out the 800 ms spacing as a reason for a bar to stay silent.
    releaseKeyAt(KeyCode::KEY_BACK, nowMs() + 1000);
    EXPECT_EQ(heard, std::vector<std::string>{"under"});

    // Nor does a bar on top with nothing for the back key to press.
    heard.clear();
    TQToolbar* musicOnly = makeBar(false);
    // Order 3 puts this bar above the hidden one at 2 and the listening one at 1.
    scene->reorderChild(musicOnly, 3);
    add(musicOnly, "button/music_def_on.png", 3102);
    driver.step(1);
    releaseKeyAt(KeyCode::KEY_BACK, nowMs() + 1000);
    EXPECT_EQ(heard, std::vector<std::string>{"under"});
    EXPECT_TRUE(clicks.empty());
}

TEST_F(TQToolbarTest, BackKeySwitchSilencesTheBackKeyButNotTheMenuKey) {
    TQToolbar* bar = makeBar(true);
    add(bar, "button/back.png", 3103);
    driver.step(1);
    // The switch belongs to the class, not to this bar, and stays off until it is set again below.
    TQToolbar::setBackKeyEnabled(false);
    releaseKeyAt(KeyCode::KEY_BACK, nowMs() + 100);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(backCalls, 0);

    releaseKeyAt(KeyCode::KEY_MENU, nowMs() + 100);
    ASSERT_EQ(bridge.callsOf(16).size(), 1u);
    EXPECT_EQ(bridge.callsOf(16)[0].text, "");
    // The menu key keeps its own 800 ms spacing.
    releaseKeyAt(KeyCode::KEY_MENU, nowMs() + 800);
    EXPECT_EQ(bridge.callsOf(16).size(), 1u);
    // The clock now stands at the refused press, so this one comes 801 ms after it and 1601 ms
    // after the accepted one.
    releaseKeyAt(KeyCode::KEY_MENU, nowMs() + 801);
    EXPECT_EQ(bridge.callsOf(16).size(), 2u);

    TQToolbar::setBackKeyEnabled(true);
    // About 1800 ms have passed since the silenced back press, so the spacing cannot swallow this
    // one.
    releaseKeyAt(KeyCode::KEY_BACK, nowMs() + 100);
    EXPECT_EQ(clicks, std::vector<int>{3103});
}

TEST_F(TQToolbarTest, BarUnderAHiddenParentIgnoresBothKeys) {
    Node* holder = Node::create();
    scene->addChild(holder);
    TQToolbar* bar = TQToolbar::createBackKey([this] { ++backCalls; });
    holder->addChild(bar);
    // The bar's own visible flag stays on, so it has to take its ancestors into account.
    holder->setVisible(false);
    driver.step(1);
    releaseKeyAt(KeyCode::KEY_BACK, nowMs() + 1000);
    releaseKeyAt(KeyCode::KEY_MENU, nowMs() + 1000);
    EXPECT_EQ(backCalls, 0);
    EXPECT_TRUE(bridge.callsOf(16).empty());
}

TEST_F(TQToolbarTest, MusicButtonSwitchesAllSoundAndShowsTheMatchingPicture) {
    TQToolbar* bar = makeBar(false);
    RZButton* music = add(bar, "button/music_def_on.png", 3102, 400.f);
    ASSERT_NE(music, nullptr);
    driver.step(1);
    ASSERT_FALSE(RZUtils::getIsBGMusicMute());
    EXPECT_EQ(music->getSpriteFileName(), "button/music_def_on.png");

    ASSERT_TRUE(driver.tap(music));
    EXPECT_TRUE(RZUtils::getIsBGMusicMute());
    EXPECT_TRUE(RZUtils::getIsEffectMute());
    EXPECT_EQ(music->getSpriteFileName(), "button/music_def_off.png");
    EXPECT_EQ(clicks, std::vector<int>{3102});

    ASSERT_TRUE(driver.tap(music));
    EXPECT_FALSE(RZUtils::getIsBGMusicMute());
    EXPECT_FALSE(RZUtils::getIsEffectMute());
    EXPECT_EQ(music->getSpriteFileName(), "button/music_def_on.png");

    // A bar that comes on stage while sound is off shows the off picture at once, with its own
    // pictures when it names them.
    RZUtils::setIsBGMusicMute(true);
    TQToolbar* other = TQToolbar::create(nullptr);
    other->setMusicButtonFile("button/home.png", "button/cancel.png");
    // The button is added while the bar is still off stage. No frame runs before the check, so the
    // picture must change during addChild.
    RZButton* second = add(other, "button/music_def_on.png", 3102);
    scene->addChild(other);
    EXPECT_EQ(second->getSpriteFileName(), "button/cancel.png");
}

TEST_F(TQToolbarTest, ButtonThatCannotLoadIsNotAdded) {
    TQToolbar* bar = makeBar(false);
    // SetUp writes no such picture, so the load fails: the caller gets null and tag 7 stays
    // unknown to the bar.
    EXPECT_EQ(add(bar, "button/missing.png", 7), nullptr);
    EXPECT_EQ(bar->getButtonByTag(7), nullptr);
}

}  // namespace

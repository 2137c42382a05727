/*
 * Covers the base dialog's life from hidden through showing, shown and closing, and what it does
 * with input on the way. isShowing turns true as soon as show is called and stays true until the
 * close animation has ended, while isShown waits for the show animation. The tests step the clock
 * to both sides of these moments. They also check which button the back key or an outside tap
 * presses, and when touches reach the layer underneath.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogStage.h"
#include "core/widgets/TQToolbar.h"
#include "framework/layers/RZLayer.h"

using engine::Node;
using engine::Vec2;
using KeyCode = testsupport::Driver::KeyCode;

namespace {

class TQModalDialogTest : public DialogStage {};

TEST_F(TQModalDialogTest, ClosesOncePerShowAndNeverBeforeTheFirstShow) {
    TQModalDialog* dialog = makeDialog<TQModalDialog>(false);
    driver.step(1);
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_FALSE(dialog->getContent()->isEnabled());

    // Closing a dialog that was never shown has no effect: no callback runs and it stays in the
    // scene.
    dialog->close(1);
    wait(1.f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(dialog->getParent(), scene);

    dialog->show(1);
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_FALSE(dialog->isShown());
    EXPECT_TRUE(dialog->getContent()->isEnabled());
    wait(0.45f);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_NEAR(dialog->getContentNode()->getScale(), 1.f, 1e-4f);

    // A second show while visible restarts nothing and keeps the type.
    dialog->show(2);
    EXPECT_EQ(dialog->getShowType(), 1);
    EXPECT_NEAR(dialog->getContentNode()->getScale(), 1.f, 1e-4f);

    dialog->close(-1);
    // The second call falls into the running close animation and must not report "close" again;
    // the events below hold it once.
    dialog->close(-1);
    EXPECT_FALSE(dialog->getContent()->isEnabled());
    EXPECT_EQ(events, (std::vector<std::string>{"shown", "close"}));
    wait(0.55f);
    // The dialog counts as showing until its close animation is over, somewhere between 0.55 and
    // 0.65 s after close.
    EXPECT_TRUE(dialog->isShowing());
    wait(0.1f);
    EXPECT_FALSE(dialog->isShowing());

    // Without auto remove it stays and can show again.
    wait(0.5f);
    EXPECT_EQ(dialog->getParent(), scene);
    dialog->show(2);
    wait(0.55f);
    EXPECT_TRUE(dialog->isShown());
}

TEST_F(TQModalDialogTest, AutoRemoveLeavesTheParent700MsAfterClose) {
    TQModalDialog* dialog = makeDialog<TQModalDialog>(true);
    // Leaving the parent drops the scene's reference; this one keeps the object alive so that
    // getParent can still be asked afterwards. The release at the end balances it.
    dialog->retain();
    dialog->show(2);
    wait(0.6f);
    dialog->close(-1);
    // The checks at 0.65 s and 0.75 s enclose the 0.7 s after which the dialog removes itself.
    wait(0.65f);
    EXPECT_EQ(dialog->getParent(), scene);
    wait(0.1f);
    EXPECT_EQ(dialog->getParent(), nullptr);
    dialog->release();
}

TEST_F(TQModalDialogTest, UnknownShowTypeShowsNothingAndNeverReportsShown) {
    TQModalDialog* dialog = makeDialog<TQModalDialog>(false);
    dialog->show(7);
    wait(1.f);
    // An unknown type still marks the dialog as showing, although the content stays invisible and
    // isShown never turns true.
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_FALSE(dialog->isShown());
    EXPECT_FALSE(dialog->getContentNode()->isVisible());
    EXPECT_TRUE(events.empty());
}

// The back key looks for the confirm button, tag 3103, and turns to cancel, tag 3104, only when
// there is no confirm. A confirm that is disabled or hidden still blocks the search, so nothing is
// pressed. One without a callback, or no button at all, closes the dialog.
TEST_F(TQModalDialogTest, BackKeyPressesConfirmThenCancelThenCloses) {
    struct Case {
        const char* what;
        std::vector<ButtonSpec> buttons;
        std::vector<int> pressed;
        // False also where a button was pressed: the test's callbacks only note the tag, so the
        // dialog stays open.
        bool closes;
    } cases[] = {
        {"confirm before cancel", {{3104}, {3103}}, {3103}, false},
        {"cancel alone", {{3104}}, {3104}, false},
        {"a disabled confirm: nothing", {{3103, false}, {3104}}, {}, false},
        {"a hidden confirm: nothing", {{3103, true, false}}, {}, false},
        {"a confirm without a callback closes", {{3103, true, true, false}, {3104}}, {}, true},
        {"no button closes", {}, {}, true},
    };
    int64_t at = nowMs() + 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pressed.clear();
        events.clear();
        pressedWithEvent = 0;
        TQModalDialog* dialog = makeDialog<TQModalDialog>(false, c.buttons);
        dialog->show(2);
        wait(0.6f);
        // Keeps the time of each key release at least a second after the one before and at least
        // 100 ms ahead of the present.
        at = std::max(at, nowMs() + 100);
        releaseKeyAt(KeyCode::KEY_BACK, at);
        at += 1000;
        EXPECT_EQ(pressed, c.pressed);
        // A press made by the back key hands the callback a null event, so button callbacks must
        // not rely on having one.
        EXPECT_EQ(pressedWithEvent, 0);
        // Longer than the close animation, so a dialog that began to close has stopped showing by
        // the next check.
        wait(0.7f);
        EXPECT_EQ(dialog->isShowing(), !c.closes);
        dialog->removeFromParent();
    }
}

TEST_F(TQModalDialogTest, BackKeyOfAHiddenOrSilencedDialogDoesNothing) {
    TQModalDialog* dialog = makeDialog<TQModalDialog>(false, {{3103}});
    driver.step(1);
    releaseKeyAt(KeyCode::KEY_BACK, nowMs() + 1000);
    EXPECT_TRUE(pressed.empty());

    dialog->show(2);
    dialog->setKeyEscapeClose(false);
    // Switching the key off takes the back key bar away at once, even while the dialog is visible.
    EXPECT_EQ(dialog->getBackKeyBar(), nullptr);
    wait(0.6f);
    releaseKeyAt(KeyCode::KEY_BACK, nowMs() + 1000);
    EXPECT_TRUE(pressed.empty());
    dialog->setKeyEscapeClose(true);
    releaseKeyAt(KeyCode::KEY_BACK, nowMs() + 1000);
    // Exactly one press: the two earlier releases were dropped, not saved up, and switching the
    // key on again does not make it act twice.
    EXPECT_EQ(pressed, std::vector<int>{3103});
}

TEST_F(TQModalDialogTest, TouchesOutsideTheContentStopAtTheDialog) {
    RZLayer* below = RZLayer::create();
    int belowTaps = 0;
    below->setClickAble(true);
    below->setOnClick([&](Node*, RZTouchEvent*) { ++belowTaps; });
    scene->addChild(below, 0);
    TQModalDialog* dialog = makeDialog<TQModalDialog>(false, {{3104}});
    int outside = 0;
    dialog->setOnClickOutside([&](Node*, RZTouchEvent*) { ++outside; });
    driver.step(1);
    // Well outside the panel, which covers x 481.5 to 881.5 and y 234 to 534.
    const Vec2 corner(40.f, 40.f);

    // Hidden, the dialog takes nothing.
    ASSERT_TRUE(driver.tap(corner));
    EXPECT_EQ(belowTaps, 1);

    dialog->show(2);
    wait(0.6f);
    ASSERT_TRUE(driver.tap(corner));
    EXPECT_EQ(belowTaps, 1);
    EXPECT_EQ(outside, 1);
    // Inside the content the buttons take the taps.
    ASSERT_TRUE(driver.tap(dialog->getContentNode()->getChildByTag(3104)));
    EXPECT_EQ(pressed, std::vector<int>{3104});
    EXPECT_EQ(outside, 1);
    ASSERT_TRUE(driver.tap(dialog->getContentNode()));
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(belowTaps, 1);

    // An outside tap may press the cancel button instead.
    dialog->setClickOutsideClose(true);
    ASSERT_TRUE(driver.tap(corner));
    // The cancel callback ran a second time; the dialog is still open, because that callback does
    // not close it.
    EXPECT_EQ(pressed, (std::vector<int>{3104, 3104}));

    // Switched off again, outside taps do nothing and still stop at the dialog.
    dialog->setClickOutsideClose(false);
    ASSERT_TRUE(driver.tap(corner));
    EXPECT_EQ(pressed.size(), 2u);
    EXPECT_EQ(belowTaps, 1);

    // While it closes it still takes the touches.
    dialog->close(-1);
    // At 0.3 s the close animation is still running, so the layer below gets nothing; after 0.4 s
    // more it has ended and the next tap goes through.
    wait(0.3f);
    ASSERT_TRUE(driver.tap(corner));
    EXPECT_EQ(belowTaps, 1);
    wait(0.4f);
    ASSERT_TRUE(driver.tap(corner));
    EXPECT_EQ(belowTaps, 2);
}

// Here the mask starts to darken at once, without a wait: halfway through 0.4 s it is at half of
// 200. Both values are set before show.
TEST_F(TQModalDialogTest, MaskDarkensOverTheMaskDurationAndCoversTheWindow) {
    TQModalDialog* dialog = makeDialog<TQModalDialog>(false);
    dialog->setMaskOpacity(200);
    dialog->setMaskDuration(0.4f);
    dialog->show(1);
    wait(0.2f);
    EXPECT_NEAR(maskOpacity(dialog), 100.f, 12.f);
    wait(0.25f);
    EXPECT_EQ(maskOpacity(dialog), 200);
    // Measured in world coordinates and compared with "at least", so the mask may be larger than
    // the 1363 x 768 window but may not leave an edge uncovered.
    const engine::Rect box = RZUtils::calculateAABBInWorld(dialog->getMaskLayer());
    EXPECT_LE(box.getMinX(), 0.f);
    EXPECT_LE(box.getMinY(), 0.f);
    EXPECT_GE(box.getMaxX(), 1363.f);
    EXPECT_GE(box.getMaxY(), 768.f);
    dialog->close(-1);
    wait(0.45f);
    EXPECT_EQ(maskOpacity(dialog), 0);
}

}  // namespace

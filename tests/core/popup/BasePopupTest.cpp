/*
 * Drives a popup with simulated taps, back keys and waiting time, and checks which answer it gives
 * and from when. makePopup replaces the three click handlers with recorders that append to
 * answers, so a test reads the outcome from that list. A popup is created over the scene, shown,
 * and reacts only once its opening timeline has ended; after one answer it closes and takes no
 * more. The layout is read from the built pack, so the tests exist only where MIREL_PACK_DIR is
 * defined.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../dialogs/DialogStage.h"
#include "core/popup/BasePopup.h"
#include "engine/base/Log.h"
#include "engine/label/Label.h"
#include "framework/layout/RZLayerJson.h"

using engine::Node;
using KeyCode = testsupport::Driver::KeyCode;

#ifdef MIREL_PACK_DIR

namespace {

// The popup as the game shows it: its layout from the built pack, over a plain screen.
class BasePopupTest : public DialogStage {
protected:
    void SetUp() override {
        DialogStage::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // here.
        if (IsSkipped()) return;
        engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_PACK_DIR) + "/", false);
    }

    BasePopup* makePopup(kPopupType type) {
        BasePopup* popup = BasePopup::create(scene, type);
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the null goes back to the caller to check.
        EXPECT_NE(popup, nullptr);
        if (!popup) return nullptr;
        // Builds one recorder per button. The suffixes tell how the answer came: a tap passes a
        // node and an event and records "yes", while the back key passes neither and records "no
        // by key no event".
        auto note = [this](const char* what) {
            return [this, what](Node* node, RZTouchEvent* event) {
                answers.push_back(std::string(what) + (node ? "" : " by key") + (event ? "" : " no event"));
            };
        };
        popup->setOnYesClick(note("yes"));
        popup->setOnNoClick(note("no"));
        popup->setOnOKClick(note("ok"));
        return popup;
    }
    Node* button(BasePopup* popup, const char* name) { return popup->getLayout()->getSubNode(name); }

    std::vector<std::string> answers;
};

TEST_F(BasePopupTest, ButtonsListenOnlyAfterTheirTimelineAndCloseTheBox) {
    BasePopup* popup = makePopup(BasePopup::kPopupYesNo);
    ASSERT_NE(popup, nullptr);
    TQModalDialogEx* dialog = popup->getDialog();
    EXPECT_EQ(dialog->getParent(), scene);
    EXPECT_EQ(dialog->getLocalZOrder(), 99999);
    EXPECT_TRUE(button(popup, "yesLayer")->isVisible());
    EXPECT_FALSE(button(popup, "okLayer")->isVisible());
    popup->show();
    wait(0.6f);  // shown, its timeline still playing
    ASSERT_TRUE(dialog->isShown());
    // The tap itself reaches the screen, yet it must record nothing, because the buttons do not
    // listen so early.
    ASSERT_TRUE(driver.tap(button(popup, "yes")));
    EXPECT_TRUE(answers.empty());

    wait(0.4f);
    ASSERT_TRUE(driver.tap(button(popup, "yes")));
    EXPECT_EQ(answers, std::vector<std::string>{"yes"});
    const std::vector<std::string> sounds = playedSounds();
    ASSERT_GE(sounds.size(), 2u);
    // Only the last two sounds count, since opening the popup may have played others before them.
    EXPECT_EQ(sounds[sounds.size() - 2], "button");
    EXPECT_EQ(sounds.back(), "close");
    // Closed with the show's type 4: the box shrinks away to nothing.
    wait(0.35f);
    EXPECT_NEAR(popup->getScale(), 0.f, 1e-3f);
    // Removal from the parent may drop the last reference, so this one keeps the dialog alive for
    // the getParent check below.
    dialog->retain();
    wait(0.4f);
    EXPECT_EQ(dialog->getParent(), nullptr);
    dialog->release();
}

TEST_F(BasePopupTest, BackKeyAnswersNoOnceTheButtonsListen) {
    BasePopup* popup = makePopup(BasePopup::kPopupYesNo);
    ASSERT_NE(popup, nullptr);
    popup->show();
    wait(0.3f);
    // About 0.3 s after show the buttons are not yet listening, and the back key has to wait for
    // them too.
    releaseKeyAt(KeyCode::KEY_BACK, nowMs() + 100);
    EXPECT_TRUE(answers.empty());
    wait(0.7f);
    releaseKeyAt(KeyCode::KEY_BACK, nowMs() + 900);
    EXPECT_EQ(answers, std::vector<std::string>{"no by key no event"});
    // Closing, it answers nothing more.
    releaseKeyAt(KeyCode::KEY_BACK, nowMs() + 900);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(BasePopupTest, OkPopupHasOnlyTheOkButton) {
    BasePopup* popup = makePopup(BasePopup::kPopupOk);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(button(popup, "yesLayer")->isVisible());
    EXPECT_TRUE(button(popup, "okLayer")->isVisible());
    EXPECT_FALSE(button(popup, "p004Layer")->isVisible());
    popup->showP004Layer();
    EXPECT_TRUE(button(popup, "p004Layer")->isVisible());
    // A name that is not in the layout must do no harm: the popup still shows and answers below.
    popup->setSpriteShow("no such node");
    popup->show();
    wait(1.f);
    releaseKeyAt(KeyCode::KEY_BACK, nowMs() + 900);
    // With a single button the back key answers "ok" instead of "no".
    EXPECT_EQ(answers, std::vector<std::string>{"ok by key no event"});
}

TEST_F(BasePopupTest, ShowsItsColouredTextOverTheScreen) {
    BasePopup* popup = makePopup(BasePopup::kPopupYesNo);
    ASSERT_NE(popup, nullptr);
    popup->setText("Fix the <color=ffd040>bridge</color> now?");
    engine::Label* label = popup->getLayout()->getSubLabel("text");
    EXPECT_EQ(label->getString(), "Fix the bridge now?");
    // "Fix the " is 8 characters long, so letter 8 is the "b" of "bridge"; the tags do not count
    // as letters.
    EXPECT_EQ(label->getLetter(8)->getColor(), engine::Color3B(0xff, 0xd0, 0x40));
    EXPECT_EQ(label->getLetter(0)->getColor(), engine::Color3B(255, 255, 255));
    popup->show();
    // Lets the opening timeline finish, so that the picture compared is a still one.
    wait(1.5f);
    EXPECT_TRUE(driver.matchesGolden(std::string(MIREL_TEST_DIR) + "/goldens/popup_coloured_text.png", 2));
}

TEST_F(BasePopupTest, WithoutItsLayoutThereIsNoPopup) {
    // Replaces the whole list, the pack's path included, so the layout cannot be found.
    engine::FileUtils::getInstance()->setSearchPaths({dir});
    // Counted beforehand to show that a failed create leaves nothing behind in the scene.
    const size_t children = scene->getChildrenCount();
    engine::LogSink::setCapture(true);
    EXPECT_EQ(BasePopup::create(scene, BasePopup::kPopupYesNo), nullptr);
    EXPECT_GE(engine::LogSink::countContaining("p040_popup.json", "RZUtils"), 1u);
    engine::LogSink::setCapture(false);
    EXPECT_EQ(scene->getChildrenCount(), children);
}

}  // namespace

#endif

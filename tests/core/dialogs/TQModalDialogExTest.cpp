/*
 * Checks what the extended dialog adds to showing and closing: a matching close animation for each
 * show type, a delayed mask, the popup and close sounds, and buttons that pop in one by one. Each
 * test drives a dialog through show and close, lets the stage's clock run with wait, and samples
 * scales, positions and opacities at chosen moments. The sample times sit a little before or after
 * the expected turning points, so changing a duration in the dialog means recalculating them here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogStage.h"
#include "framework/layout/RZLayerJson.h"

using engine::Node;

namespace {

class TQModalDialogExTest : public DialogStage {
protected:
    // Adds a third note, "done", to the "shown" and "close" that makeDialog records, so the events
    // list also shows whether the close animation reported its end.
    TQModalDialogEx* makeEx(bool autoRemove = false) {
        TQModalDialogEx* dialog = makeDialog<TQModalDialogEx>(autoRemove);
        dialog->setOnDialogCloseDone([this](TQModalDialog*) { events.push_back("done"); });
        return dialog;
    }
};

TEST_F(TQModalDialogExTest, CloseWithMinusOneRepeatsTheShowType) {
    // Just outside the window: half the 300-high panel plus a gap of 10. The panel's middle ends
    // at 768 + 150 + 10 = 928 above, or at -160 below.
    const float top = 768.f + 150.f + 10.f;
    const float bottom = -150.f - 10.f;
    struct Case {
        int type;
        float scaleX, scaleY;  // the content when the close animation is over
        float y;
        // Types 6, 7 and 8 leave the content visible when they end; for type 11 this column is not
        // compared.
        bool visible;
        bool done;
    } cases[] = {
        {1, 0.1f, 0.1f, kMidY, false, true}, {2, 0.5f, 0.5f, kMidY, false, true},
        {3, 1.f, 1.f, kMidY, false, true},   {4, 0.f, 0.f, kMidY, false, true},
        {5, 1.5f, 1.5f, kMidY, false, true}, {6, 1.f, 1.f, top, true, true},
        {7, 1.f, 1.f, bottom, true, true},   {8, 0.3f, 0.05f, kMidY, true, true},
        {9, 1.f, 1.f, kMidY, false, true},   {10, 1.f, 1.f, kMidY, false, true},
        {11, 1.f, 1.f, kMidY, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The list is shared by all the cases, so it has to start empty for the exact comparison
        // below.
        events.clear();
        TQModalDialogEx* dialog = makeEx();
        dialog->show(c.type);
        wait(1.2f);
        Node* content = dialog->getContentNode();
        // Type 11 is not expected to report shown, so the resting state is checked for the other
        // types only.
        if (c.type != 11) {
            EXPECT_TRUE(dialog->isShown());
            EXPECT_NEAR(content->getScaleX(), 1.f, 1e-3f);
            EXPECT_NEAR(content->getPositionY(), kMidY, 1e-2f);
        }
        // Passing -1 picks the close animation from the type given to show, which is why one table
        // row describes both.
        dialog->close(-1);
        wait(0.55f);
        EXPECT_NEAR(content->getScaleX(), c.scaleX, 1e-3f);
        EXPECT_NEAR(content->getScaleY(), c.scaleY, 1e-3f);
        EXPECT_NEAR(content->getPositionY(), c.y, 1e-2f);
        if (c.type != 11) {
            EXPECT_EQ(content->isVisible(), c.visible);
        }
        // Type 11 reports the start of closing but neither "shown" nor "done"; every other type
        // reports all three, in this order.
        const std::vector<std::string> expected = c.type == 11
                                                      ? std::vector<std::string>{"close"}
                                                      : std::vector<std::string>{"shown", "close", "done"};
        EXPECT_EQ(events, expected);
        dialog->removeFromParent();
    }
}

// The mask stays clear for 0.3 s, then rises to 150 in one second. At 0.8 s that gives (0.8 - 0.3)
// x 150 = 75, and at 1.25 s about 142, still short of the full value.
TEST_F(TQModalDialogExTest, MaskWaitsTheShortenedMaskDurationThenDarkensOverOneSecond) {
    TQModalDialogEx* dialog = makeEx();
    dialog->show(3);
    wait(0.25f);
    EXPECT_EQ(maskOpacity(dialog), 0);
    wait(0.55f);  // 0.8 s: half way
    EXPECT_NEAR(maskOpacity(dialog), 75.f, 8.f);
    wait(0.45f);  // 1.25 s
    EXPECT_LT(maskOpacity(dialog), 150);
    wait(0.1f);  // 1.35 s
    EXPECT_EQ(maskOpacity(dialog), 150);

    // Closing fades it out over the same 0.3 s.
    dialog->close(-1);
    wait(0.15f);
    // Half of the 0.3 s fade leaves 75. The opacity falls by 500 a second, over 8 in one frame at
    // 60 frames a second, so the tolerance of 10 allows about one frame of drift.
    EXPECT_NEAR(maskOpacity(dialog), 75.f, 10.f);
    wait(0.2f);
    EXPECT_EQ(maskOpacity(dialog), 0);

    // Shown again while still visible, only the mask starts over.
    dialog->show(3);
    EXPECT_EQ(dialog->getShowType(), 3);
}

TEST_F(TQModalDialogExTest, PlaysThePopupAndCloseSoundsExceptForTypeTen) {
    TQModalDialogEx* dialog = makeEx();
    dialog->show(4);
    EXPECT_TRUE(Common::sound.isPlaying("Common:popup"));
    wait(0.6f);
    dialog->close(-1);
    EXPECT_TRUE(Common::sound.isPlaying("Common:close"));
    // Long enough for the dialog to finish closing, so that show(10) below is a fresh show and not
    // a repeated call on a visible dialog.
    wait(0.8f);
    EXPECT_EQ(playedSounds(), (std::vector<std::string>{"popup", "close"}));

    // Silences the popup and close tones from the first round; otherwise isPlaying could report
    // them and the checks for type 10 would mean nothing.
    Common::sound.stopAll();
    dialog->show(10);
    EXPECT_FALSE(Common::sound.isPlaying("Common:popup"));
    wait(0.1f);
    EXPECT_TRUE(dialog->isShown());
    dialog->close(-1);
    EXPECT_FALSE(Common::sound.isPlaying("Common:close"));
}

TEST_F(TQModalDialogExTest, NamedButtonsPopInOneAfterAnother) {
    writePictures({{"img/yes.png", 80, 60, {90, 200, 90, 255}}, {"img/no.png", 80, 60, {220, 80, 70, 255}}});
    const std::string layoutFile = dir + "pop_2x.json";
    {
        FILE* f = fopen(layoutFile.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(R"({"Content": {"Content": {"ObjectData": {"ctype": "LayerObjectData", "Name": "root",
              "Size": {"X": 400, "Y": 300}, "Children": [
              {"ctype": "SpriteObjectData", "Name": "yes", "Position": {"X": 100, "Y": 60},
               "Scale": {"ScaleX": 0.8, "ScaleY": 0.8}, "FileData": {"Type": "Normal", "Path": "img/yes.png"}},
              {"ctype": "SpriteObjectData", "Name": "no", "Position": {"X": 300, "Y": 60},
               "FileData": {"Type": "Normal", "Path": "img/no.png"}}]}}}})",
              f);
        // Closing flushes the text to disk, which must happen before RZLayerJson reads the file.
        fclose(f);
    }
    RZLayerJson* layout = RZLayerJson::create(layoutFile);
    ASSERT_NE(layout, nullptr);
    TQModalDialogEx* dialog = TQModalDialogEx::create(layout, false);
    // Buttons pop in the order they are added here, and the names must match those in the layout.
    dialog->addAniButton("yes");
    dialog->addAniButton("missing");  // skipped; the next pops in its place
    dialog->addAniButton("no");
    scene->addChild(dialog);
    Node* yes = layout->getSubNode("yes");
    Node* no = layout->getSubNode("no");

    dialog->show(9);
    // The scale drops to 0 within show itself, before any frame runs, so a button is not seen at
    // full size first.
    EXPECT_EQ(yes->getScale(), 0.f);
    driver.step(1);  // actions take their first step, of no time, in the frame after they start
    wait(0.2f);
    EXPECT_EQ(yes->getScale(), 0.f);
    wait(0.15f);  // 0.35 s: the first at its peak, the second still waiting
    // The peak is 1.1 times the button's own scale: 0.8 x 1.1 = 0.88. It then settles back to 0.8,
    // not to 1, so the layout's scale is kept.
    EXPECT_NEAR(yes->getScale(), 0.88f, 1e-3f);
    EXPECT_EQ(no->getScale(), 0.f);
    wait(0.15f);  // 0.5 s: the first done
    EXPECT_NEAR(yes->getScale(), 0.8f, 1e-3f);
    EXPECT_GT(no->getScale(), 0.f);
    wait(0.2f);  // 0.7 s: both done
    EXPECT_NEAR(no->getScale(), 1.f, 1e-3f);
}

}  // namespace

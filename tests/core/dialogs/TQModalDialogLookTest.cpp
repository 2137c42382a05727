/*
 * Compares a shown dialog, pixel for pixel, with a stored picture. The fixture fills the scene
 * with coloured blocks, so that the dimming by the mask can be seen on several colours, and the
 * test lays a dialog with a real layout over them. It is built only when MIREL_PACK_DIR is
 * defined, since the layout is loaded from there.
 */
#include <gtest/gtest.h>

#include <string>

#include "DialogStage.h"
#include "framework/layout/RZLayerJson.h"

#ifdef MIREL_PACK_DIR

namespace {

// A dialog over a busy screen: the screen dimmed by the mask, the content at its own scale.
class TQModalDialogLook : public DialogStage {
protected:
    void SetUp() override {
        DialogStage::SetUp();
        if (IsSkipped()) return;
        engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_PACK_DIR) + "/", false);
        struct Block {
            engine::Color4B color;
            float x, y, w, h;
        } blocks[] = {{{90, 170, 230, 255}, 0, 0, 1363, 768},
                      {{120, 190, 80, 255}, 0, 0, 1363, 200},
                      {{250, 200, 60, 255}, 1100, 560, 160, 160}};
        for (const Block& b : blocks) {
            auto* block = engine::LayerColor::create(b.color, b.w, b.h);
            block->setPosition(b.x, b.y);
            scene->addChild(block);
        }
    }
};

TEST_F(TQModalDialogLook, ShownDialogDimsTheScreen) {
    RZLayerJson* layout = RZLayerJson::create("game/json/p040_popup.json");
    ASSERT_NE(layout, nullptr);
    layout->getSubNode("yesLayer")->setVisible(false);
    layout->setIgnoreAnchorPointForPosition(false);
    // The anchor counts only once the layer stops ignoring it; then the middle of the layout, not
    // its corner, lands on the middle of the window.
    layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layout->setPosition(kMidX, kMidY);
    // A scale other than 1 makes it visible in the picture if the show animation ended at 1
    // instead of the content's own scale.
    layout->setScale(0.8f);
    TQModalDialogEx* dialog = TQModalDialogEx::create(layout, false);
    scene->addChild(dialog, 10);
    dialog->show(3);
    // Past the 1.3 s that the mask needs to reach its full darkness, so the picture is taken at
    // rest.
    wait(1.5f);
    ASSERT_TRUE(dialog->isShown());
    EXPECT_TRUE(driver.matchesGolden(std::string(MIREL_TEST_DIR) + "/goldens/dialog_shown.png", 2));
}

}  // namespace

#endif

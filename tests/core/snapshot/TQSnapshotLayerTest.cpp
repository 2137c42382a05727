/*
 * Puts a TQSnapshotLayer over a tappable screen and checks the photo, the layout of the buttons,
 * who receives taps and the back key, and how the layer hides and shows again. Most tests start
 * with snapShow, which takes the picture of the screen and shows it in the frame. A click on a
 * button comes back through the callback as the button's tag in clicks, while taps that reach the
 * screen underneath are counted in screenTaps. Comparing the two tells where a touch went. The
 * tests need the built pack for the pictures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../widgets/WidgetStage.h"
#include "core/snapshot/TQSnapshotLayer.h"
#include "engine/layers/LayerColor.h"
#include "engine/sprites/Sprite.h"
#include "framework/buttons/RZButton.h"
#include "framework/layers/RZLayer.h"

using engine::Node;
using KeyCode = testsupport::Driver::KeyCode;

#ifdef MIREL_PACK_DIR

namespace {

// The snapshot layer as a screen sets it up: the close button and the three share buttons, over a
// screen of a few coloured blocks that takes taps.
class TQSnapshotLayerTest : public WidgetStage {
protected:
    void SetUp() override {
        WidgetStage::SetUp();
        // A skip in the base returns only from the base's SetUp, so it has to be asked for here
        // before the scene is used.
        if (IsSkipped()) return;
        engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_PACK_DIR) + "/", false);
        screen = RZLayer::create();
        screen->setClickAble(true);
        screen->setOnClick([this](Node*, RZTouchEvent*) { ++screenTaps; });
        scene->addChild(screen);
        struct Block {
            engine::Color4B color;
            float x, y, w, h;
        } blocks[] = {{{90, 170, 230, 255}, 0, 0, 1363, 768},
                      {{120, 190, 80, 255}, 0, 0, 1363, 200},
                      {{250, 200, 60, 255}, 1000, 500, 180, 180},
                      {{210, 80, 70, 255}, 300, 200, 260, 160}};
        for (const Block& b : blocks) {
            auto* block = engine::LayerColor::create(b.color, b.w, b.h);
            block->setPosition(b.x, b.y);
            screen->addChild(block);
        }
        // The pack's search path has to be in place by now, because create returns null when the
        // frame picture is not found.
        layer =
            TQSnapshotLayer::create([this](Node* node, RZTouchEvent*) { clicks.push_back(node->getTag()); });
        ASSERT_NE(layer, nullptr);
        // This becomes the close button and the next three form the row in the order they are
        // added, so row index 1 is the one with tag 102.
        layer->addButton("button/snapshot/close.png", 3104, 1.f, 0, 0, nullptr, nullptr, 0);
        layer->addButton("button/snapshot/facebook.png", 104, 0.8f, 0, 0, "_", "selected", 0);
        layer->addButton("button/snapshot/email.png", 102, 0.7f, 0, 0, "_", "selected", 0);
        layer->addButton("button/snapshot/photos.png", 110, 0.7f, 0, 0, "_", "selected", 0);
        scene->addChild(layer, 9000);
        driver.step(1);
    }

    TQSnapshotLayer* layer = nullptr;
    RZLayer* screen = nullptr;
    std::vector<int> clicks;
    int screenTaps = 0;
};

TEST_F(TQSnapshotLayerTest, ShareButtonsShareTheRowUnderThePhotoEvenly) {
    layer->snapShow(screen, false, false);
    const engine::Rect photo = layer->getSnapshotSprite()->getBoundingBox();
    std::vector<float> gaps;
    // Holds the right edge of whatever came last, starting with the photo's left edge. Three
    // buttons and the photo's right edge give four gaps: a photo 400 wide with buttons of 80 would
    // have gaps of (400 - 240) / 4 = 40.
    float right = photo.getMinX();
    for (RZButton* button : layer->getRowButtons()) {
        const engine::Rect box = button->getBoundingBox();
        gaps.push_back(box.getMinX() - right);
        right = box.getMaxX();
        // y grows upwards, so the row lies below the photo and still above the lower edge of the
        // frame.
        EXPECT_LT(box.getMaxY(), photo.getMinY());
        EXPECT_GT(box.getMinY(), layer->getFrameSprite()->getBoundingBox().getMinY());
    }
    gaps.push_back(photo.getMaxX() - right);
    ASSERT_EQ(gaps.size(), 4u);
    for (float gap : gaps) {
        EXPECT_GT(gap, 0.f);
        EXPECT_NEAR(gap, gaps[0], 0.01f);
    }
    // The photo is centred on the frame, the close button on its top-right corner.
    const engine::Rect frame = layer->getFrameSprite()->getBoundingBox();
    EXPECT_NEAR(photo.getMidX(), frame.getMidX(), 0.01f);
    EXPECT_TRUE(frame.containsPoint(layer->getCloseButton()->getPosition()));
    EXPECT_GT(layer->getCloseButton()->getPositionX(), photo.getMaxX() - 80.f);
}

TEST_F(TQSnapshotLayerTest, ControlsListenOnlyOnceTheFlashIsOver) {
    // With true as the second argument the layer is visible at once, but the photo appears only
    // after the flash. At 0.3 seconds the buttons are still deaf, at 0.6 they answer.
    layer->snapShow(screen, true, false);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_FALSE(layer->getSnapshotSprite()->isVisible());
    wait(0.3f);
    // The buttons are not shown yet: a finger where they will be.
    ASSERT_TRUE(driver.tap(testsupport::Driver::pointOf(layer->getRowButtons()[1])));
    EXPECT_TRUE(clicks.empty());
    wait(0.3f);
    // Counting starts again here, so the check at the end covers only the taps made after the
    // flash.
    screenTaps = 0;
    EXPECT_TRUE(layer->getSnapshotSprite()->isVisible());
    ASSERT_TRUE(driver.tap(layer->getRowButtons()[1]));
    EXPECT_EQ(clicks, std::vector<int>{102});
    // Nothing under the layer hears the taps, on a button or off it.
    ASSERT_TRUE(driver.tap(engine::Vec2(20.f, 20.f)));
    EXPECT_EQ(screenTaps, 0);
}

TEST_F(TQSnapshotLayerTest, CloseButtonAndBackKeyHideTheLayerAndReportClose) {
    // Both ways of closing have to give the same result, including the close button's tag for the
    // back key.
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "close button");
        clicks.clear();
        layer->snapShow(screen, false, false);
        if (byKey)
            releaseKeyAt(KeyCode::KEY_BACK, nowMs() + 1000);
        else
            ASSERT_TRUE(driver.tap(layer->getCloseButton()));
        EXPECT_FALSE(layer->isVisible());
        EXPECT_EQ(clicks, std::vector<int>{3104});
        // The same spot reaches the screen now, which shows that a hidden layer no longer swallows
        // touches.
        ASSERT_TRUE(driver.tap(engine::Vec2(20.f, 20.f)));
        EXPECT_EQ(screenTaps, 1);
        screenTaps = 0;
    }
    // Hidden, the back key is the screen's again.
    releaseKeyAt(KeyCode::KEY_BACK, nowMs() + 1000);
    // The single entry is left from the last round, so this key press added nothing.
    EXPECT_EQ(clicks, std::vector<int>{3104});
}

TEST_F(TQSnapshotLayerTest, ButtonHiddenWhenTheLayerFirstEnteredStaysHidden) {
    TQSnapshotLayer* other = TQSnapshotLayer::create(nullptr);
    RZButton* mail = other->addButton("button/snapshot/email.png", 102, 1.f, 0, 0, nullptr, nullptr, 0);
    RZButton* save = other->addButton("button/snapshot/photos.png", 110, 1.f, 0, 0, nullptr, nullptr, 0);
    // This has to happen before the layer enters the scene, because that is when a button's own
    // hidden state counts.
    mail->setVisible(false);
    scene->addChild(other, 9001);
    // The second round shows that hiding and showing the layer does not bring the button back. The
    // other button goes on and off with the layer as a comparison.
    for (int round = 0; round < 2; ++round) {
        other->snapShow(screen, false, false);
        EXPECT_FALSE(mail->isVisible());
        EXPECT_TRUE(save->isVisible());
        other->hide(false);
        EXPECT_FALSE(save->isVisible());
    }
}

TEST_F(TQSnapshotLayerTest, ShowingAgainReplacesThePhoto) {
    layer->snapShow(screen, false, false);
    // Shown again without hiding in between, so the first photo is still there and has to be taken
    // away. Photos are recognised by their local z order of 1.
    layer->snapShow(screen, true, false);
    int photos = 0;
    for (Node* child : layer->getChildren())
        if (child->getLocalZOrder() == 1) ++photos;
    EXPECT_EQ(photos, 1);
    layer->show(nullptr, false);  // no picture: the shown one stays
    EXPECT_NE(layer->getSnapshotSprite(), nullptr);
}

TEST_F(TQSnapshotLayerTest, LooksLikeAFramedPhotoWithItsButtons) {
    layer->snapShow(screen, false, false);
    driver.step(2);
    EXPECT_TRUE(driver.matchesGolden(std::string(MIREL_TEST_DIR) + "/goldens/snapshot_layer.png", 2));
}

TEST_F(TQSnapshotLayerTest, WithoutItsFramePictureThereIsNoLayer) {
    // Replaces the whole search path, so the pack's frame picture can no longer be found.
    engine::FileUtils::getInstance()->setSearchPaths({dir});
    EXPECT_EQ(TQSnapshotLayer::create(nullptr), nullptr);
}

}  // namespace

#endif

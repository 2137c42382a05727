#include <gtest/gtest.h>

#include <string>

#include "LayoutStage.h"
#include "engine/base/Log.h"
#include "engine/sprites/NineSliceSprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"

// Second-generation references to frames of a sprite sheet ("MarkedSubImage", "PlistSubImage").
namespace {

// The sprite that shows the node's picture: the node itself, or an image view's nine-slice picture.
const engine::Sprite* shown(RZSprite* sprite) {
    if (auto* view = dynamic_cast<RZSpriteImageView*>(sprite))
        return view->getNineSlice() ? view->getNineSlice()->getSprite() : nullptr;
    return sprite;
}

// The sheet is tests/fixtures/layout/sheet/parts.plist: four frames side by side on a 64 x 16 page.
using LayoutSheets = LayoutStage;

}  // namespace

TEST_F(LayoutSheets, SpritesButtonsAndKeyFramesUseTheFramesOfTheSheet) {
    engine::LogSink::setCapture(true);
    engine::LogSink::takeRecords();
    auto* layer = show(RZLayerJson::create("sheets_2x.json"));
    const std::vector<engine::LogRecord> built = engine::LogSink::takeRecords();
    ASSERT_NE(layer, nullptr);
    // One line for the sprite whose frame is not in the sheet, one for the key frame's.
    size_t missing = 0;
    for (const auto& r : built)
        missing += r.message.find("nowhere.png") != std::string::npos ||
                   r.message.find("gone.png") != std::string::npos;
    EXPECT_EQ(missing, 2u);
    EXPECT_EQ(built.size(), 2u);
    EXPECT_EQ(layer->getSubNode("lost"), nullptr);

    struct Case {
        const char* node;
        engine::Rect rect;
    };
    const Case cases[] = {
        {"wheel", engine::Rect(0, 0, 16, 16)},
        {"bolt", engine::Rect(16, 0, 8, 12)},
        {"go", engine::Rect(32, 0, 16, 10)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(layer->getSubSprite(c.node), nullptr) << c.node;
        const engine::Sprite* sprite = shown(layer->getSubSprite(c.node));
        ASSERT_NE(sprite, nullptr) << c.node;
        ASSERT_NE(sprite->getTexture(), nullptr) << c.node;
        EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 64) << c.node;
        EXPECT_EQ(sprite->getTextureRect(), c.rect) << c.node;
    }
    // A plain file reference is still a file.
    EXPECT_EQ(layer->getSubSprite("plain")->getTexture()->getPixelsWide(), 8);

    // The press look is the sheet's other frame.
    RZButton* go = layer->getSubButton("go");
    ASSERT_TRUE(go->isFromSpriteFrame());
    go->setEffect(true);
    EXPECT_EQ(go->getSpriteFileName(), "go_down.png");
    EXPECT_EQ(shown(go)->getTextureRect(), engine::Rect(48, 0, 16, 10));
    go->setEffect(false);
    EXPECT_EQ(shown(go)->getTextureRect(), engine::Rect(32, 0, 16, 10));
    // A copy of the button shows the same frame.
    RZBase* copy = go->clone(false, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(shown(static_cast<RZSprite*>(copy->nodeInstance()))->getTextureRect(),
              engine::Rect(32, 0, 16, 10));

    // The key frames swap frames of the sheet; the frame that is not there leaves the picture be,
    // and says nothing more while playing.
    engine::LogSink::takeRecords();
    layer->playAnimation("swap", true, false, nullptr, nullptr);
    RZSprite* wheel = layer->getSubSprite("wheel");
    stepFrames(12);
    EXPECT_EQ(wheel->getTextureRect(), engine::Rect(16, 0, 8, 12));
    stepFrames(12);
    EXPECT_EQ(wheel->getTextureRect(), engine::Rect(16, 0, 8, 12));
    EXPECT_EQ(engine::LogSink::takeRecords().size(), 0u);
    engine::LogSink::setCapture(false);
}

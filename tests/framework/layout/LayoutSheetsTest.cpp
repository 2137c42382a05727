#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "LayoutStage.h"
#include "engine/base/Log.h"
#include "engine/sprites/NineSliceSprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"

// Second-generation references to frames of a sprite sheet ("MarkedSubImage", "PlistSubImage").
namespace {

std::string frameEntry(const std::string& name, int x, int y, int w, int h) {
    const std::string rect = "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) +
                             "," + std::to_string(h) + "}}";
    const std::string size = "{" + std::to_string(w) + "," + std::to_string(h) + "}";
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect +
           "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
           "<key>sourceColorRect</key><string>{{0,0}," +
           size + "}</string><key>sourceSize</key><string>" + size + "</string></dict>";
}

// The sprite that shows the node's picture: the node itself, or an image view's nine-slice picture.
const engine::Sprite* shown(RZSprite* sprite) {
    if (auto* view = dynamic_cast<RZSpriteImageView*>(sprite))
        return view->getNineSlice() ? view->getNineSlice()->getSprite() : nullptr;
    return sprite;
}

class LayoutSheets : public LayoutStage {
protected:
    void SetUp() override {
        LayoutStage::SetUp();
        if (IsSkipped()) return;
        writeImage({"sheet/parts.png", 64, 16, {200, 120, 40, 255}});
        std::ofstream(dir + "sheet/parts.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist "
               "version=\"1.0\"><dict><key>frames</key><dict>"
            << frameEntry("wheel.png", 0, 0, 16, 16) << frameEntry("bolt.png", 16, 0, 8, 12)
            << frameEntry("go.png", 32, 0, 16, 10) << frameEntry("go_down.png", 48, 0, 16, 10)
            << "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
               "<key>textureFileName</key><string>parts.png</string></dict></dict></plist>";
    }
};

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

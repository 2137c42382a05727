/*
 * Checks that a batch node draws many sprites of one texture in a single draw call, and that it
 * turns away children it could not draw that way. The first test fills a batch past its capacity,
 * adds a grandchild and reads the screen after each frame; the second counts the log lines that
 * refused children leave behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Log.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteBatchNode.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "platform/engine/StageFixture.h"

using namespace engine;
using testsupport::describe;
using testsupport::near;
using testsupport::screenPixelAt;

namespace {

Texture2D* solid(const Color4B& c) {
    std::vector<uint8_t> px;
    for (int i = 0; i < 16; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    Image image;
    image.initWithRawData(px.data(), px.size(), 4, 4, 8, true);
    auto* texture = new Texture2D();
    texture->initWithImage(&image);
    texture->autorelease();
    return texture;
}

class SpriteBatchNodeTest : public StageFixture {};

TEST_F(SpriteBatchNodeTest, ManySpritesOneDrawAndTheCapacityGrows) {
    Texture2D* texture = solid(Color4B(255, 128, 0, 255));
    // The capacity of 29 is below the 40 children to come, so the batch has to grow while it is
    // being filled.
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture, 29);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getCapacity(), 29u);
    scene->addChild(batch);
    for (int i = 0; i < 40; ++i) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setScale(2.f);
        s->setPosition(20.f + 25.f * i, 100.f);
        batch->addChild(s);
    }
    EXPECT_GE(batch->getCapacity(), 40u);
    // A grandchild is drawn too, through its parent's transform.
    Sprite* last = static_cast<Sprite*>(batch->getChildren().back());
    Sprite* grandchild = Sprite::createWithTexture(texture);
    grandchild->setPosition(2.f, 50.f);  // in `last`'s space, scaled by 2
    last->addChild(grandchild);

    frames(1);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1u);
    for (int i : {0, 17, 39}) {
        Color4B c = screenPixelAt(20 + 25 * i, 100);
        EXPECT_TRUE(near(c, Color4B(255, 128, 0, 255), 1)) << i << " " << describe(c);
    }
    // last sits at (995, 100) with its 8 x 8 box from (991, 96); the grandchild at (4, 100) of it.
    Color4B g = screenPixelAt(991 + 4, 96 + 100);
    EXPECT_TRUE(near(g, Color4B(255, 128, 0, 255), 1)) << describe(g);
    // The sprites are 8 px wide and 25 px apart: the first ends at x 24 and the second starts at
    // 41, so 32 falls in the gap.
    EXPECT_TRUE(near(screenPixelAt(32, 100), Color4B::BLACK, 0)) << "between sprites";

    // Hidden sprites are left out, with their children.
    last->setVisible(false);
    frames(1);
    EXPECT_TRUE(near(screenPixelAt(995, 100), Color4B::BLACK, 0));
    EXPECT_TRUE(near(screenPixelAt(995, 196), Color4B::BLACK, 0)) << "hidden with its parent";
}

TEST_F(SpriteBatchNodeTest, RefusesNodesThatAreNotSpritesOfItsTexture) {
    Texture2D* texture = solid(Color4B::WHITE);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    ASSERT_NE(batch, nullptr);
    LogSink::setCapture(true);
    batch->addChild(Node::create());
    // solid() makes a new texture on each call, so this sprite is refused for its texture, not for
    // its type.
    batch->addChild(Sprite::createWithTexture(solid(Color4B::RED)), 0, 7);
    batch->addChild(Sprite::createWithTexture(texture), 0, std::string("ok"));
    // Expects one line for each of the two refusals and none for the accepted sprite.
    size_t lines = LogSink::takeRecords().size();
    LogSink::setCapture(false);
    EXPECT_EQ(lines, 2u);
    ASSERT_EQ(batch->getChildrenCount(), 1u);
    EXPECT_EQ(batch->getChildren()[0]->getName(), "ok");

    EXPECT_EQ(SpriteBatchNode::create(testsupport::freshTempDir("batch") + "absent.png"), nullptr);
}

}  // namespace

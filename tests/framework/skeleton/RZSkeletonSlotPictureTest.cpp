#include <gtest/gtest.h>

#include <vector>

#include "SkeletonTestFiles.h"
#include "engine/director/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/textures/Image.h"
#include "engine/textures/SlotAttachmentTextures.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "skeleton/Runtime.h"
#include "support/Headless.h"

using engine::Color4B;
using testsupport::describe;
using testsupport::near;
using testsupport::screenPixelAt;

namespace {

// Screen points inside the body picture (skeleton box x -16..16, y 10..42, drawn at (300, 200)
// scaled by 2), near its top and near its bottom edge.
const int kBodyX = 300, kBodyTopY = 200 + 2 * 38, kBodyBottomY = 200 + 2 * 14;

// Pixels of one colour, or two: the upper half (the first rows) and the lower half.
engine::Image* image(int w, int h, Color4B upper, Color4B lower) {
    std::vector<unsigned char> px;
    for (int y = 0; y < h; ++y) {
        const Color4B& c = y < h / 2 ? upper : lower;
        for (int x = 0; x < w; ++x) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    }
    auto* img = new engine::Image();
    img->initWithRawData(px.data(), px.size(), w, h);
    return img;
}

class RZSkeletonSlotPictureTest : public rzskeltest::HeroNodeTest {
protected:
    void SetUp() override {
        HeroNodeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        node->setPosition(300.f, 200.f);
        node->setScale(2.f);
    }
    void TearDown() override {
        for (engine::Image* i : images) i->release();
        HeroNodeTest::TearDown();
    }
    engine::Texture2D* texture(const char* key, Color4B upper, Color4B lower) {
        engine::Image* img = image(8, 8, upper, lower);
        images.push_back(img);
        return engine::Director::getInstance()->getTextureCache()->addImage(img, key);
    }
    void render(RZSkeletonAnimation* n) {
        testsupport::clearScreen(Color4B::BLACK);
        n->visit(&renderer, engine::Mat4::IDENTITY, 0);
        renderer.render();
    }
    Color4B top() { return screenPixelAt(kBodyX, kBodyTopY); }
    Color4B bottom() { return screenPixelAt(kBodyX, kBodyBottomY); }

    engine::Renderer renderer;
    std::vector<engine::Image*> images;
};

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kClear(0, 0, 0, 255);

}  // namespace

TEST_F(RZSkeletonSlotPictureTest, ATextureReplacesTheSlotPictureOverItsSetupBox) {
    engine::Texture2D* greenBlue = texture("rzskel-green-blue", kGreen, kBlue);
    unsigned before = greenBlue->getReferenceCount();
    node->setSlotTexture("body", greenBlue, false);
    spSlot* body = node->findSlot("body");
    ASSERT_NE(body->attachment, nullptr);
    EXPECT_EQ(body->attachment->name, "rzattachment");
    auto* picture = static_cast<spRegionAttachment*>(body->attachment);
    EXPECT_FLOAT_EQ(picture->y, 16.f);  // the body picture's placement
    EXPECT_FLOAT_EQ(picture->width, 32.f);
    EXPECT_EQ(engine::_getSlotAttachmentTexture("_slotTextureKey_"), nullptr);  // the key is let go
    EXPECT_EQ(greenBlue->getReferenceCount(), before + 1);                      // the picture's atlas page
    render(node);
    EXPECT_TRUE(near(top(), kGreen, 2)) << describe(top());
    EXPECT_TRUE(near(bottom(), kBlue, 2)) << describe(bottom());

    // Flipped, the same picture hangs upside down in the same box; the first picture is disposed.
    node->setSlotTexture("body", greenBlue, true);
    EXPECT_EQ(greenBlue->getReferenceCount(), before + 1);
    render(node);
    EXPECT_TRUE(near(top(), kBlue, 2)) << describe(top());
    EXPECT_TRUE(near(bottom(), kGreen, 2)) << describe(bottom());

    // An image file through the texture cache.
    node->setSlotTexture("body", rzskeltest::fixture("hero.png"), "RGBA8888", false);
    EXPECT_EQ(greenBlue->getReferenceCount(), before);
    render(node);
    EXPECT_FALSE(near(top(), kBlue, 40)) << describe(top());

    node->clearSlotTexture("body");
    EXPECT_EQ(body->attachment, nullptr);
    render(node);
    EXPECT_TRUE(near(top(), kClear, 2)) << describe(top());
}

TEST_F(RZSkeletonSlotPictureTest, SlotsThatCannotTakeAPictureStayAsTheyAre) {
    engine::Texture2D* red = texture("rzskel-red", kRed, kRed);
    spSlot* cape = node->findSlot("cape");
    spAttachment* capeMesh = cape->attachment;
    node->setSlotTexture("cape", red, false);  // a mesh has no box to copy
    EXPECT_EQ(cape->attachment, capeMesh);
    node->setSlotTexture("none", red, false);
    node->clearSlotTexture("none");

    spSlot* body = node->findSlot("body");
    spAttachment* setup = body->attachment;
    for (const char* bad : {"no/such/picture.png", "body.png\nrzattachment", ""}) {
        node->setSlotTexture("body", bad, "RGBA8888", false);
        EXPECT_EQ(body->attachment, setup) << bad;
    }
    // After a picture, a failing one keeps the picture.
    node->setSlotTexture("body", red, false);
    spAttachment* picture = body->attachment;
    node->setSlotTexture("body", "no/such/picture.png", "RGBA8888", false);
    EXPECT_EQ(body->attachment, picture);
    // A slot showing nothing takes its box from its setup picture.
    node->clearSlotTexture("body");
    node->setSlotTexture("body", red, false);
    ASSERT_NE(body->attachment, nullptr);
    EXPECT_FLOAT_EQ(static_cast<spRegionAttachment*>(body->attachment)->y, 16.f);
    // Put back the setup picture over one of ours: ours is not the slot's any more, and the node
    // still frees it when it goes.
    spSlot_setAttachment(body, setup);
    node->disposeSlotAttachment(body);
    EXPECT_EQ(body->attachment, setup);
}

TEST_F(RZSkeletonSlotPictureTest, PixelsOfAnAttachmentAreOverwrittenInItsAtlasPage) {
    // A private copy of the files: the page texture changed here is nobody else's.
    std::string dir = rzskeltest::copyHero("rzskel_pixels");
    RZSkeletonAnimation* own =
        keep(RZSkeletonAnimation::createWithFile(dir + "hero.json", dir + "hero.atlas"));
    ASSERT_NE(own, nullptr);
    own->setPosition(300.f, 200.f);
    own->setScale(2.f);
    engine::Image* green = image(32, 32, kGreen, kGreen);
    images.push_back(green);

    EXPECT_TRUE(own->setSlotAttachmentTexture("body", "", green));
    render(own);
    EXPECT_TRUE(near(top(), kGreen, 2)) << describe(top());
    EXPECT_TRUE(own->setSlotAttachmentTexture("body", "body", nullptr));  // transparent
    render(own);
    EXPECT_TRUE(near(top(), kClear, 2)) << describe(top());

    engine::Image* small = image(16, 32, kRed, kRed);
    images.push_back(small);
    struct Case {
        const char* what;
        const char* slot;
        const char* attachment;
        engine::Image* image;
        bool ok;
    } cases[] = {
        {"unknown slot", "none", "", green, false},
        {"image smaller than the region", "body", "", small, false},
        {"bounding box", "box", "", green, false},
        {"mesh", "cape", "", small, true},
        {"skinned mesh of another size", "tail", "", green, false},
        {"named attachment missing: the current one", "cape", "nothing", small, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(own->setSlotAttachmentTexture(c.slot, c.attachment, c.image), c.ok) << c.what;
    }
    // A region stored turned in its page would be written across the wrong pixels.
    ASSERT_TRUE(own->setSkin("red"));
    engine::Image* head = image(16, 16, kRed, kRed);
    images.push_back(head);
    EXPECT_FALSE(own->setSlotAttachmentTexture("head", "", head));

    EXPECT_TRUE(own->setSlotAttachmentTexture("body", "", dir + "hero.png") ==
                false);  // 64 x 64, not 32 x 32
    EXPECT_FALSE(own->setSlotAttachmentTexture("body", "", dir + "missing.png"));
}

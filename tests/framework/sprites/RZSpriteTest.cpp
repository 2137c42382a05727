/*
 * Checks sprites made from files, textures, sprite frames or a bare name, both by the state they
 * report and by the pixel they draw. Small one-colour pictures are written before each test, so a
 * colour read from the screen tells which picture is loaded. A typical test puts a sprite on the
 * running scene at a fixed point, loads, unloads or swaps its picture, then reads back size, file
 * name and colour. Background loads are answered on later frames, so those tests step frames until
 * a condition holds before they check the outcome. The texture cache comes from the director and
 * carries over between the cases of one test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../FrameworkStage.h"
#include "engine/base/Log.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "framework/sprites/RZSprite.h"

using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using testsupport::describe;
using testsupport::near;

namespace {

// a/b.png and big.png are both green, so those two can be told apart by size but not by colour.
const Color4B kGreen = Color4B::GREEN, kYellow{255, 255, 0, 255}, kBlue = Color4B::BLUE,
              kCyan{0, 255, 255, 255};

class RZSpriteTest : public FrameworkStage {
protected:
    // The base set-up has to run first, because the check below reads the director it leaves
    // behind. With a null director no pictures are written.
    void SetUp() override {
        FrameworkStage::SetUp();
        if (!director) return;
        writeImages({{"a/b.png", 20, 20, kGreen},
                     {"a/b_s.png", 20, 20, kYellow},
                     {"a/b_d.png", 20, 20, kBlue},
                     {"a/c.png", 30, 10, kCyan},
                     {"big.png", 40, 30, kGreen}});
    }
    // A sprite on stage at (200, 200).
    RZSprite* staged(RZSprite* sprite) {
        // A helper that returns a value cannot use ASSERT_NE, so a null sprite is recorded as a
        // failure and handed back to the caller as null.
        EXPECT_NE(sprite, nullptr);
        if (!sprite) return nullptr;
        sprite->setPosition(200, 200);
        scene->addChild(sprite);
        return sprite;
    }
    // Reads the point where staged() puts a sprite's position. With the centred default anchor
    // that is the middle of the picture, so it works for the 4 x 4 placeholder too, which covers
    // 198 to 202.
    Color4B shown() { return drawnAt(200, 200); }
};

TEST_F(RZSpriteTest, MakingFromFilesFramesAndTextures) {
    RZSprite* fromFile = RZSprite::spriteWithFile("a/b.png");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_TRUE(fromFile->isSpriteLoaded());
    EXPECT_EQ(fromFile->getSpriteFileName(), "a/b.png");
    EXPECT_EQ(fromFile->getContentSize(), Size(20, 20));
    EXPECT_TRUE(fromFile->isCascadeOpacityEnabled());
    EXPECT_TRUE(fromFile->isCascadeColorEnabled());

    RZSprite* lazy = RZSprite::spriteWithoutLoad("a/b.png");
    ASSERT_NE(lazy, nullptr);
    EXPECT_FALSE(lazy->isSpriteLoaded());
    EXPECT_EQ(lazy->getSpriteFileName(), "a/b.png");
    EXPECT_EQ(lazy->getContentSize(), Size(4, 4)) << "the placeholder";
    // A null path is accepted and stored as an empty name.
    RZSprite* lazyNull = RZSprite::spriteWithoutLoad(nullptr);
    ASSERT_NE(lazyNull, nullptr);
    EXPECT_EQ(lazyNull->getSpriteFileName(), "");

    engine::Texture2D* texture = director->getTextureCache()->addImage("a/c.png");
    // The second argument is kept as the file name even though no such file exists; the size comes
    // from the texture.
    RZSprite* fromTexture = RZSprite::createWithTexture(texture, "named");
    ASSERT_NE(fromTexture, nullptr);
    EXPECT_EQ(fromTexture->getSpriteFileName(), "named");
    EXPECT_EQ(fromTexture->getContentSize(), Size(30, 10));

    // A null frame or an unknown frame name gives null, while the call without arguments further
    // down gives a sprite that already counts as made from a frame.
    EXPECT_EQ(RZSprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(RZSprite::createWithSpriteFrameName("no such frame"), nullptr);
    RZSprite* frame =
        RZSprite::createWithSpriteFrame(engine::SpriteFrame::createWithTexture(texture, Rect(0, 0, 10, 10)));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isFromSpriteFrame());
    RZSprite* later = RZSprite::createWithSpriteFrame();
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(later->isFromSpriteFrame());
}

TEST_F(RZSpriteTest, AMissingFileLogsOnceAndGivesNull) {
    // Capture covers just the failing create, so messages from the second missing load below are
    // not counted.
    engine::LogSink::setCapture(true);
    RZSprite* sprite = RZSprite::create("nowhere/missing.png", true);
    const auto records = engine::LogSink::takeRecords();
    engine::LogSink::setCapture(false);
    EXPECT_EQ(sprite, nullptr);
    size_t mentions = 0;
    // The comparison adds 1 or 0, so a record counts once even if it names the file twice.
    for (const auto& r : records) mentions += r.message.find("missing.png") != std::string::npos;
    EXPECT_EQ(mentions, 1u);

    // Loading a missing file later keeps what is shown.
    RZSprite* shownSprite = staged(RZSprite::spriteWithFile("a/b.png"));
    shownSprite->loadSpriteTexture("nowhere/missing.png", false, true);
    EXPECT_TRUE(near(shown(), kGreen)) << describe(shown());
}

TEST_F(RZSpriteTest, LazySpriteLoadsAtOnceKeepingItsLookAndUnloadsToThePlaceholder) {
    RZSprite* sprite = staged(RZSprite::spriteWithoutLoad("a/b.png"));
    // With the anchor at the bottom-left corner the placeholder covers 200 to 204 on both axes,
    // hence the read at (201, 201) instead of shown().
    sprite->setAnchorPoint(Vec2(0.f, 0.f));
    sprite->setOpacity(200);
    sprite->setFlippedX(true);
    // Opacity 200 over the black stage brings the placeholder's full red and blue down to 200.
    EXPECT_TRUE(near(drawnAt(201, 201), Color4B(200, 0, 200, 255)))
        << "the placeholder: " << describe(drawnAt(201, 201));

    sprite->loadSpriteTexture(false);
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getContentSize(), Size(20, 20));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.f, 0.f));
    EXPECT_EQ(sprite->getOpacity(), 200);
    EXPECT_TRUE(sprite->isFlippedX());
    // (215, 215) lies inside the 20 x 20 picture but outside the old 4 x 4 area, so this also
    // proves that the drawn area has grown.
    EXPECT_TRUE(near(drawnAt(215, 215), Color4B(0, 200, 0, 255))) << describe(drawnAt(215, 215));

    // Loaded already: a changed name is not picked up.
    sprite->setSpriteFileName("a/c.png");
    sprite->loadSpriteTexture(false);
    // Picking up a/c.png would have made this 30 x 10.
    EXPECT_EQ(sprite->getContentSize(), Size(20, 20));
    // Unloading keeps the file name and the next load reads it, so the name must be put back or
    // the last size check would get 30 x 10.
    sprite->setSpriteFileName("a/b.png");

    sprite->unloadSpriteTexture();
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getContentSize(), Size(4, 4));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.f, 0.f));
    EXPECT_EQ(sprite->getSpriteFileName(), "a/b.png");
    sprite->loadSpriteTexture(false);
    EXPECT_EQ(sprite->getContentSize(), Size(20, 20));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.f, 0.f));
}

TEST_F(RZSpriteTest, BackgroundLoadHoldsTheSpriteUntilTheAnswer) {
    RZSprite* sprite = RZSprite::spriteWithoutLoad("big.png");
    // The test needs a reference of its own before it steps a frame, or the sprite would be
    // destroyed when the pool drains.
    sprite->retain();
    stepFrames(1);  // the pool lets go of its reference
    // Taken before the scene adds its reference. Adding and removing the sprite cancel out, so any
    // difference from this count belongs to the load.
    const unsigned before = sprite->getReferenceCount();
    scene->addChild(sprite);
    sprite->loadSpriteTexture(true);
    // The loaded flag means that a load has been started, not that the picture has arrived.
    EXPECT_TRUE(sprite->isSpriteLoaded()) << "marked at once";
    EXPECT_EQ(sprite->getContentSize(), Size(4, 4)) << "the picture comes later";
    sprite->removeFromParent();
    EXPECT_EQ(sprite->getReferenceCount(), before + 1) << "the load holds it off stage";
    // The change of size is the sign that the answer has come; it reaches the sprite even though
    // it has left the scene.
    EXPECT_TRUE(stepUntil([&] { return sprite->getContentSize() == Size(40, 30); }));
    EXPECT_EQ(sprite->getReferenceCount(), before);

    // Failures let go too and leave the placeholder: a missing file answers at once, an
    // undecodable one on a later frame.
    std::ofstream(dir + "broken.png") << "not a picture";
    // Waiting on the reference count suits both files: the condition may hold at the first check
    // or some frames later.
    for (const char* file : {"gone.png", "broken.png"}) {
        RZSprite* failing = RZSprite::spriteWithoutLoad(file);
        failing->retain();
        stepFrames(1);
        const unsigned held = failing->getReferenceCount();
        failing->loadSpriteTexture(true);
        EXPECT_TRUE(stepUntil([&] { return failing->getReferenceCount() == held; })) << file;
        EXPECT_EQ(failing->getContentSize(), Size(4, 4)) << file;
        // The flag stays set after a failure, so a sprite can count as loaded while it still has
        // the placeholder's size.
        EXPECT_TRUE(failing->isSpriteLoaded()) << file << ": not retried";
        failing->release();
    }
    sprite->release();
}

TEST_F(RZSpriteTest, OnlyTheNewestLoadChangesThePicture) {
    struct Case {
        const char* what;
        std::function<void(RZSprite*)> act;
        Color4B expected;
        Size size;
    };
    const Case cases[] = {
        {"press and release in the background: the late pressed picture is dropped",
         [](RZSprite* s) {
             // The yellow a/b_s.png has to be read in the background, while a/b.png is already in
             // the cache when the second call asks for it.
             s->loadSpriteTextureAddSuffix("_s", "", true);
             s->loadSpriteTextureRemoveSuffix("_s", true);
         },
         kGreen, Size(20, 20)},
        {"a load at once after a background one wins",
         [](RZSprite* s) {
             s->loadSpriteTexture("big.png", true, true);
             s->loadSpriteTexture("a/b_d.png", false, true);
         },
         kBlue, Size(20, 20)},
        {"an unload during a background load stays unloaded",
         [](RZSprite* s) {
             s->loadSpriteTexture("a/c.png", true, true);
             // If the late answer were applied, the sprite would turn cyan and 30 x 10.
             s->unloadSpriteTexture();
         },
         FrameworkStage::kPlaceholder, Size(4, 4)},
    };
    for (const Case& c : cases) {
        // Emptying the cache makes the background loads of each case start from the file again.
        // a/b.png is put back at once because the first case relies on it being cached.
        director->getTextureCache()->removeAllTextures();
        director->getTextureCache()->addImage("a/b.png");
        RZSprite* sprite = staged(RZSprite::spriteWithFile("a/b.png"));
        c.act(sprite);
        // The superseded load must have been answered before the checks; checking earlier could
        // pass while its picture was still to come.
        EXPECT_TRUE(stepUntil([&] { return director->getTextureCache()->getPendingAsyncCount() == 0; }))
            << c.what;
        EXPECT_EQ(sprite->getContentSize(), c.size) << c.what;
        EXPECT_TRUE(near(shown(), c.expected)) << c.what << ": " << describe(shown());
        // The next case draws at the same point, so this sprite must not stay on the scene.
        sprite->removeFromParent();
    }
}

TEST_F(RZSpriteTest, SuffixVariantsSwapAndSwapBack) {
    struct Case {
        const char* what;
        const char* file;
        std::function<void(RZSprite*)> setup;
        std::function<void(RZSprite*)> on;
        std::function<void(RZSprite*)> off;
        const char* onName;
        const char* offName;
    };
    // The suffix "_s" turns a/b.png into a/b_s.png. With "|" the second argument is a whole file
    // name instead, so that case sets a normal file name first to return to.
    const Case cases[] = {
        {"suffix before the extension", "a/b.png", nullptr,
         [](RZSprite* s) { s->loadSpriteTextureAddSuffix("_s", "", false); },
         [](RZSprite* s) { s->loadSpriteTextureRemoveSuffix("_s", false); }, "a/b_s.png", "a/b.png"},
        {"whole file name, back to the normal name", "a/b.png",
         [](RZSprite* s) { s->setNormalFileName("a/b.png"); },
         [](RZSprite* s) { s->loadSpriteTextureAddSuffix("|", "a/c.png", false); },
         [](RZSprite* s) { s->loadSpriteTextureRemoveSuffix("|", false); }, "a/c.png", "a/b.png"},
        {"adding twice keeps one suffix", "a/b.png", nullptr,
         [](RZSprite* s) {
             s->loadSpriteTextureAddSuffix("_s", "", false);
             // The name must stay a/b_s.png and not grow to a/b_s_s.png, or one removal would not
             // bring back a/b.png.
             s->loadSpriteTextureAddSuffix("_s", "", false);
         },
         [](RZSprite* s) { s->loadSpriteTextureRemoveSuffix("_s", false); }, "a/b_s.png", "a/b.png"},
        {"disabled look through setEnabled", "a/b.png",
         [](RZSprite* s) { s->setDisabledSpriteSuffix("_d", ""); },
         [](RZSprite* s) { s->setEnabled(false, false); }, [](RZSprite* s) { s->setEnabled(true, false); },
         "a/b_d.png", "a/b.png"},
        {"press look through the selected suffix", "a/b.png",
         [](RZSprite* s) {
             s->noClickMoveEffect();  // the picture alone, without the grey tint
             s->setSelectedSpriteSuffix("_s", "", false);
         },
         [](RZSprite* s) { s->setEffect(true); }, [](RZSprite* s) { s->setEffect(false); }, "a/b_s.png",
         "a/b.png"},
        {"no file name: swaps are ignored", nullptr, nullptr,
         [](RZSprite* s) { s->loadSpriteTextureAddSuffix("_s", "", false); },
         [](RZSprite* s) { s->loadSpriteTextureRemoveSuffix("_s", false); }, "", ""},
    };
    // The empty name has no entry here, so the case without a file skips both colour checks.
    const std::map<std::string, Color4B> colours = {
        {"a/b.png", kGreen}, {"a/b_s.png", kYellow}, {"a/b_d.png", kBlue}, {"a/c.png", kCyan}};
    for (const Case& c : cases) {
        RZSprite* sprite = staged(c.file ? RZSprite::spriteWithFile(c.file) : RZSprite::create());
        // Cases without a set-up hold an empty std::function, which would throw if called.
        if (c.setup) c.setup(sprite);
        c.on(sprite);
        EXPECT_EQ(sprite->getSpriteFileName(), c.onName) << c.what;
        if (colours.count(c.onName)) {
            EXPECT_TRUE(near(shown(), colours.at(c.onName))) << c.what << ": " << describe(shown());
        }
        c.off(sprite);
        EXPECT_EQ(sprite->getSpriteFileName(), c.offName) << c.what;
        if (colours.count(c.offName)) {
            EXPECT_TRUE(near(shown(), colours.at(c.offName))) << c.what << ": " << describe(shown());
        }
        sprite->removeFromParent();
    }
}

TEST_F(RZSpriteTest, StraightAlphaLoadsKeepStoredColours) {
    // Two names for the same pixels keep the straight load from being answered with a texture
    // already cached as premultiplied.
    writeImages({{"half1.png", 8, 8, Color4B(255, 0, 0, 128)}, {"half2.png", 8, 8, Color4B(255, 0, 0, 128)}});
    RZSprite* premultiplied = staged(RZSprite::create("half1.png", true));
    // Premultiplying gives 255 * 128 / 255 = 128 red, and the black stage adds nothing to it.
    EXPECT_TRUE(near(shown(), Color4B(128, 0, 0, 255), 2)) << describe(shown());
    premultiplied->removeFromParent();
    // Stored straight but drawn as premultiplied: the full red comes through.
    RZSprite* straight = staged(RZSprite::create("half2.png", false));
    EXPECT_TRUE(near(shown(), Color4B(255, 0, 0, 255), 2)) << describe(shown());
    // The switch is static and shared by all images, so leaving it off would change how later
    // pictures load.
    EXPECT_TRUE(engine::Image::s_premultiplyAlpha) << "the switch is on again";
    straight->removeFromParent();
}

TEST_F(RZSpriteTest, RectanglesAndClone) {
    RZSprite* sprite = staged(RZSprite::spriteWithFile("big.png"));
    sprite->setScale(2.f, 3.f);
    EXPECT_EQ(sprite->getContentRectInNode(), Rect(0, 0, 40, 30));
    // The scaled size is 40 * 2 = 80 by 30 * 3 = 90. Centred on (200, 200), its corner is at 200 -
    // 40 = 160 and 200 - 45 = 155.
    EXPECT_EQ(sprite->getContentRectInWorld(), Rect(160, 155, 80, 90));
    // The height is 30 * 2 = 60, not the 90 that is drawn, so this size differs from the world
    // rectangle when the scales are unequal.
    EXPECT_EQ(sprite->getContentScaleSize(), Size(80, 60)) << "the x scale on both axes";

    sprite->setOpacity(100);
    sprite->setColor(Color3B(10, 20, 30));
    sprite->setFlippedY(true);
    // A part of the 40 x 30 picture, so a copy that merely loaded big.png again would show the
    // wrong rectangle.
    sprite->setTextureRect(Rect(0, 0, 10, 10));
    RZSprite* child = RZSprite::spriteWithFile("a/b.png");
    sprite->addChild(child, 2, 5);
    auto* copy = dynamic_cast<RZSprite*>(sprite->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSpriteFileName(), "big.png");
    EXPECT_TRUE(copy->isSpriteLoaded());
    EXPECT_EQ(copy->getTexture(), sprite->getTexture());
    EXPECT_EQ(copy->getTextureRect(), Rect(0, 0, 10, 10));
    EXPECT_EQ(copy->getOpacity(), 100);
    EXPECT_EQ(copy->getColor(), Color3B(10, 20, 30));
    EXPECT_TRUE(copy->isFlippedY());
    EXPECT_FLOAT_EQ(copy->getScaleY(), 3.f);
    // The child is looked up by the tag given to addChild, so this checks that the tag was copied
    // along with the child.
    ASSERT_NE(copy->getChildByTag(5), nullptr);
    EXPECT_EQ(copy->getChildByTag(5)->getLocalZOrder(), 2);
}

}  // namespace

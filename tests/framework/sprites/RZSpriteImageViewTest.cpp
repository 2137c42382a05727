/*
 * Checks how RZSpriteImageView fits a picture to its size: stretched or sliced, swapped for
 * another file, unloaded and loaded again, and cloned. A central rule is the kept size, which
 * outlives picture changes and unloading and is passed on to clones. The file also covers
 * RZSpriteTile, and finally runs one save and restore check over several framework node kinds
 * through their common RZBase interface.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../FrameworkStage.h"
#include "engine/sprites/NineSliceSprite.h"
#include "framework/buttons/RZButton.h"
#include "framework/layers/RZLayer.h"
#include "framework/sprites/RZSprite.h"
#include "framework/sprites/RZSpriteImageView.h"
#include "framework/sprites/RZSpriteTile.h"

using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using testsupport::describe;
using testsupport::near;

namespace {

const Color4B kGreen = Color4B::GREEN, kYellow{255, 255, 0, 255}, kBlack = Color4B::BLACK;

class RZSpriteImageViewTest : public FrameworkStage {
protected:
    void SetUp() override {
        FrameworkStage::SetUp();
        if (!director) return;
        // The pictures differ in size as well as colour, so a view that takes its size from the
        // new picture can be told from one that keeps the old.
        writeImages({{"pic.png", 100, 40, kGreen}, {"pic_s.png", 50, 50, kYellow}});
    }
};

TEST_F(RZSpriteImageViewTest, KeepContentSizeDecidesWhetherANewPictureResizes) {
    struct Case {
        bool keep;
        Size afterSwap;
    };
    for (const Case& c : {Case{true, Size(200, 80)}, Case{false, Size(50, 50)}}) {
        RZSpriteImageView* view = RZSpriteImageView::create("pic.png", true);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getContentSize(), Size(100, 40));
        // Keeping is switched on before the size is set, so that this size becomes the kept one.
        // Without keeping, the swap replaces 200 x 80 with the new picture's 50 x 50.
        view->keepContentSize(c.keep);
        view->setContentSize(Size(200, 80));
        // The suffix goes in before the extension: pic.png becomes pic_s.png.
        view->loadSpriteTextureAddSuffix("_s", "", false);
        EXPECT_EQ(view->getSpriteFileName(), "pic_s.png");
        EXPECT_EQ(view->getContentSize(), c.afterSwap) << "keep " << c.keep;
        if (c.keep) {
            view->setContentSize(Size(10, 10));
            EXPECT_EQ(view->getContentSize(), Size(200, 80)) << "only the first size sticks";
        }
    }
}

TEST_F(RZSpriteImageViewTest, StretchedOrSlicedPictureFillsTheView) {
    RZSpriteImageView* view = RZSpriteImageView::create("pic.png", true);
    ASSERT_NE(view, nullptr);
    view->setAnchorPoint(Vec2(0, 0));
    view->setPosition(100, 100);
    view->setContentSize(Size(200, 80));
    scene->addChild(view);

    view->setScale9Enabled(false);
    engine::NineSliceSprite* picture = view->getNineSlice();
    // Without slicing the picture keeps its own size and is scaled to fill the view: 200 / 100 and
    // 80 / 40 are both 2.
    EXPECT_EQ(picture->getContentSize(), Size(100, 40));
    EXPECT_FLOAT_EQ(picture->getScaleX(), 2.f);
    EXPECT_FLOAT_EQ(picture->getScaleY(), 2.f);
    // The view covers x 100 to 300 and y 100 to 180. The first probe is just inside its far
    // corner; the second is 5 past the right edge and shows the background.
    EXPECT_TRUE(near(drawnAt(295, 175), kGreen)) << describe(drawnAt(295, 175));
    EXPECT_TRUE(near(drawnAt(305, 175), kBlack)) << describe(drawnAt(305, 175));

    view->setScale9Enabled(true);
    // Slicing resizes the inner picture instead of scaling it. The scale must go back to 1, or the
    // doubled scale would apply on top of the new size.
    EXPECT_FLOAT_EQ(picture->getScaleX(), 1.f);
    EXPECT_EQ(picture->getContentSize(), Size(200, 80));
    EXPECT_TRUE(near(drawnAt(295, 175), kGreen));

    view->setGrayEnabled(true, false);
    EXPECT_EQ(view->getNineSlice()->getState(), engine::NineSliceSprite::State::GRAY);
    EXPECT_TRUE(view->isGrayEnabled());
}

TEST_F(RZSpriteImageViewTest, UnloadShowsThePlaceholderAndLoadBringsThePictureBackAtItsSize) {
    RZSpriteImageView* view = RZSpriteImageView::create("pic.png", true);
    ASSERT_NE(view, nullptr);
    view->keepContentSize(true);
    view->setContentSize(Size(200, 80));
    view->setPosition(300, 300);
    scene->addChild(view);
    view->unloadSpriteTexture();
    EXPECT_FALSE(view->isSpriteLoaded());
    // The placeholder's size shows even though keeping is on. The kept 200 x 80 is only set aside,
    // and returns with the picture.
    EXPECT_EQ(view->getContentSize(), Size(4, 4));
    view->loadSpriteTexture(true);  // the view always loads at once
    EXPECT_TRUE(view->isSpriteLoaded());
    EXPECT_EQ(view->getContentSize(), Size(200, 80));
    EXPECT_TRUE(near(drawnAt(300, 300), kGreen)) << describe(drawnAt(300, 300));

    EXPECT_EQ(RZSpriteImageView::create("missing.png", true), nullptr);
}

TEST_F(RZSpriteImageViewTest, CloneKeepsPictureSizeAndSlicing) {
    RZSpriteImageView* view = RZSpriteImageView::create("pic.png", true);
    ASSERT_NE(view, nullptr);
    view->keepContentSize(true);
    view->setContentSize(Size(200, 80));
    view->setCapInsets(Rect(10, 10, 20, 20));
    view->setScale9Enabled(true);
    view->setOpacity(90);
    auto* copy = dynamic_cast<RZSpriteImageView*>(view->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSpriteFileName(), "pic.png");
    EXPECT_EQ(copy->getContentSize(), Size(200, 80));
    EXPECT_TRUE(copy->isKeepContentSize());
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getCapInsets(), Rect(10, 10, 20, 20));
    EXPECT_EQ(copy->getOpacity(), 90);
    // The copy has an inner picture of its own, so changing one view's picture leaves the other's
    // alone.
    EXPECT_NE(copy->getNineSlice(), view->getNineSlice());

    // At this moment the view measures only 4 x 4. The copy still loads at 200 x 80, so cloning
    // has to pass on the kept size and not the current one.
    view->unloadSpriteTexture();
    auto* lazyCopy = dynamic_cast<RZSpriteImageView*>(view->clone(false, false));
    ASSERT_NE(lazyCopy, nullptr);
    EXPECT_FALSE(lazyCopy->isSpriteLoaded());
    lazyCopy->loadSpriteTexture(false);
    EXPECT_EQ(lazyCopy->getContentSize(), Size(200, 80));
}

// A view that was never sized has no kept size: its copy shows the picture at the picture's size
// rather than collapsing to nothing. A button keeps its size by default, so it is the usual case.
TEST_F(RZSpriteImageViewTest, CloneOfAnUnsizedViewKeepsThePictureSize) {
    RZSpriteImageView* plain = RZSpriteImageView::create("pic.png", true);
    // Held through the base type, so that both pointers can stand in the one list the loop runs
    // over.
    RZSpriteImageView* button = RZButton::create("pic.png");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(button, nullptr);
    // Held: drawing drains the autorelease pool.
    plain->retain();
    button->retain();
    for (RZSpriteImageView* view : {plain, button}) {
        EXPECT_EQ(view->getContentSize(), Size(100, 40));
        auto* copy = dynamic_cast<RZSpriteImageView*>(view->clone(false, false));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getContentSize(), Size(100, 40));
        EXPECT_FLOAT_EQ(copy->getNineSlice()->getScaleX(), 1.f);
        EXPECT_FLOAT_EQ(copy->getNineSlice()->getScaleY(), 1.f);
        EXPECT_EQ(copy->isKeepContentSize(), view->isKeepContentSize());
        copy->setPosition(300, 300);
        // The copy is not retained, so it has to join the scene before anything is drawn; the
        // scene then keeps it alive until it is removed.
        scene->addChild(copy);
        EXPECT_TRUE(near(drawnAt(300, 300), kGreen)) << describe(drawnAt(300, 300));
        copy->removeFromParent();
    }
    plain->release();
    button->release();
}

TEST_F(RZSpriteImageViewTest, TileSpriteRepeatsItsImage) {
    RZSpriteTile* tile = RZSpriteTile::create("pic.png", Rect(0, 0, 300, 120));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->getContentSize(), Size(300, 120));
    tile->setPosition(400, 300);
    scene->addChild(tile);
    // 300 x 120 holds three by three copies of the 100 x 40 picture. With the anchor in the middle
    // the tile starts at (250, 240), so this probe is 290 across and 110 up, in the last copy of
    // both directions.
    EXPECT_TRUE(near(drawnAt(540, 350), kGreen));
    EXPECT_EQ(RZSpriteTile::create("missing.png", Rect(0, 0, 1, 1)), nullptr);
}

// Every framework node kind restores exactly what it saved.
TEST_F(RZSpriteImageViewTest, SavedPropertiesRestoreExactly) {
    // The casts give all makers one return type, so that a single loop can treat the different
    // kinds alike.
    const std::function<RZBase*()> makers[] = {
        [] { return static_cast<RZBase*>(RZLayer::create()); },
        [] { return static_cast<RZBase*>(RZSprite::spriteWithFile("pic.png")); },
        [] { return static_cast<RZBase*>(RZSpriteImageView::create("pic.png", true)); },
        [] { return static_cast<RZBase*>(RZButton::create("pic.png")); },
    };
    for (const auto& make : makers) {
        RZBase* base = make();
        ASSERT_NE(base, nullptr);
        // The properties are set and read on the engine node, while saving and restoring go
        // through the RZBase side of the same object.
        engine::Node* node = base->nodeInstance();
        scene->addChild(node);
        // The values differ from the ones set after saving, and some, like 33.3f, have no exact
        // binary form. The checks compare for equality, so a value that picks up a rounding error
        // on the way would show.
        node->setPosition(123.25f, 45.5f);
        node->setRotation(33.3f);
        node->setScale(1.75f, 0.6f);
        node->setLocalZOrder(7);
        node->setGlobalZOrder(3.f);
        node->setVisible(false);
        node->setOpacity(77);
        base->setEnabled(false, false);
        base->saveCurrentProperties();

        // Each saved property is overwritten, so a restore that does nothing cannot pass.
        node->setPosition(1, 2);
        node->setRotation(90);
        node->setScale(3.f);
        node->setLocalZOrder(-2);
        node->setGlobalZOrder(0.f);
        node->setVisible(true);
        node->setOpacity(255);
        base->setEnabled(true, false);

        // A duration of zero has to take effect at once: no frame is run before the checks.
        base->restoreSavedPosition(0.f);
        base->restoreSavedRotation(0.f);
        base->restoreSavedScale(0.f);
        base->restoreSavedZOrder();
        base->restoreSavedGlobalZOrder();
        base->restoreSavedVisible();
        base->restoreSavedOpacity(0.f);
        base->restoreSavedEnabled(false);
        // Taken from the object, not the pointer, so it names the actual kind. It only labels
        // failures, and its spelling depends on the compiler.
        const std::string kind = typeid(*base).name();
        EXPECT_EQ(node->getPosition(), Vec2(123.25f, 45.5f)) << kind;
        EXPECT_EQ(node->getRotation(), 33.3f) << kind;
        EXPECT_EQ(node->getScaleX(), 1.75f) << kind;
        EXPECT_EQ(node->getScaleY(), 0.6f) << kind;
        EXPECT_EQ(node->getLocalZOrder(), 7) << kind;
        EXPECT_EQ(node->getGlobalZOrder(), 3.f) << kind;
        EXPECT_FALSE(node->isVisible()) << kind;
        EXPECT_EQ(node->getOpacity(), 77) << kind;
        EXPECT_FALSE(base->isEnabled()) << kind;

        // Timed restores land on the same values.
        node->setPosition(1, 2);
        node->setScale(3.f);
        node->setOpacity(255);
        // The saved values are used a second time here, so restoring must not use them up.
        base->restoreSavedPosition(0.2f);
        base->restoreSavedScale(0.2f);
        base->restoreSavedOpacity(0.2f);
        // At 60 frames a second this is a third of a second, past the 0.2 s the restores take.
        // They must end exactly on the saved values, not merely close to them.
        stepFrames(20);
        EXPECT_EQ(node->getPosition(), Vec2(123.25f, 45.5f)) << kind;
        EXPECT_EQ(node->getScaleX(), 1.75f) << kind;
        EXPECT_EQ(node->getScaleY(), 0.6f) << kind;
        EXPECT_EQ(node->getOpacity(), 77) << kind;
        node->removeFromParent();
    }
}

}  // namespace

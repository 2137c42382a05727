/*
 * Draws skeleton nodes into a headless GL screen and reads the pixels back, comparing them with
 * golden pictures or with colours worked out by hand. Other tests step a node with update() and
 * check its pose, listener calls, bounds and lookups without looking at the screen. The fixture
 * supplies one hero node and holds a reference to it for the length of a test. Tests that build
 * their own skeleton data keep ownership of it and free the node first, then the data, then the
 * atlas.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "SkeletonFixtures.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/QuadPieces.h"
#include "engine/renderer/Renderer.h"
#include "engine/textures/Image.h"
#include "engine/textures/SlotAttachmentTextures.h"
#include "engine/textures/Texture2D.h"
#include "host/HeadlessHost.h"
#include "skeleton/SkeletonAnimation.h"
#include "support/Golden.h"
#include "support/Headless.h"

using engine::Color4B;
using skeleton::SkeletonAnimation;
using skeletontest::fixture;
using testsupport::describe;
using testsupport::near;
using testsupport::screenPixelAt;

namespace {

// The node stands at (300, 200) with scale 2, so a skeleton point (x, y) appears on the screen at
// (300 + 2x, 200 + 2y). The expected positions and bounds in the tests come from this.
class SkeletonAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GL();
        testsupport::clearScreen(Color4B::BLACK);
        node = SkeletonAnimation::createWithFile(fixture("hero.json"), fixture("hero.atlas"));
        ASSERT_NE(node, nullptr);
        // The create call leaves the node to the autorelease pool, so this reference is what keeps
        // it alive once the pool is cleared. TearDown gives it back.
        node->retain();
        node->setPosition(300.f, 200.f);
        node->setScale(2.f);
    }
    void TearDown() override {
        // The pointer is null when SetUp stopped before creating the node, and when a test has
        // already given up the reference itself.
        if (node) node->release();
    }
    void render() {
        testsupport::clearScreen(Color4B::BLACK);
        // Visiting only queues draw commands; the pixels change when the renderer runs. Both steps
        // must come before the screen is read.
        node->visit(&renderer, engine::Mat4::IDENTITY, 0);
        renderer.render();
    }
    std::string golden(const char* name) { return fixture((std::string("golden/") + name + ".png").c_str()); }

    engine::Renderer renderer;
    SkeletonAnimation* node = nullptr;
};

}  // namespace

TEST_F(SkeletonAnimationTest, SetupPoseMatchesItsGolden) {
    render();
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::readScreen(), golden("hero-setup"), 2));
}

TEST_F(SkeletonAnimationTest, MidAnimationMatchesItsGolden) {
    node->setAnimation(0, "idle", true);
    // The pose follows the animation only when time is advanced. One loop of "idle" lasts a
    // second, so this is its middle.
    node->update(0.5f);
    render();
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::readScreen(), golden("hero-idle-half"), 2));
}

TEST_F(SkeletonAnimationTest, ColoursMultiplyAndAdditiveSlotsAdd) {
    // The body picture (red) fills 16..48 above the body bone at 10, scaled by 2 about (300, 200).
    const int bodyX = 300, bodyY = 200 + 2 * (10 + 16);
    // The head (blue) shows the additive glow (grey, slot alpha 128/255) over it.
    const int headX = 300, headY = 200 + 2 * (70 + 16);
    // The two points work out as (300, 252) for the body and (300, 372) for the head, each in the
    // middle of its 32 x 32 picture.
    render();
    EXPECT_TRUE(near(screenPixelAt(bodyX, bodyY), Color4B(255, 0, 0, 255), 2))
        << describe(screenPixelAt(bodyX, bodyY));
    // The glow adds about 128 * 128 / 255 = 64 to each channel. Red and green rise from 0 to 64,
    // while blue is already at 255 and stays there.
    EXPECT_TRUE(near(screenPixelAt(headX, headY), Color4B(64, 64, 255, 255), 2))
        << describe(screenPixelAt(headX, headY));

    struct Case {
        const char* what;
        engine::Color3B nodeColor;
        uint8_t opacity;
        float slotAlpha;
        Color4B body;
    } cases[] = {
        {"node colour", engine::Color3B(255, 128, 0), 255, 1.f, Color4B(255, 0, 0, 255)},
        {"node colour removes red", engine::Color3B(0, 255, 255), 255, 1.f, Color4B(0, 0, 0, 255)},
        {"node opacity", engine::Color3B::WHITE, 128, 1.f, Color4B(128, 0, 0, 255)},
        {"slot alpha", engine::Color3B::WHITE, 255, 0.5f, Color4B(127, 0, 0, 255)},
        {"hidden slot", engine::Color3B::WHITE, 255, 0.f, Color4B(0, 0, 0, 255)},
    };
    // All three inputs are set on each pass, so no case inherits a value from the one before.
    // Opacity 128 and slot alpha 0.5 each scale the red to about half. The screen's alpha stays
    // 255 because the body is blended over opaque black.
    for (const Case& c : cases) {
        node->setColor(c.nodeColor);
        node->setOpacity(c.opacity);
        node->findSlot("body")->a = c.slotAlpha;
        render();
        EXPECT_TRUE(near(screenPixelAt(bodyX, bodyY), c.body, 2))
            << c.what << ": " << describe(screenPixelAt(bodyX, bodyY));
    }

    // The node's blend function applies to normal slots: with blending off the half-transparent body
    // covers what is below it.
    node->setColor(engine::Color3B::WHITE);
    node->setOpacity(255);
    node->findSlot("body")->a = 0.5f;
    node->setBlendFunc(engine::BlendFunc::DISABLE);
    render();
    // With blending off the source is written as it is: red already multiplied by the alpha, 255 *
    // 0.5 = 127, and alpha 127 too. Blending would have left the alpha at 255, so that channel
    // tells the two apart.
    EXPECT_TRUE(near(screenPixelAt(bodyX, bodyY), Color4B(127, 0, 0, 127), 2))
        << describe(screenPixelAt(bodyX, bodyY));
}

TEST_F(SkeletonAnimationTest, BoundingBoxIsInParentSpace) {
    // Setup pose, skeleton space: x from -60 (the tail's root vertex) to 20 + 8 + 16 = 44 (the arm),
    // y from -40 to 102 (the head's top at 70 + 16 + 16).
    engine::Rect box = node->getBoundingBox();
    // In numbers the box starts at (180, 120) and measures 208 x 284.
    EXPECT_NEAR(box.origin.x, 300.f - 2 * 60.f, 1e-3);
    EXPECT_NEAR(box.size.width, 2 * (60.f + 44.f), 1e-3);
    EXPECT_NEAR(box.origin.y, 200.f - 2 * 40.f, 1e-3);
    EXPECT_NEAR(box.size.height, 2 * (40.f + 102.f), 1e-3);

    node->setScaleX(-1.f);  // mirrored: the extent flips, the size stays positive
    box = node->getBoundingBox();
    // Only the x scale changes, from 2 to -1. The arm's edge at 44 becomes the left side at 300 -
    // 44 = 256, and the tail's edge at -60 becomes the right side at 360, giving a width of 104.
    EXPECT_NEAR(box.origin.x, 300.f - 44.f, 1e-3);
    EXPECT_NEAR(box.size.width, 104.f, 1e-3);

    for (spSlot* slot : node->getSkeleton()->slots) spSlot_setAttachment(slot, nullptr);
    // With nothing attached there are no corners to enclose, and the box collapses to the node's
    // position with no size.
    EXPECT_EQ(node->getBoundingBox(), engine::Rect(300.f, 200.f, 0.f, 0.f));
}

TEST_F(SkeletonAnimationTest, ListenersPerNodeAndPerEntryAndTheNodeTimeScale) {
    std::vector<std::string> heard;
    node->setStartListener([&](int track) { heard.push_back("start " + std::to_string(track)); });
    node->setEndListener([&](int track) { heard.push_back("end " + std::to_string(track)); });
    node->setCompleteListener([&](int, int loops) { heard.push_back("complete " + std::to_string(loops)); });
    node->setEventListener(
        [&](int, spEvent* e) { heard.push_back("event " + e->data->name + " " + e->stringValue); });
    spTrackEntry* idle = node->setAnimation(1, "idle", true);
    ASSERT_NE(idle, nullptr);
    // These listeners belong to this one entry, so "wave" on the same track does not call them.
    // The entry exists only after setAnimation returns, by which time the node has already
    // reported its start.
    node->setTrackEventListener(idle, [&](int, spEvent*) { heard.push_back("entry event"); });
    node->setTrackCompleteListener(idle, [&](int, int) { heard.push_back("entry complete"); });
    node->setTimeScale(2.f);
    node->update(0.25f);  // 0.5 s of animation: the event key
    node->update(0.25f);  // 1 s: the first loop is done
    node->setAnimation(1, "wave", false);
    // The order is part of the check: an entry's own listener runs before the node's listener for
    // the same event, and the old animation ends before the new one starts.
    EXPECT_EQ(heard, (std::vector<std::string>{"start 1", "entry event", "event step left", "entry complete",
                                               "complete 1", "end 1", "start 1"}));
    EXPECT_EQ(node->getCurrent(1)->animation->name, "wave");
    // An unknown animation name yields null, or false from setMix, and the call does not stop the
    // test. The failed calls are made on track 0, so track 1 still plays "wave" when clearTracks
    // ends it.
    EXPECT_EQ(node->setAnimation(0, "fly", true), nullptr);
    EXPECT_EQ(node->addAnimation(0, "fly", true), nullptr);
    EXPECT_TRUE(node->setMix("idle", "wave", 0.2f));
    EXPECT_FALSE(node->setMix("idle", "fly", 0.2f));
    node->clearTracks();
    EXPECT_EQ(node->getCurrent(1), nullptr);
    EXPECT_EQ(heard.back(), "end 1");
}

TEST_F(SkeletonAnimationTest, SkinsSlotsAndCreationFailures) {
    EXPECT_TRUE(node->setSkin("red"));
    EXPECT_FALSE(node->setSkin("blue"));
    // Choosing a skin also replaces the picture already shown in the slot. The failed switch to
    // "blue" came in between, so this shows too that an unknown skin leaves the current one in
    // place.
    EXPECT_EQ(static_cast<spRegionAttachment*>(node->findSlot("head")->attachment)->path, "head-red");
    EXPECT_EQ(node->findBone("wing"), nullptr);
    EXPECT_EQ(node->findSlot("wing"), nullptr);
    EXPECT_FALSE(node->setAttachment("head", "wing"));
    EXPECT_TRUE(node->setAttachment("head", ""));
    EXPECT_EQ(node->findSlot("head")->attachment, nullptr);
    node->setToSetupPose();
    EXPECT_NE(node->findSlot("head")->attachment, nullptr);

    // Capturing starts only here, so that anything logged by the failed lookups above is not
    // counted.
    skeletontest::LogCapture log;
    EXPECT_EQ(SkeletonAnimation::createWithFile(fixture("hero.json"), fixture("absent.atlas")), nullptr);
    EXPECT_EQ(SkeletonAnimation::createWithFile(fixture("absent.json"), fixture("hero.atlas")), nullptr);
    EXPECT_EQ(SkeletonAnimation::createWithFile(fixture("hero.json"), static_cast<spAtlas*>(nullptr)),
              nullptr);
    EXPECT_EQ(SkeletonAnimation::createWithData(nullptr), nullptr);
    // Four creations fail and together write two lines. Adding a log line to any of these failure
    // paths changes the count.
    EXPECT_EQ(log.lines(), 2u);
}

TEST_F(SkeletonAnimationTest, NegativeNodeTimeScalePlaysBackwardsToTheStart) {
    int completes = 0, events = 0;
    node->setCompleteListener([&](int, int) { ++completes; });
    node->setEventListener([&](int, spEvent*) { ++events; });
    spTrackEntry* idle = node->setAnimation(0, "idle", false);
    node->update(1.f - 0.01f);  // to a hundredth before the end, passing the event
    // The arm turns evenly from 0 to 90 degrees over the second, so 0.99 s gives 89.1. Going back
    // by 0.49 s reaches 0.5 s and 45 degrees.
    EXPECT_NEAR(node->findBone("arm")->rotation, 89.1f, 1e-3);
    EXPECT_EQ(events, 1);
    node->setTimeScale(-1.f);
    node->update(0.49f);
    EXPECT_NEAR(node->findBone("arm")->rotation, 45.f, 1e-3);
    // Three steps of 0.25 s from 0.5 s would end at -0.25 s. The time has to stop at 0, with the
    // arm back at its first key.
    for (int i = 0; i < 3; ++i) node->update(0.25f);
    EXPECT_FLOAT_EQ(idle->time, 0.f);
    EXPECT_FLOAT_EQ(node->findBone("arm")->rotation, 0.f);
    // The end was never reached, so nothing completes. The event is counted once, from the forward
    // run, since passing it backwards must not fire it. Standing at the start does not remove the
    // entry from its track either.
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(node->getCurrent(0), idle);
}

TEST_F(SkeletonAnimationTest, MeshesWithoutTrianglesDrawNothing) {
    // A file may list a mesh's vertices but no triangles; nothing of it is drawn, and its few
    // vertices are never read as the four corners of a region.
    spAtlas* atlas = spAtlas_createFromFile(fixture("hero.atlas").c_str(), nullptr);
    ASSERT_NE(atlas, nullptr);
    spSkeletonJson* json = spSkeletonJson_create(atlas);
    spSkeletonData* data = spSkeletonJson_readSkeletonData(json, R"({
        "bones": [{"name": "root"}],
        "slots": [{"name": "m", "bone": "root", "attachment": "cape"}, {"name": "k", "bone": "root", "attachment": "tail"}],
        "skins": {"default": {
            "m": {"cape": {"type": "mesh", "vertices": [-100, -100, 100, -100, 0, 100], "uvs": [0, 1, 1, 1, 0.5, 0],
                           "triangles": []}},
            "k": {"tail": {"type": "skinnedmesh", "vertices": [1, 0, -100, -100, 1, 1, 0, 100, -100, 1, 1, 0, 0, 100, 1],
                           "uvs": [0, 1, 1, 1, 0.5, 0], "triangles": []}}}}})");
    spSkeletonJson_dispose(json);
    ASSERT_NE(data, nullptr);
    // The node made from shared data does not take it over, so the test frees the data itself
    // after releasing the node.
    SkeletonAnimation* meshes = SkeletonAnimation::createWithData(data);
    ASSERT_NE(meshes, nullptr);
    meshes->retain();
    meshes->setPosition(300.f, 200.f);
    testsupport::clearScreen(Color4B::BLACK);
    meshes->visit(&renderer, engine::Mat4::IDENTITY, 0);
    renderer.render();
    // The point is (0, -20) in skeleton space, well inside the outline that both vertex lists
    // describe. Anything drawn from either mesh would show here instead of the black background.
    EXPECT_TRUE(near(screenPixelAt(300, 180), Color4B(0, 0, 0, 255), 2)) << describe(screenPixelAt(300, 180));
    meshes->release();
    spSkeletonData_dispose(data);
    spAtlas_dispose(atlas);
}

TEST_F(SkeletonAnimationTest, AListenerMayDropTheLastReferenceToItsNode) {
    // A one-off effect that takes itself away when it is done: the scheduler holds no reference
    // while it updates the node.
    engine::AutoreleasePool::getInstance()->clear();
    ASSERT_EQ(node->getReferenceCount(), 1u);
    int completes = 0;
    node->setCompleteListener([this, &completes](int, int) {
        ++completes;
        // The field is cleared before the release so that TearDown does not release a second time.
        // The release is the last statement because the node owns this listener: destroying the
        // node may destroy the captured values with it, so nothing captured may be read
        // afterwards.
        SkeletonAnimation* self = node;
        node = nullptr;
        self->release();
    });
    node->setAnimation(0, "jump", false);
    // The step is long enough to finish "jump" in one go, so the node disappears in the middle of
    // its own update, which still has to return cleanly.
    node->update(3.f);
    EXPECT_EQ(completes, 1);
}

// A large region of a translucent picture draws as engine::QuadPieces: the opaque middle of the
// sign in the depth pass, hiding the wall behind it from shading, and the pixels those of its whole
// quad.
TEST_F(SkeletonAnimationTest, ALargeRegionDrawsInPiecesWithThePixelsOfItsWholeQuad) {
    // Page: the sign at (0, 0), 128 x 128, an opaque square [16, 112) in a translucent ring to 8
    // texels out, empty beyond; the wall's 16 x 16 of glass at (136, 0).
    std::vector<uint8_t> px(256 * 128 * 4, 0);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = &px[static_cast<size_t>(y * 256 + x) * 4];
            // Distance to the nearest side of the 128 x 128 square. It is 0 on the rim, 16 at the
            // first opaque texel, and negative to the right of the square.
            const int edge = std::min(std::min(x, y), std::min(127 - x, 127 - y));
            if (x >= 136 && x < 152 && y < 16) {
                p[0] = 20, p[1] = 40, p[2] = 90, p[3] = 100;
            } else if (x < 128 && edge >= 16) {
                // The colour changes with x and y so that a piece drawn with wrong texture
                // coordinates shows up as a pixel difference. The highest value is 2 * 111 = 222,
                // which fits a byte.
                p[0] = static_cast<uint8_t>(2 * x), p[1] = 60, p[2] = static_cast<uint8_t>(2 * y), p[3] = 255;
            } else if (x < 128 && edge >= 8) {
                p[0] = 125, p[1] = 110, p[2] = 20, p[3] = 128;
            }
        }
    engine::Image image;
    image.initWithRawData(px.data(), px.size(), 256, 128, 8, true);
    auto* page = new engine::Texture2D();
    ASSERT_TRUE(page->initWithImage(&image));
    // Registering the texture by name lets the atlas use it as a page without a picture file. The
    // entry is removed right after parsing; the test's own reference from new is released at the
    // very end.
    engine::_addSlotAttachmentTexture("pieces.png", page);
    const std::string atlasText =
        "\npieces.png\nsize: 256,128\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
        "sign\n  rotate: false\n  xy: 0, 0\n  size: 128, 128\n  orig: 128, 128\n"
        "  offset: 0, 0\n  index: -1\n"
        "wall\n  rotate: false\n  xy: 136, 0\n  size: 16, 16\n  orig: 16, 16\n"
        "  offset: 0, 0\n  index: -1\n";
    spAtlas* atlas = spAtlas_create(atlasText.c_str(), static_cast<int>(atlasText.size()), "", nullptr);
    engine::_removeSlotAttachmentTexture("pieces.png");
    ASSERT_NE(atlas, nullptr);
    spSkeletonJson* json = spSkeletonJson_create(atlas);
    // The sign covers 128 * 1.5 = 192 by 128 * 2 = 256 pixels and lies wholly inside the 300 x 300
    // wall, whose slot comes first and is therefore behind it. Different scales in x and y would
    // expose a mix-up of the axes.
    spSkeletonData* data = spSkeletonJson_readSkeletonData(json, R"({
        "bones": [{"name": "root"}, {"name": "sign", "parent": "root", "scaleX": 1.5, "scaleY": 2}],
        "slots": [{"name": "wall", "bone": "root", "attachment": "wall"},
                  {"name": "sign", "bone": "sign", "attachment": "sign"}],
        "skins": {"default": {"wall": {"wall": {"width": 300, "height": 300}},
                              "sign": {"sign": {"width": 128, "height": 128}}}}})");
    spSkeletonJson_dispose(json);
    ASSERT_NE(data, nullptr);
    SkeletonAnimation* sign = SkeletonAnimation::createWithData(data);
    ASSERT_NE(sign, nullptr);
    sign->retain();
    sign->setPosition(400.f, 300.f);
    // No animation is advanced here, and the whole-quad drawing below reads the bones directly, so
    // their world values must be computed first.
    sign->updateWorldTransform();
    renderer.setScreenFramebuffer(static_cast<int>(testsupport::host()->getDefaultFramebuffer()));

    auto frame = [&](bool whole, double* shaded) {
        testsupport::clearScreen(Color4B(20, 30, 40, 255));
        renderer.clearDrawStats();
        renderer.setCountShadedPixels(true, 1363, 768);
        // The command is given a pointer into this vector, and the renderer the address of the
        // command. Both are declared outside the branch so that they live until render() has run.
        std::vector<engine::V3F_C4B_T2F_Quad> quads;
        engine::QuadCommand command;
        if (whole) {
            // Each region as one quad, in the order the node draws them.
            for (spSlot* slot : sign->getSkeleton()->drawOrder) {
                auto* region = static_cast<spRegionAttachment*>(slot->attachment);
                float w[8];
                spRegionAttachment_computeWorldVertices(region, slot->bone, w);
                // The corners are numbered bottom left, top left, top right, bottom right, for
                // positions and texture coordinates alike. The positions are in skeleton space;
                // the node transform passed to the command moves them to the screen.
                auto corner = [&](int i) {
                    return engine::V3F_C4B_T2F{{w[2 * i], w[2 * i + 1], 0},
                                               Color4B::WHITE,
                                               {region->uvs[2 * i], region->uvs[2 * i + 1]}};
                };
                engine::V3F_C4B_T2F_Quad q;
                q.bl = corner(0), q.tl = corner(1), q.tr = corner(2), q.br = corner(3);
                quads.push_back(q);
            }
            command.init(0, page->getName(), nullptr, engine::BlendFunc::ALPHA_PREMULTIPLIED, quads.data(),
                         quads.size(), sign->getNodeToWorldTransform());
            renderer.addCommand(&command);
        } else {
            sign->visit(&renderer, engine::Mat4::IDENTITY, 0);
        }
        renderer.render();
        renderer.setCountShadedPixels(false);
        *shaded = renderer.getShadedPixels();
        return testsupport::readScreen();
    };
    double cutShaded = 0, wholeShaded = 0;
    const testsupport::Pixels cut = frame(false, &cutShaded);
    // Must be read before the second frame, which clears the draw statistics.
    const size_t vertices = renderer.getDrawnVertices();
    const testsupport::Pixels whole = frame(true, &wholeShaded);
    ASSERT_EQ(cut.rgba.size(), whole.rgba.size());
    size_t differing = 0;
    // Compares each colour byte and allows a difference of 1 for rounding along the cuts.
    for (size_t i = 0; i < cut.rgba.size(); ++i)
        if (std::abs(int(cut.rgba[i]) - int(whole.rgba[i])) > 1) ++differing;
    EXPECT_EQ(differing, 0u);
    // Two regions drawn as whole quads need 4 vertices each, 8 together, so a larger number shows
    // that a region was cut up.
    EXPECT_GT(vertices, 8u) << "the sign in pieces";
    // At least the square less a block and its filtering texel on each side hides the wall.
    const double opaqueTexels = 96 - 2 * (engine::QuadPieces::kBlock + 1);
    // One texel covers 1.5 x 2 pixels, so the full opaque square of 96 texels would be 144 x 192
    // pixels. The bound takes the trimmed square and asks that at least that many wall pixels were
    // not shaded.
    EXPECT_LE(cutShaded, wholeShaded - (opaqueTexels * 1.5) * (opaqueTexels * 2));
    // The screen point is the centre of the sign, texel (64, 64), where the pattern gives 2 * 64 =
    // 128 for red and blue.
    EXPECT_TRUE(near(screenPixelAt(400, 300), Color4B(128, 60, 128, 255), 3))
        << describe(screenPixelAt(400, 300));

    renderer.setScreenFramebuffer(-1);
    sign->release();
    spSkeletonData_dispose(data);
    spAtlas_dispose(atlas);
    page->release();
}

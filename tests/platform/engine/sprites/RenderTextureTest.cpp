/*
 * Exercises drawing into an offscreen texture and reading it back, in both modes: queued, where
 * commands wait for the renderer's render(), and immediate, where they reach GL at once. Most
 * tests paint a red-over-blue picture, so one pixel from each half tells which way up the rows
 * lie. Images from newImage() carry a reference that the test has to release. The fixture needs a
 * GL context and a running scene, and skips its tests when there is no GL.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLState.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "host/HeadlessHost.h"
#include "support/Golden.h"
#include "support/Headless.h"

using namespace engine;
using testsupport::describe;
using testsupport::near;
using testsupport::screenPixelAt;

namespace {

// A 64 x 32 picture: red top half, blue bottom half.
Sprite* redOverBlue() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            if (y < 16)
                px.insert(px.end(), {255, 0, 0, 255});
            else
                px.insert(px.end(), {0, 0, 255, 255});
        }
    Image image;
    image.initWithRawData(px.data(), px.size(), 64, 32, 8, true);
    auto* texture = new Texture2D();
    texture->initWithImage(&image);
    texture->setAliasTexParameters();
    Sprite* sprite = Sprite::createWithTexture(texture);
    // The sprite holds its own reference by now, so the one from new can go. Releasing before the
    // sprite exists would destroy the texture.
    texture->release();
    // With its centre at (32, 16) the sprite covers a 64 x 32 target exactly.
    sprite->setPosition(32, 16);
    return sprite;
}

// Reads four bytes at (y * width + x) * 4, so the image must hold 8-bit RGBA and the position must
// lie inside it. y counts stored rows: whether row 0 is the top or the bottom depends on how the
// image was read.
Color4B pixel(const Image* image, int x, int y) {
    const uint8_t* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

class RenderTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves SetUp at this point, yet TearDown still runs, which is why that one checks
        // for a host before it touches the director.
        SKIP_WITHOUT_GL();
        testsupport::useDirectorFrames();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        testsupport::stepFrames(1);
        renderer = Director::getInstance()->getRenderer();
    }
    void TearDown() override {
        if (testsupport::host()) Director::getInstance()->resetForTests();
    }
    // Returns a 64 x 32 target that already holds the picture: render() runs before the return, so
    // queued commands have been carried out and a test can read straight away. The visit has to
    // stay between begin and end, or the sprite would go to the screen.
    RenderTexture* drawnRenderTexture(bool queue = true) {
        RenderTexture* rt = RenderTexture::create(64, 32);
        rt->setQueueRenderMode(queue);
        rt->beginWithClear(0, 0, 0, 0);
        redOverBlue()->visit();
        rt->end();
        renderer->render();
        return rt;
    }
    Scene* scene = nullptr;
    Renderer* renderer = nullptr;
};

TEST_F(RenderTextureTest, StoresBottomRowFirstAndShowsUprightThroughItsSprite) {
    RenderTexture* rt = drawnRenderTexture();
    // With true the top row comes first, so row 2 is red and row 29 blue. With false the rows come
    // as the texture stores them and the colours swap.
    Image* topFirst = rt->newImage(true);
    Image* bottomFirst = rt->newImage(false);
    ASSERT_NE(topFirst, nullptr);
    EXPECT_EQ(topFirst->getReferenceCount(), 1u);
    EXPECT_TRUE(topFirst->hasPremultipliedAlpha());
    EXPECT_EQ(pixel(topFirst, 5, 2), Color4B::RED);
    EXPECT_EQ(pixel(topFirst, 5, 29), Color4B::BLUE);
    EXPECT_EQ(pixel(bottomFirst, 5, 2), Color4B::BLUE);
    EXPECT_EQ(pixel(bottomFirst, 5, 29), Color4B::RED);
    topFirst->release();
    bottomFirst->release();

    EXPECT_TRUE(rt->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(rt->getSprite()->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(rt->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    // The three sprites below all draw from this texture, so one call keeps the line between the
    // halves sharp in each.
    rt->getSprite()->getTexture()->setAliasTexParameters();
    // Its own sprite shows it upright; a plain sprite on its texture upside down, and upright
    // again with scale y -1.
    rt->setPosition(100, 100);
    scene->addChild(rt);
    Sprite* plain = Sprite::createWithTexture(rt->getTexture());
    plain->setPosition(300, 100);
    scene->addChild(plain);
    Sprite* mirrored = Sprite::createWithTexture(rt->getTexture());
    mirrored->setPosition(500, 100);
    mirrored->setScaleY(-1);
    scene->addChild(mirrored);
    testsupport::stepFrames(1);
    struct Probe {
        const char* what;
        int x, y;
        Color4B color;
    };
    // The sprites are 32 px high around y 100, from 84 to 116, so y 110 reads the upper half and y
    // 90 the lower.
    const Probe probes[] = {
        {"own sprite top", 100, 110, Color4B::RED},    {"own sprite bottom", 100, 90, Color4B::BLUE},
        {"plain sprite top", 300, 110, Color4B::BLUE}, {"plain sprite bottom", 300, 90, Color4B::RED},
        {"scale y -1 top", 500, 110, Color4B::RED},    {"scale y -1 bottom", 500, 90, Color4B::BLUE},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(near(screenPixelAt(p.x, p.y), p.color))
            << p.what << ": " << describe(screenPixelAt(p.x, p.y));
    EXPECT_TRUE(
        testsupport::matchesGolden(testsupport::readScreen().crop(50, 768 - 150, 500, 100),
                                   std::string(MIREL_TEST_DIR) + "/goldens/render_texture_orientation.png"));
}

TEST_F(RenderTextureTest, QueueModeWaitsForTheRenderAndImmediateModeDoesNot) {
    RenderTexture* rt = RenderTexture::create(16, 16);
    rt->clear(0, 1, 0, 1);  // queued
    // The clear is still waiting in the queue, so this read has to find the texture transparent.
    Image* before = rt->newImage();
    EXPECT_EQ(pixel(before, 8, 8), Color4B(0, 0, 0, 0));
    renderer->render();
    Image* after = rt->newImage();
    EXPECT_EQ(pixel(after, 8, 8), Color4B::GREEN);
    before->release();
    after->release();

    rt->setQueueRenderMode(false);
    // Drops the count left by the render above, so the zero expected at the end speaks for the
    // immediate clear alone: none of it may have gone into the queue.
    renderer->clearDrawStats();
    rt->clear(1, 0, 0, 1);
    Image* now = rt->newImage();
    EXPECT_EQ(pixel(now, 8, 8), Color4B::RED);  // no render needed
    now->release();
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 0u);
}

TEST_F(RenderTextureTest, ImmediateBeginAndEndRestoreFramebufferAndViewport) {
    RenderTexture* rt = drawnRenderTexture(false);
    GLint fbo = 0, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    // The host is asked for the framebuffer name because the default one need not be 0.
    EXPECT_EQ(static_cast<unsigned>(fbo), testsupport::host()->getDefaultFramebuffer());
    Image* first = rt->newImage();
    // An empty begin and end pair: begin has to bind the target's framebuffer and size, end has to
    // put the screen's back, and the picture must come through byte for byte.
    rt->begin();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(static_cast<unsigned>(fbo), rt->getFramebuffer());
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 32);
    rt->end();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(static_cast<unsigned>(fbo), testsupport::host()->getDefaultFramebuffer());
    EXPECT_EQ(viewport[2], 1363);
    EXPECT_EQ(viewport[3], 768);
    Image* second = rt->newImage();
    EXPECT_EQ(std::memcmp(first->getData(), second->getData(), first->getDataLen()), 0);
    first->release();
    second->release();
    // The director's matrices are back as they were.
    EXPECT_EQ(Director::getInstance()->getMatrix(MatrixStackType::MODELVIEW), Mat4::IDENTITY);
}

// Immediate mode as brush stamps use it: the sprite's quad drawn with raw GL and the program that
// applies the model-view-projection itself, right after a queued render left its buffers behind.
TEST_F(RenderTextureTest, ImmediateModeTakesRawQuadDrawsAtOnce) {
    RenderTexture* queued = drawnRenderTexture();  // the renderer has just drawn from its buffers
    (void)queued;
    RenderTexture* rt = RenderTexture::create(64, 32);
    rt->setQueueRenderMode(false);
    Sprite* brush = redOverBlue();
    brush->setScale(0.5f);
    rt->beginWithClear(0, 0, 0, 0);
    ProgramState* state =
        ProgramState::create(ProgramCache::getInstance()->get(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    // Read from the right: the quad's centre moves to the origin, is halved, then moves to (48,
    // 16). Corner (0, 0) becomes (-32, -16), then (-16, -8), then (32, 8); corner (64, 32) ends at
    // (64, 24).
    Mat4 transform = Mat4::createTranslation(48, 16, 0) * Mat4::createScale(0.5f, 0.5f, 1) *
                     Mat4::createTranslation(-32, -16, 0);  // the brush centred at (48, 16), half size
    state->apply(transform);
    GLState::enableVertexAttribs(GLState::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GLState::bindTexture2D(brush->getTexture()->getName());
    GLState::blendFunc(brush->getBlendFunc().src, brush->getBlendFunc().dst);
    const V3F_C4B_T2F_Quad& quad = brush->getQuad();
    const char* base = reinterpret_cast<const char*>(&quad);
    // These are addresses in client memory, and GL takes them as such only while no array buffer
    // is bound; otherwise they count as offsets into it. Nothing in this test unbinds one, so the
    // engine has to have done so after the queued render. A vertex takes 24 bytes: 12 for
    // position, 4 for colour, 8 for texture coordinates.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 24, base);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, base + 12);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 24, base + 16);
    // Draws the corners as they lie in memory, which works because the quad keeps them in strip
    // order.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    rt->end();
    Image* image = rt->newImage();  // top row first, no render in between
    // Row 12 from the top is y 19, above the brush's middle at 16, and row 20 is y 11, below it.
    // Column 10 lies left of the brush, which starts at 32, and stays as cleared.
    EXPECT_EQ(pixel(image, 48, 12), Color4B::RED) << describe(pixel(image, 48, 12));
    EXPECT_EQ(pixel(image, 48, 20), Color4B::BLUE) << describe(pixel(image, 48, 20));
    EXPECT_EQ(pixel(image, 10, 16), Color4B(0, 0, 0, 0)) << describe(pixel(image, 10, 16));
    image->release();
}

TEST_F(RenderTextureTest, ReadImageFillsTheCallersBufferFromTheLowerLeft) {
    RenderTexture* rt = drawnRenderTexture();
    Image small;
    // A null source still gives the image a buffer of its size. readImage then goes by the image's
    // 8 x 20, not by the target's 64 x 32.
    ASSERT_TRUE(small.initWithRawData(nullptr, 0, 8, 20));
    unsigned char* buffer = small.getData();
    rt->readImage(&small);
    EXPECT_EQ(small.getData(), buffer);             // nothing reallocated
    EXPECT_EQ(pixel(&small, 0, 0), Color4B::BLUE);  // bottom row first
    EXPECT_EQ(pixel(&small, 7, 15), Color4B::BLUE);
    // Blue fills the 16 lowest rows, 0 to 15, so row 16 is the first red one.
    EXPECT_EQ(pixel(&small, 7, 16), Color4B::RED);

    // Misuse is refused with a line instead of writing through a missing buffer or popping the
    // director's matrices twice.
    LogSink::setCapture(true);
    Image never;
    rt->readImage(&never);
    // The helper has already closed its own begin, so this end has no partner.
    rt->end();
    EXPECT_EQ(LogSink::countContaining("readImage needs"), 1u);
    EXPECT_EQ(LogSink::countContaining("end without begin"), 1u);
    LogSink::setCapture(false);
}

TEST_F(RenderTextureTest, ReadImageAndReplaceKeepThePictureAndDrawingGoesOn) {
    RenderTexture* rt = drawnRenderTexture();
    Image* reference = rt->newImage();
    Image snapshot;
    ASSERT_TRUE(snapshot.initWithRawData(nullptr, 0, 64, 32));
    // The snapshot holds its rows bottom first, as the texture does, so it can be uploaded again
    // without a flip. The reference is top first and is compared with other newImage() results.
    rt->readImage(&snapshot);
    unsigned oldName = rt->getTexture()->getName();
    rt->getTexture()->rz_replaceTextureFromImage(&snapshot);
    // The replaced texture has a new GL name, and a framebuffer stays attached to the old one
    // until told otherwise, so this call has to come before the next read or draw.
    rt->rz_renderTextureChanged();
    EXPECT_NE(rt->getTexture()->getName(), oldName);
    Image* afterReplace = rt->newImage();
    EXPECT_EQ(std::memcmp(reference->getData(), afterReplace->getData(), reference->getDataLen()), 0);

    // Drawing into it still works: a green clear over the lower half only.
    rt->begin();
    // The renderer is handed this local's address, so it has to stay alive until render() below
    // has run it.
    CustomCommand scissored(0, [] {
        glEnable(GL_SCISSOR_TEST);
        // GL counts from the lower left, so this covers the bottom 8 of 32 rows, 24 to 31 in a
        // top-first image. Row 31 turns green while row 20 stays blue and row 2 red.
        glScissor(0, 0, 64, 8);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The scissor limits glClear as well, so leaving it on would clip later clears.
        glDisable(GL_SCISSOR_TEST);
    });
    renderer->addCommand(&scissored);
    rt->end();
    renderer->render();
    Image* drawn = rt->newImage();
    EXPECT_EQ(pixel(drawn, 3, 31), Color4B::GREEN);
    EXPECT_EQ(pixel(drawn, 3, 20), Color4B::BLUE);
    EXPECT_EQ(pixel(drawn, 3, 2), Color4B::RED);

    // replaceWithImage puts the earlier picture back.
    rt->replaceWithImage(&snapshot);
    Image* restored = rt->newImage();
    EXPECT_EQ(std::memcmp(reference->getData(), restored->getData(), reference->getDataLen()), 0);
    for (Image* i : {reference, afterReplace, drawn, restored}) i->release();
}

TEST_F(RenderTextureTest, CreateFormsAndNestedTargets) {
    struct Case {
        const char* what;
        int w, h;
        Texture2D::PixelFormat format;
        unsigned depthStencil;
        bool ok;
    };
    const Case cases[] = {
        {"canvas", 100, 60, Texture2D::PixelFormat::RGBA8888, 0, true},
        {"capture with depth and stencil", 100, 60, Texture2D::PixelFormat::RGBA8888,
         RenderTexture::DEPTH24_STENCIL8, true},
        {"4444", 30, 20, Texture2D::PixelFormat::RGBA4444, 0, true},
        {"empty", 0, 10, Texture2D::PixelFormat::RGBA8888, 0, false},
    };
    for (const Case& c : cases) {
        RenderTexture* rt = RenderTexture::create(c.w, c.h, c.format, c.depthStencil);
        // Compares whether a target came back at all, so the zero-width case passes with null and
        // is then left by the continue.
        ASSERT_EQ(rt != nullptr, c.ok) << c.what;
        if (!rt) continue;
        EXPECT_EQ(rt->getContentSize(), Size(static_cast<float>(c.w), static_cast<float>(c.h))) << c.what;
        EXPECT_EQ(rt->getTexture()->getPixelFormat(), c.format) << c.what;
        rt->clear(1, 1, 1, 1);
        renderer->render();
        Image* image = rt->newImage();
        EXPECT_EQ(pixel(image, 0, 0), Color4B::WHITE) << c.what;
        image->release();
    }

    // One render texture visited into another, inside the other's begin and end.
    RenderTexture* inner = drawnRenderTexture();
    RenderTexture* outer = RenderTexture::create(64, 32);
    outer->beginWithClear(0, 0, 0, 1);
    // Centred like this, the inner target fills the outer one exactly. Red near the top shows that
    // its picture stays upright inside a second target too.
    inner->setPosition(32, 16);
    inner->visit();
    outer->end();
    renderer->render();
    Image* image = outer->newImage();
    EXPECT_EQ(pixel(image, 10, 3), Color4B::RED);
    EXPECT_EQ(pixel(image, 10, 28), Color4B::BLUE);
    image->release();
}

}  // namespace

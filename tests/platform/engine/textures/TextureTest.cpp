/*
 * Checks textures by their effects: what a drawn quad leaves on the screen, what GL itself
 * reports, and what the texture says about its own pixels. Small images with known texels go in
 * through initWithImage, updateSubImage or rz_replaceTextureFromImage, and drawTexture sends the
 * result through the renderer so that screenPixelAt can read it back. The opacity and coverage
 * tests are sequences: later expectations depend on the state left by earlier writes, so their
 * steps can't be reordered freely. The last test covers a global table that finds textures by slot
 * name without owning them.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLState.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/textures/Image.h"
#include "engine/textures/SlotAttachmentTextures.h"
#include "engine/textures/Texture2D.h"
#include "support/Headless.h"

using namespace engine;
using testsupport::describe;
using testsupport::near;
using testsupport::screenPixelAt;

namespace {

// Draws the texture over (x, y, w, h) with texture coordinates (0, 0) at the top-left corner.
void drawTexture(Renderer& renderer, Texture2D* texture, float x, float y, float w, float h) {
    // Screen y grows upwards, so the corners at y + h are the top ones and take v = 0, the image's
    // first row.
    V3F_C4B_T2F_Quad q;
    q.tl = {{x, y + h, 0}, Color4B::WHITE, {0, 0}};
    q.bl = {{x, y, 0}, Color4B::WHITE, {0, 1}};
    q.tr = {{x + w, y + h, 0}, Color4B::WHITE, {1, 0}};
    q.br = {{x + w, y, 0}, Color4B::WHITE, {1, 1}};
    // With blending off and white vertices, texels don't mix with what was on the screen, so a
    // test can compare against the image's own colours.
    QuadCommand cmd;
    cmd.init(0, texture->getName(),
             ProgramState::getOrCreate(
                 ProgramCache::getInstance()->get(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP)),
             BlendFunc::DISABLE, &q, 1, Mat4::IDENTITY);
    // The renderer gets the address of a local, so render() must run before this function returns;
    // a command left queued would point at dead storage.
    renderer.addCommand(&cmd);
    renderer.render();
}

// Makes an image one pixel wide and two high, 8 bits a channel, marked as premultiplied. The bytes
// go in as given, without multiplying colour by alpha. The caller owns the new image and must
// release it.
Image* twoRowImage(Color4B top, Color4B bottom) {
    const uint8_t px[8] = {top.r, top.g, top.b, top.a, bottom.r, bottom.g, bottom.b, bottom.a};
    auto* image = new Image();
    image->initWithRawData(px, sizeof px, 1, 2, 8, true);
    return image;
}

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GL();
        testsupport::clearScreen(Color4B::BLACK);
    }
    Renderer renderer;
};

TEST_F(TextureTest, ImageRowsShowTopFirstAndTheFlagsCarryOver) {
    Image* image = twoRowImage(Color4B::RED, Color4B::BLUE);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    EXPECT_NE(texture->getName(), 0u);
    EXPECT_EQ(texture->getPixelsWide(), 1);
    EXPECT_EQ(texture->getPixelsHigh(), 2);
    EXPECT_EQ(texture->getContentSize().height, 2.f);
    EXPECT_EQ(texture->getPixelFormat(), Texture2D::PixelFormat::RGBA8888);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    texture->setAliasTexParameters();
    // Each of the two rows covers 20 of the 40 pixels in height: red from y 120 to 140, blue from
    // 100 to 120. The probes at 130 and 110 sit mid-row, away from the edge between them.
    drawTexture(renderer, texture, 100, 100, 40, 40);
    EXPECT_TRUE(near(screenPixelAt(120, 130), Color4B::RED)) << describe(screenPixelAt(120, 130));
    EXPECT_TRUE(near(screenPixelAt(120, 110), Color4B::BLUE)) << describe(screenPixelAt(120, 110));
    texture->release();
    image->release();
}

TEST_F(TextureTest, Rgba4444KeepsTheHighNibbles) {
    // Both rows share one colour, so neither filtering nor row order can affect the result. 0x80
    // keeps its high nibble 8 and reads back as 8 * 17 = 136 = 0x88; 0x30 becomes 3 * 17 = 51 =
    // 0x33.
    Image* image = twoRowImage(Color4B(0xF0, 0x80, 0x30, 0xFF), Color4B(0xF0, 0x80, 0x30, 0xFF));
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image, Texture2D::PixelFormat::RGBA4444));
    EXPECT_EQ(texture->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    drawTexture(renderer, texture, 10, 10, 20, 20);
    // A 4-bit channel n reads back as n * 17.
    EXPECT_TRUE(near(screenPixelAt(20, 20), Color4B(0xFF, 0x88, 0x33, 0xFF)))
        << describe(screenPixelAt(20, 20));
    texture->release();
    image->release();
}

TEST_F(TextureTest, ReplacingFromAnImageSwapsTheGLNameAndKeepsTheRecord) {
    Image* image = twoRowImage(Color4B::RED, Color4B::RED);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    // The images are marked premultiplied, so turning the flag off here shows below whether a
    // replacement keeps the texture's own setting or takes the image's.
    texture->setPremultipliedAlpha(false);
    unsigned oldName = texture->getName();
    Image* replacement = twoRowImage(Color4B::GREEN, Color4B::YELLOW);
    texture->rz_replaceTextureFromImage(replacement);
    EXPECT_NE(texture->getName(), 0u);
    // GL may hand a deleted name out again, so the old name may still be a texture if it is also
    // the new one. What must not happen is both existing side by side.
    EXPECT_FALSE(glIsTexture(oldName) && oldName != texture->getName());
    EXPECT_EQ(texture->getPixelsWide(), 1);
    EXPECT_EQ(texture->getPixelsHigh(), 2);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, texture->getName());
    // A new GL texture starts with a mipmap filter, so reading GL_LINEAR shows that the
    // replacement set the filter on the new name as well.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
    // The bind above went straight to GL, past GLState, so anything it remembers about bindings
    // has to be dropped before the next draw.
    GLState::invalidate();
    texture->setAliasTexParameters();
    drawTexture(renderer, texture, 200, 200, 40, 40);
    EXPECT_TRUE(near(screenPixelAt(220, 230), Color4B::GREEN)) << describe(screenPixelAt(220, 230));
    EXPECT_TRUE(near(screenPixelAt(220, 210), Color4B::YELLOW)) << describe(screenPixelAt(220, 210));
    texture->release();
    image->release();
    replacement->release();
}

// Opaque means every pixel at alpha 255, checked whenever pixels are sent: the renderer draws quads
// of such textures without blending, so one pixel less than opaque must end it.
TEST_F(TextureTest, OpaqueOnlyWhileEveryPixelIsOpaque) {
    // 254 is the closest alpha below opaque, so a check with any tolerance would fail the second
    // case.
    const Color4B solid = Color4B::RED, nearly(255, 0, 0, 254);
    struct Case {
        const char* what;
        Color4B top, bottom;
        bool opaque;
    };
    const Case cases[] = {{"every pixel opaque", solid, solid, true},
                          {"one pixel at 254", solid, nearly, false},
                          {"one pixel clear", Color4B(0, 0, 0, 0), solid, false}};
    for (const Case& c : cases) {
        Image* image = twoRowImage(c.top, c.bottom);
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithImage(image));
        EXPECT_EQ(texture->isOpaque(), c.opaque) << c.what;
        texture->release();
        image->release();
    }
    auto* empty = new Texture2D();
    // A null pointer allocates storage without filling it. GL leaves such texels undefined, so
    // nothing can be claimed about their alpha.
    ASSERT_TRUE(empty->initWithData(nullptr, Texture2D::PixelFormat::RGBA8888, 4, 4, Size(4, 4)));
    EXPECT_FALSE(empty->isOpaque()) << "storage without pixels (a render texture's)";
    empty->release();

    Image* image = twoRowImage(solid, solid);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    const uint8_t opaquePixel[4] = {0, 255, 0, 255}, clearPixel[4] = {0, 0, 0, 0};
    // This write touches one of the two pixels. The texture stays opaque because the pixel it
    // leaves alone was opaque already.
    texture->updateSubImage(0, 0, 1, 1, opaquePixel);
    EXPECT_TRUE(texture->isOpaque()) << "an opaque pixel written over";
    texture->updateSubImage(0, 1, 1, 1, clearPixel);
    EXPECT_FALSE(texture->isOpaque()) << "a clear pixel written over";
    Image* solidAgain = twoRowImage(solid, solid);
    // A full replacement supplies every pixel again, so the clear pixel written before no longer
    // counts.
    texture->rz_replaceTextureFromImage(solidAgain);
    EXPECT_TRUE(texture->isOpaque()) << "replaced by opaque pixels";
    texture->setDrawnInto();
    EXPECT_FALSE(texture->isOpaque()) << "drawn into";
    // The same image brought opacity back before setDrawnInto and doesn't after it: the mark
    // outlasts a replacement.
    texture->rz_replaceTextureFromImage(solidAgain);
    EXPECT_FALSE(texture->isOpaque()) << "drawn into, then replaced: still unknown";
    EXPECT_EQ(texture->getContentBox(), Rect(0, 0, 1, 2));
    texture->release();
    image->release();
    solidAgain->release();
}

// Coverage is what lets the renderer leave parts of a quad out or draw them without blending, so a
// box may only be Empty or Opaque when every texel in it is, to the precision of the cells; pixels
// it no longer knows make every box Partial.
TEST_F(TextureTest, CoverageOfABoxIsKnownFromItsCellsAndForgottenWithThePixels) {
    // 32 x 16: columns 0-7 empty, 8-15 translucent (alpha 128), 16-31 opaque, except one texel at
    // alpha 254 in (29, 13).
    std::vector<uint8_t> px(32 * 16 * 4, 0);
    // In cells of 4 the texture is 8 by 4 cells, and the column groups start at multiples of 4, so
    // no cell mixes two groups. Alpha 128 stays above the largest colour value, 100, as
    // premultiplied data requires.
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 32; ++x) {
            uint8_t* p = &px[static_cast<size_t>(y * 32 + x) * 4];
            p[0] = 100, p[1] = 50, p[2] = 20;
            p[3] = x < 16 ? 128 : 255;
        }
    // This texel lies in the cell of columns 28-31 and rows 12-15, which is why boxes that end at
    // column 28 or row 12 can still be Opaque.
    px[static_cast<size_t>(13 * 32 + 29) * 4 + 3] = 254;
    Image image;
    image.initWithRawData(px.data(), px.size(), 32, 16, 8, true);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(&image));
    using Coverage = Texture2D::Coverage;
    static_assert(Texture2D::kCoverageCell == 4, "the boxes below follow cells of 4");
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        Coverage coverage;
    };
    // Boxes are half-open: x1 and y1 are the first column and row outside. A box from 0 to 9
    // therefore takes in column 8, the first translucent one, and turns Partial. Coordinates
    // outside the texture are clamped, and a box with x0 equal to x1 counts as Empty.
    const Case cases[] = {
        {"empty columns", 0, 0, 8, 16, Coverage::Empty},
        {"empty columns and one translucent", 0, 0, 9, 16, Coverage::Partial},
        {"translucent columns", 8, 0, 16, 16, Coverage::Partial},
        {"opaque columns", 16, 0, 28, 16, Coverage::Opaque},
        {"opaque but for one texel at 254", 16, 0, 32, 16, Coverage::Partial},
        {"opaque rows above that texel", 16, 0, 32, 12, Coverage::Opaque},
        {"beyond the left edge: clamped", -5, -5, 8, 16, Coverage::Empty},
        {"beyond the right edge: clamped", 16, 0, 99, 8, Coverage::Opaque},
        {"a box of no texels", 20, 4, 20, 9, Coverage::Empty},
    };
    for (const Case& c : cases) EXPECT_EQ(texture->getCoverage(c.x0, c.y0, c.x1, c.y1), c.coverage) << c.what;

    const unsigned version = texture->getPixelsVersion();
    const uint8_t opaquePixel[4] = {1, 2, 3, 255};
    // One texel changes in the corner, yet the box from column 16 turns Partial too: a partial
    // write drops what is known about the whole texture, not just the cells it touches.
    texture->updateSubImage(0, 0, 1, 1, opaquePixel);
    EXPECT_NE(texture->getPixelsVersion(), version);
    EXPECT_EQ(texture->getCoverage(0, 0, 8, 16), Coverage::Partial) << "pixels written over";
    EXPECT_EQ(texture->getCoverage(16, 0, 28, 16), Coverage::Partial) << "pixels written over";

    texture->rz_replaceTextureFromImage(&image);
    EXPECT_EQ(texture->getCoverage(0, 0, 8, 16), Coverage::Empty) << "replaced by pixels of its size";
    // The first 1024 bytes of the same buffer, read as 16 x 16. The texture keeps its recorded 32
    // x 16 size, so cells of the new pixels wouldn't line up with boxes given in the old
    // coordinates.
    Image small;
    small.initWithRawData(px.data(), 16 * 16 * 4, 16, 16, 8, true);
    texture->rz_replaceTextureFromImage(&small);
    EXPECT_EQ(texture->getCoverage(0, 0, 8, 16), Coverage::Partial) << "replaced by pixels of another size";
    EXPECT_EQ(texture->getContentBox(), Rect(0, 0, 32, 16)) << "replaced by pixels of another size";
    texture->rz_replaceTextureFromImage(&image);
    texture->setDrawnInto();
    EXPECT_EQ(texture->getCoverage(0, 0, 8, 16), Coverage::Partial) << "drawn into";
    texture->release();

    Image opaque;
    std::vector<uint8_t> solid(8 * 8 * 4, 255);
    opaque.initWithRawData(solid.data(), solid.size(), 8, 8, 8, true);
    auto* whole = new Texture2D();
    ASSERT_TRUE(whole->initWithImage(&opaque));
    EXPECT_EQ(whole->getCoverage(0, 0, 8, 8), Coverage::Opaque) << "an opaque texture";
    whole->release();
    auto* storage = new Texture2D();
    ASSERT_TRUE(storage->initWithData(nullptr, Texture2D::PixelFormat::RGBA8888, 8, 8, Size(8, 8)));
    EXPECT_EQ(storage->getCoverage(0, 0, 8, 8), Coverage::Partial) << "storage without pixels";
    storage->release();
}

// The table takes no reference: the count stays 1 while a texture is listed and after it is
// removed. Whoever adds a texture must keep it alive for as long as its entry can be looked up.
TEST(SlotAttachmentTextures, FirstEntryWinsAndNothingIsRetained) {
    auto* a = new Texture2D();
    auto* b = new Texture2D();
    _addSlotAttachmentTexture("slot", a);
    // Adding under a taken name leaves the first entry in place; the same texture may still be
    // listed under another name.
    _addSlotAttachmentTexture("slot", b);
    _addSlotAttachmentTexture("other", b);
    EXPECT_EQ(_getSlotAttachmentTexture("slot"), a);
    EXPECT_EQ(_getSlotAttachmentTexture("other"), b);
    EXPECT_EQ(_getSlotAttachmentTexture("absent"), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    _removeSlotAttachmentTexture("slot");
    _removeSlotAttachmentTexture("absent");
    EXPECT_EQ(_getSlotAttachmentTexture("slot"), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    // Emptying the table before the releases keeps it from holding pointers to destroyed textures,
    // which later tests in the process could otherwise find.
    _clearSlotAttachmentTexture();
    EXPECT_EQ(_getSlotAttachmentTexture("other"), nullptr);
    a->release();
    b->release();
}

}  // namespace

/*
 * Feeds atlas text and atlas files to the parser and checks what comes out: pages with sizes and
 * paths, regions with pixel boxes and UVs, or a null atlas with an error message. Malformed input
 * must return null and write one log line, which LogCapture counts. Page sizes are taken from real
 * pictures or from a registered texture, so the fixture directory has to be in place. A successful
 * atlas belongs to the test, which disposes it after the last look at its regions, because the
 * region pointers point into it.
 */
#include <gtest/gtest.h>

#include <string>

#include "SkeletonFixtures.h"
#include "engine/director/Director.h"
#include "engine/textures/SlotAttachmentTextures.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"

using skeletontest::fixture;

namespace {

// Passes the length beside the pointer, so the parser is told where the text ends. The caller owns
// the result and must give it to spAtlas_dispose; a null result leaves its reason in
// spAtlas_getError().
spAtlas* parse(const std::string& text, const std::string& dir = "") {
    return spAtlas_create(text.c_str(), static_cast<int>(text.size()), dir.c_str(), nullptr);
}

// A page whose image is the fixture page of 32 x 32 pixels.
std::string pageHeader(bool leadingEmptyLine = true) {
    // The page line carries the full fixture path and there is no "size:" line, so the 32 x 32
    // used for the UVs below must come from the picture itself. The text ends with a line break,
    // so a region name can be appended directly.
    return std::string(leadingEmptyLine ? "\n" : "") + fixture("hero2.png") +
           "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
}

}  // namespace

TEST(Atlas, ReadsPagesAndRegionsOfTheFixture) {
    spAtlas* atlas = spAtlas_createFromFile(fixture("hero.atlas").c_str(), nullptr);
    ASSERT_NE(atlas, nullptr) << spAtlas_getError();
    ASSERT_EQ(atlas->pages.size(), 2u);
    const spAtlasPage& first = *atlas->pages[0];
    const spAtlasPage& second = *atlas->pages[1];
    // The name stays as the atlas file writes it, while the path has the directory of the atlas
    // file put in front.
    EXPECT_EQ(first.name, "hero.png");
    EXPECT_EQ(first.path, fixture("hero.png"));
    // Sizes come from the images; the first page has no "size:" line.
    EXPECT_EQ(first.width, 64);
    EXPECT_EQ(first.height, 64);
    EXPECT_EQ(second.width, 32);
    EXPECT_EQ(first.format, SP_ATLAS_RGBA8888);
    EXPECT_EQ(first.minFilter, SP_ATLAS_LINEAR);
    EXPECT_EQ(second.magFilter, SP_ATLAS_NEAREST);
    EXPECT_EQ(first.uWrap, SP_ATLAS_CLAMPTOEDGE);
    EXPECT_EQ(atlas->regions.size(), 7u);

    spAtlasRegion* arm = spAtlas_findRegion(atlas, "arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->page, atlas->pages[0].get());
    EXPECT_EQ(arm->x, 32);
    EXPECT_EQ(arm->height, 32);
    // UVs are pixel edges divided by the page size: x 32 of 64 gives 0.5, and the right edge at 48
    // gives 48 / 64 = 0.75. The lower edge is 32 / 64 = 0.5.
    EXPECT_FLOAT_EQ(arm->u, 0.5f);
    EXPECT_FLOAT_EQ(arm->v, 0.f);
    EXPECT_FLOAT_EQ(arm->u2, 0.75f);
    EXPECT_FLOAT_EQ(arm->v2, 0.5f);

    spAtlasRegion* glow = spAtlas_findRegion(atlas, "glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->originalWidth, 20);
    EXPECT_EQ(glow->offsetX, 2);

    spAtlasRegion* turned = spAtlas_findRegion(atlas, "head-red");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->rotate);
    EXPECT_EQ(turned->page, atlas->pages[1].get());
    // The second page is 32 pixels high, so a top edge at y 16 gives 16 / 32 = 0.5. Dividing by
    // the size of the first page would give 0.25, so this also checks that a region uses its own
    // page.
    EXPECT_FLOAT_EQ(turned->v, 0.5f);

    EXPECT_EQ(spAtlas_findRegion(atlas, "nope"), nullptr);
    spAtlas_dispose(atlas);
}

TEST(Atlas, TurnedRegionsSwapTheirPackedWidthAndHeight) {
    spAtlas* atlas =
        parse(pageHeader() +
              "r\n  rotate: true\n  xy: 0, 0\n  size: 8, 16\n  orig: 8, 16\n  offset: 0, 0\n  index: -1\n");
    ASSERT_NE(atlas, nullptr) << spAtlas_getError();
    const spAtlasRegion& r = *atlas->regions[0];
    // 8 x 16 stored turned occupies 16 x 8 pixels of the page.
    EXPECT_FLOAT_EQ(r.u2, 0.5f);
    // 16 / 32 = 0.5 across and 8 / 32 = 0.25 down. Without the swap the two values would change
    // places, which is why the region must not be square.
    EXPECT_FLOAT_EQ(r.v2, 0.25f);
    spAtlas_dispose(atlas);
}

// The one-region atlas composed for replaced slot pictures: no page size, numbers with decimals, a
// negative original height with a matching offset, which must draw the picture upside down over the
// same box.
TEST(Atlas, ComposedFlippedRegionDrawsUpsideDownOverTheSameBox) {
    // The decimals must end up in integer fields, so "32.000000" reads as 32 and "-16.000000" as
    // -16. The negative sign must survive in both the original height and the offset, since the
    // flip depends on the two together.
    std::string text = pageHeader() +
                       "rzattachment\n  rotate: false\n  xy: 0, 0\n  size: 32.000000, 16.000000\n"
                       "  orig: 32.000000, -16.000000\n  offset: 0, -16.000000\n  index: -1\n";
    spAtlas* atlas = parse(text);
    ASSERT_NE(atlas, nullptr) << spAtlas_getError();
    spAtlasRegion* region = spAtlas_findRegion(atlas, "rzattachment");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->width, 32);
    EXPECT_EQ(region->originalHeight, -16);
    EXPECT_EQ(region->offsetY, -16);
    EXPECT_FLOAT_EQ(region->u2, 1.f);
    EXPECT_FLOAT_EQ(region->v2, 0.5f);

    // The attachment is made from the region found in the atlas, so they are freed in reverse
    // order at the end: attachment, loader, atlas.
    spAtlasAttachmentLoader* loader = spAtlasAttachmentLoader_create(atlas);
    auto* a = static_cast<spRegionAttachment*>(spAttachmentLoader_createAttachment(
        loader, nullptr, SP_ATTACHMENT_REGION, "rzattachment", "rzattachment"));
    ASSERT_NE(a, nullptr);
    // The box is set by hand here because no skeleton file supplies it.
    // spRegionAttachment_updateOffset derives the corners from it, so it has to run after both
    // assignments and before the offsets are read.
    a->width = 32;
    a->height = 16;
    spRegionAttachment_updateOffset(a);
    // Bottom-left corner of the picture sits at the top of the box and the top-left at the bottom.
    EXPECT_FLOAT_EQ(a->offset[SP_VERTEX_X1], -16.f);
    // The numbers work out as follows: box height 16 over original height -16 is a scale of -1.
    // The lower edge starts at -8, and the offset of -16 times -1 moves it to 8. The packed height
    // of 16 times -1 then leads from 8 to -8, so the box is the same with its ends exchanged.
    EXPECT_FLOAT_EQ(a->offset[SP_VERTEX_Y1], 8.f);
    EXPECT_FLOAT_EQ(a->offset[SP_VERTEX_Y2], -8.f);
    EXPECT_FLOAT_EQ(a->offset[SP_VERTEX_X3], 16.f);
    spAttachment_dispose(a);
    spAttachmentLoader_dispose(loader);
    spAtlas_dispose(atlas);
}

TEST(Atlas, AcceptsTextWithoutLeadingEmptyLineAndWithCarriageReturns) {
    // Only "xy" and "size" are given, so this also checks that rotate, orig, offset and index may
    // be left out.
    std::string body = "a\n  xy: 0, 0\n  size: 4, 4\n";
    spAtlas* noBlank = parse(pageHeader(false) + body);
    ASSERT_NE(noBlank, nullptr) << spAtlas_getError();
    EXPECT_EQ(noBlank->pages.size(), 1u);
    ASSERT_EQ(noBlank->regions.size(), 1u);
    EXPECT_EQ(noBlank->regions[0]->originalWidth, 4);  // orig defaults to the size
    spAtlas_dispose(noBlank);

    std::string crlf;
    // Turns each line end into a carriage return and a line feed. If the parser kept the carriage
    // return, the page path would not match the picture and the region would not be found as "a".
    for (char c : pageHeader() + body) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    spAtlas* dos = parse(crlf);
    ASSERT_NE(dos, nullptr) << spAtlas_getError();
    EXPECT_EQ(dos->pages[0]->path, fixture("hero2.png"));
    EXPECT_NE(spAtlas_findRegion(dos, "a"), nullptr);
    spAtlas_dispose(dos);
}

TEST(Atlas, MalformedTextGivesNullWithOneLogLine) {
    const std::string page = pageHeader();
    // Each text breaks one rule, and the error field is a fragment that the message must contain.
    // In "region without size" the incomplete region comes first and a complete one follows, so
    // the check has to cover more than the last region.
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"empty text", "", "no page"},
        {"only blank lines", "\n\n\n", "no page"},
        {"missing page image", "\nmissing.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n",
         "missing.png"},
        {"bad number", page + "a\n  xy: one, 2\n  size: 4, 4\n", "bad region value"},
        {"too few numbers", page + "a\n  xy: 1\n  size: 4, 4\n", "bad region value"},
        {"bad rotate", page + "a\n  rotate: maybe\n  xy: 0, 0\n  size: 4, 4\n", "bad region value"},
        {"value before any region", page + "  xy: 0, 0\n", "before any region"},
        {"region without size", page + "a\n  xy: 0, 0\nb\n  xy: 0, 0\n  size: 1, 1\n", "\"size\""},
        {"bad format", "\n" + fixture("hero2.png") + "\nformat: RGBA9999\n", "bad page value"},
        {"bad filter", "\n" + fixture("hero2.png") + "\nfilter: Linear\n", "bad page value"},
    };
    for (const Case& c : cases) {
        // A new capture for each case throws away earlier records when it is built, so the count
        // below belongs to this parse alone. Reading lines() also takes the records out, so it can
        // be asked only once per parse.
        skeletontest::LogCapture log;
        EXPECT_EQ(parse(c.text), nullptr) << c.what;
        EXPECT_NE(std::string(spAtlas_getError()).find(c.error), std::string::npos)
            << c.what << ": " << spAtlas_getError();
        EXPECT_EQ(log.lines(), 1u) << c.what;
    }
    skeletontest::LogCapture log;
    EXPECT_EQ(spAtlas_createFromFile(fixture("absent.atlas").c_str(), nullptr), nullptr);
    EXPECT_EQ(log.lines(), 1u);
    EXPECT_EQ(spAtlas_create(nullptr, 0, "", nullptr), nullptr);
}

TEST(Atlas, PagesTakeTexturesFromTheSlotTextureMapThenTheCache) {
    spAtlas* atlas = spAtlas_createFromFile(fixture("hero.atlas").c_str(), nullptr);
    ASSERT_NE(atlas, nullptr);
    auto* page = static_cast<engine::Texture2D*>(atlas->pages[0]->rendererObject);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page,
              engine::Director::getInstance()->getTextureCache()->getTextureForKey(fixture("hero.png")));
    // Disposing the atlas must give back exactly the page's reference. The pointer can still be
    // used afterwards because the cache keeps its own.
    EXPECT_EQ(page->getReferenceCount(), 2u);  // the cache's and the page's
    spAtlas_dispose(atlas);
    EXPECT_EQ(page->getReferenceCount(), 1u);

    // A texture registered by name stands in for a file that does not exist.
    engine::_addSlotAttachmentTexture("_slotTextureKey_", page);
    std::string text =
        "\n_slotTextureKey_\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
        "rzattachment\n  xy: 0, 0\n  size: 64, 64\n";
    spAtlas* named = parse(text);
    // The name is needed only while the text is parsed, as the page already holds its texture by
    // then. Removing it before the first assertion keeps the entry from leaking into other tests
    // when that assertion fails.
    engine::_removeSlotAttachmentTexture("_slotTextureKey_");
    ASSERT_NE(named, nullptr) << spAtlas_getError();
    EXPECT_EQ(named->pages[0]->rendererObject, page);
    EXPECT_EQ(named->pages[0]->width, 64);
    EXPECT_FLOAT_EQ(named->regions[0]->u2, 1.f);
    spAtlas_dispose(named);
}

// The later dialect: one "bounds" and one "offsets" line, turns in degrees, values not indented.
TEST(Atlas, ReadsTheLaterDialect) {
    // The text mixes indented and plain value lines and puts "index" and "rotate" before or after
    // "bounds". A region's UVs therefore cannot be settled until all its lines are read: "head"
    // learns of its turn only after its box.
    const std::string text = fixture("hero2.png") +
                             "\nsize: 32, 32\nformat: RGBA8888\nfilter: Linear, Linear\nrepeat: none\n"
                             "pma: true\nscale: 1\n"
                             "dagger\nbounds: 2, 4, 6, 8\n"
                             "head\n  index: 0\n  bounds: 10, 2, 12, 6\n  rotate: 90\n"
                             "dialog\nindex: -1\nrotate: 0\nbounds: 20, 20, 4, 5\noffsets: 1, 2, 7, 9\n"
                             "split: 1, 1, 2, 2\npad: -1, -1, 2, 2\n";
    spAtlas* atlas = parse(text);
    ASSERT_NE(atlas, nullptr) << spAtlas_getError();
    ASSERT_EQ(atlas->pages.size(), 1u);
    ASSERT_EQ(atlas->regions.size(), 3u);
    const spAtlasRegion* dagger = spAtlas_findRegion(atlas, "dagger");
    ASSERT_NE(dagger, nullptr);
    EXPECT_EQ(dagger->x, 2);
    EXPECT_EQ(dagger->y, 4);
    EXPECT_EQ(dagger->width, 6);
    EXPECT_EQ(dagger->height, 8);
    EXPECT_EQ(dagger->originalWidth, 6);  // no offsets: the packed size
    EXPECT_FALSE(dagger->rotate);
    EXPECT_FLOAT_EQ(dagger->u2, 8.f / 32.f);
    const spAtlasRegion* head = spAtlas_findRegion(atlas, "head");
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->rotate);
    EXPECT_EQ(head->index, 0);
    // The box 10, 2, 12, 6 is stored turned, so its height of 6 runs across and u2 is 16 / 32 =
    // 0.5. Using the width of 12 would give 22 / 32.
    EXPECT_FLOAT_EQ(head->u2, (10.f + 6.f) / 32.f);  // turned: height across the page
    const spAtlasRegion* dialog = spAtlas_findRegion(atlas, "dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->rotate);
    // One "offsets" line holds four values in this order: x offset, y offset, original width,
    // original height. Here a 4 x 5 packed picture sits inside an original of 7 x 9.
    EXPECT_EQ(dialog->offsetX, 1);
    EXPECT_EQ(dialog->offsetY, 2);
    EXPECT_EQ(dialog->originalWidth, 7);
    EXPECT_EQ(dialog->originalHeight, 9);
    EXPECT_EQ(dialog->splits, (std::vector<int>{1, 1, 2, 2}));
    spAtlas_dispose(atlas);

    // What the runtime cannot draw is refused by name.
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"a turn of 180 degrees", pageHeader() + "a\nbounds: 0, 0, 4, 4\nrotate: 180\n", "\"rotate: 180\""},
        {"bounds of three numbers", pageHeader() + "a\nbounds: 0, 0, 4\n", "\"bounds: 0, 0, 4\""},
        {"offsets of two numbers", pageHeader() + "a\nbounds: 0, 0, 4, 4\noffsets: 1, 2\n",
         "\"offsets: 1, 2\""},
    };
    for (const Case& c : cases) {
        skeletontest::LogCapture log;
        EXPECT_EQ(parse(c.text), nullptr) << c.what;
        EXPECT_NE(std::string(spAtlas_getError()).find(c.error), std::string::npos)
            << c.what << ": " << spAtlas_getError();
        EXPECT_EQ(log.lines(), 1u) << c.what;
    }
}

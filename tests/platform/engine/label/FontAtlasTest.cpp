/*
 * Follows a font from family name to pixels: SystemFontLocator finds the file, FontFreeType opens
 * it at a size and outline, and FontAtlas takes over the face and rasterises letters into coverage
 * pages on request. The tests compare metrics and sum the coverage inside a letter's rectangle to
 * see that something was drawn. They rely on the fonts installed on the machine, namely DejaVu
 * Sans and a CJK font.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/label/FontAtlas.h"
#include "engine/label/FontFreeType.h"
#include "engine/label/SystemFontLocator.h"
#include "engine/label/TextLayout.h"

using namespace engine;

namespace {

// Returns an empty path when the locator finds nothing, and leaves index untouched then. The face
// index matters for collection files, which hold several faces.
std::string systemFontFile(const std::string& family, int* index = nullptr) {
    SystemFontLocator::Match m;
    if (!SystemFontLocator::find(family, &m)) return std::string();
    if (index) *index = m.faceIndex;
    return m.file;
}

// Null means either that no file was found or that the font refused to open, so callers assert the
// result before moving it into an atlas.
std::unique_ptr<FontFreeType> openFamily(const std::string& family, float size, int outline = 0) {
    int index = 0;
    std::string file = systemFontFile(family, &index);
    return file.empty() ? nullptr : FontFreeType::open(file, index, size, outline);
}

// Coverage summed over a rectangle of a page.
long inkIn(const FontAtlas& atlas, size_t page, const Rect& r) {
    const std::vector<uint8_t>* px = atlas.getPageCoverage(page);
    // -1 for a page that does not exist, so the "greater than" checks on the sum fail instead of
    // reading through null.
    if (!px) return -1;
    long sum = 0;
    for (int y = static_cast<int>(r.origin.y); y < static_cast<int>(r.getMaxY()); ++y)
        for (int x = static_cast<int>(r.origin.x); x < static_cast<int>(r.getMaxX()); ++x)
            sum += (*px)[static_cast<size_t>(y) * FontAtlas::PAGE_SIZE + static_cast<size_t>(x)];
    return sum;
}

TEST(SystemFontLocatorTest, FindsFamiliesAndSubstitutesUnknownOnes) {
    EXPECT_NE(systemFontFile("DejaVu Sans").find("DejaVuSans.ttf"), std::string::npos);
    // An empty family name stands for the default family.
    EXPECT_EQ(systemFontFile(""), systemFontFile(SystemFontLocator::DEFAULT_FAMILY));
    EXPECT_NE(systemFontFile(SystemFontLocator::CJK_FAMILY).find("wqy-microhei"), std::string::npos);
    // Game layouts name fonts this machine does not have; fontconfig's substitute still draws.
    EXPECT_FALSE(systemFontFile("Some Font Nobody Has").empty());
}

TEST(FontFreeTypeTest, MissingEmptyAndNonFontFilesOpenNothing) {
    LogSink::setCapture(true);
    EXPECT_EQ(FontFreeType::open("no/such/font.ttf", 0, 20, 0), nullptr);
    EXPECT_EQ(FontFreeType::open(MIREL_FIXTURES_DIR "/label/digits.fnt", 0, 20, 0), nullptr);
    EXPECT_EQ(FontFreeType::open("", 0, 20, 0), nullptr);
    // Three opens but a single such line: of these files only digits.fnt exists and has content
    // that is not a font.
    EXPECT_EQ(LogSink::countContaining("not a font", "engine"), 1u);
    LogSink::setCapture(false);
    // A size of zero is refused rather than handed to FreeType.
    EXPECT_EQ(openFamily("DejaVu Sans", 0.f), nullptr);
}

TEST(FontAtlasTest, RasterisesLettersOnceIntoThePageAndLeavesMissingOnesOut) {
    auto face = openFamily("DejaVu Sans", 24);
    ASSERT_TRUE(face);
    // Read before the move, because the atlas takes ownership of the face and leaves this pointer
    // null.
    const float lineHeight = static_cast<float>(face->getLineHeight());
    FontAtlas atlas(std::move(face), false);
    EXPECT_FLOAT_EQ(atlas.getLineHeight(), lineHeight);

    const FontLetter* a = atlas.getLetter(U'A');
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->drawable);
    EXPECT_GT(a->advance, 10.f);
    EXPECT_GT(a->rect.size.width, 10.f);
    EXPECT_GT(a->rect.size.height, 10.f);
    // At least the equivalent of 20 fully covered pixels (255 each), which rules out an empty or
    // barely touched cell.
    EXPECT_GT(inkIn(atlas, a->page, a->rect), 255 * 20);
    // Capitals stand on the baseline, a little below the top of the line.
    EXPECT_GT(a->offsetY, 0.f);
    EXPECT_LT(a->offsetY + a->rect.size.height, lineHeight);
    // The same pointer comes back, so the letter was cached and not rasterised a second time.
    EXPECT_EQ(atlas.getLetter(U'A'), a);

    // A space is a letter with an advance but no picture, unlike a missing glyph, which is null.
    const FontLetter* space = atlas.getLetter(U' ');
    ASSERT_TRUE(space);
    EXPECT_FALSE(space->drawable);
    EXPECT_GT(space->advance, 0.f);

    EXPECT_EQ(atlas.getLetter(0xE000), nullptr);  // private use: DejaVu has nothing there
    EXPECT_EQ(atlas.getLetter(U'中'), nullptr);   // no fallback asked for
}

TEST(FontAtlasTest, CJKLettersTheFontLacksComeFromTheCJKFontOnTheSameBaseline) {
    auto face = openFamily("DejaVu Sans", 24);
    ASSERT_TRUE(face);
    // The second argument switches on the CJK fallback that the previous test leaves off.
    FontAtlas atlas(std::move(face), true);
    const FontLetter* zhong = atlas.getLetter(U'中');
    ASSERT_TRUE(zhong);
    EXPECT_TRUE(zhong->drawable);
    EXPECT_GT(inkIn(atlas, zhong->page, zhong->rect), 255 * 20);
    const FontLetter* h = atlas.getLetter(U'H');
    ASSERT_TRUE(h);
    // Both stand on the baseline: their bottoms are within a few pixels.
    EXPECT_NEAR(zhong->offsetY + zhong->rect.size.height, h->offsetY + h->rect.size.height, 4.f);
    // Only CJK code points fall back.
    EXPECT_EQ(atlas.getLetter(0xE000), nullptr);
}

TEST(FontAtlasTest, AnOutlineWidensEveryCellAndSitsAroundTheLetter) {
    auto plainFace = openFamily("DejaVu Sans", 24);
    auto outlinedFace = openFamily("DejaVu Sans", 24, 3);
    ASSERT_TRUE(plainFace && outlinedFace);
    FontAtlas plain(std::move(plainFace), false);
    FontAtlas outlined(std::move(outlinedFace), false);
    // An outline of 3 needs room on both sides, 3 + 3 = 6, in the line height and in each advance.
    EXPECT_FLOAT_EQ(outlined.getLineHeight(), plain.getLineHeight() + 6.f);
    EXPECT_EQ(outlined.getOutlineSize(), 3);

    const FontLetter* p = plain.getLetter(U'O');
    const FontLetter* o = outlined.getLetter(U'O');
    ASSERT_TRUE(p && o);
    EXPECT_FALSE(p->outlined);
    ASSERT_TRUE(o->outlined);
    EXPECT_FLOAT_EQ(o->advance, p->advance + 6.f);
    // The letter's own picture keeps its size; the stroke is a second picture with its own
    // rectangle and offsets.
    EXPECT_EQ(o->rect.size, p->rect.size);
    // The stroke reaches about 3 pixels past the letter on every side.
    EXPECT_NEAR(o->outlineRect.size.width, o->rect.size.width + 6.f, 2.f);
    EXPECT_NEAR(o->outlineOffsetX, o->offsetX - 3.f, 1.f);
    EXPECT_NEAR(o->outlineOffsetY, o->offsetY - 3.f, 1.f);
    // The letter moves in by the outline size, so that the stroke starts where the plain letter
    // did.
    EXPECT_FLOAT_EQ(o->offsetX, p->offsetX + 3.f);
    EXPECT_FLOAT_EQ(o->offsetY, p->offsetY + 3.f);
    EXPECT_GT(inkIn(outlined, o->page, o->outlineRect), inkIn(outlined, o->page, o->rect));
}

TEST(FontAtlasTest, ManyLettersFillSeveralPagesWithoutOverlapping) {
    // Big glyphs and 200 code points are used to overflow the first page.
    auto face = openFamily(SystemFontLocator::CJK_FAMILY, 48);
    ASSERT_TRUE(face);
    FontAtlas atlas(std::move(face), false);
    // These pointers are kept while later letters are added and new pages opened, so the atlas
    // must not move its letters.
    std::vector<const FontLetter*> letters;
    for (char32_t c = 0x4E00; c < 0x4E00 + 200; ++c) {
        const FontLetter* l = atlas.getLetter(c);
        if (l && l->drawable) letters.push_back(l);
    }
    // Leaves slack for code points the font lacks, but demands enough letters for the overlap
    // check to mean something.
    ASSERT_GT(letters.size(), 150u);
    EXPECT_GT(atlas.getPageCount(), 1u);
    for (size_t i = 0; i < letters.size(); ++i) {
        const Rect& r = letters[i]->rect;
        // Padding is kept free along the page edges, on the near sides here and on the far sides
        // below.
        ASSERT_GE(r.origin.x, FontAtlas::PADDING);
        ASSERT_GE(r.origin.y, FontAtlas::PADDING);
        ASSERT_LE(r.getMaxX(), FontAtlas::PAGE_SIZE - FontAtlas::PADDING);
        ASSERT_LE(r.getMaxY(), FontAtlas::PAGE_SIZE - FontAtlas::PADDING);
        for (size_t j = i + 1; j < letters.size(); ++j) {
            // Rectangles on different pages may share coordinates without touching.
            if (letters[j]->page != letters[i]->page) continue;
            ASSERT_FALSE(r.intersectsRect(letters[j]->rect)) << i << " and " << j;
        }
    }
}

}  // namespace

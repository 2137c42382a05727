/*
 * Checks that BMFontConfiguration turns the text form of a .fnt file into line metrics, page
 * files, characters and kernings, and that FontAtlasCache derives the right image path for a page.
 * Parsing is tried on a fixture file and on inline text, with a message expected through the error
 * pointer when it is refused. The path cases also depend on which images exist in the fixture
 * folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/files/FileUtils.h"
#include "engine/label/BMFontConfiguration.h"
#include "engine/label/FontAtlasCache.h"

using namespace engine;

namespace {

// The macro has to expand to a string literal, since it is joined to "/label/" at compile time.
const std::string kDir = MIREL_FIXTURES_DIR "/label/";

TEST(BMFontConfigurationTest, ReadsCommonPagesCharactersAndKernings) {
    BMFontConfiguration config;
    std::string error;
    ASSERT_TRUE(config.parse(FileUtils::getInstance()->getStringFromFile(kDir + "digits.fnt"), &error))
        << error;
    EXPECT_EQ(config.lineHeight, 12);
    EXPECT_EQ(config.base, 10);
    EXPECT_EQ(config.scaleW, 32);
    EXPECT_EQ(config.scaleH, 16);
    EXPECT_EQ(config.pages, 1);
    ASSERT_EQ(config.pageFiles.size(), 1u);
    EXPECT_EQ(config.pageFiles[0], "digits.png");
    ASSERT_EQ(config.chars.size(), 4u);
    // Characters keep the order of the file, so index 1 is the second one, "2".
    const BMFontConfiguration::Char& two = config.chars[1];
    EXPECT_EQ(two.id, U'2');
    EXPECT_EQ(two.x, 10);
    EXPECT_EQ(two.y, 0);
    EXPECT_EQ(two.width, 8);
    EXPECT_EQ(two.height, 10);
    EXPECT_EQ(two.xoffset, 1);
    EXPECT_EQ(two.yoffset, 2);
    EXPECT_EQ(two.xadvance, 10);
    EXPECT_EQ(two.page, 0);
    ASSERT_EQ(config.kernings.size(), 1u);
    // A kerning belongs to an ordered pair: "1" followed by "2" moves 2 units closer.
    EXPECT_EQ(config.kernings[0].first, U'1');
    EXPECT_EQ(config.kernings[0].second, U'2');
    EXPECT_EQ(config.kernings[0].amount, -2);
}

TEST(BMFontConfigurationTest, QuotedValuesKeepSpacesAndCarriageReturnsAreIgnored) {
    BMFontConfiguration config;
    std::string error;
    // Covers a quoted name with spaces beside a bare one, a negative offset and CRLF line ends.
    // The id is decimal: 20013 is 0x4E2D, the code point of 中. A stray carriage return would
    // otherwise stick to the last value of a line, such as plain.png.
    ASSERT_TRUE(
        config.parse("info face=\"My Font\" size=32\r\n"
                     "common lineHeight=40 base=30 pages=2\r\n"
                     "page id=0 file=\"my font 0.png\"\r\n"
                     "page id=1 file=plain.png\r\n"
                     "char id=20013 x=1 y=2 width=3 height=4 xoffset=-1 yoffset=5 xadvance=33 page=1\r\n",
                     &error))
        << error;
    EXPECT_EQ(config.lineHeight, 40);
    EXPECT_EQ(config.pageFiles[0], "my font 0.png");
    EXPECT_EQ(config.pageFiles[1], "plain.png");
    ASSERT_EQ(config.chars.size(), 1u);
    EXPECT_EQ(config.chars[0].id, U'中');
    EXPECT_EQ(config.chars[0].xoffset, -1);
    EXPECT_EQ(config.chars[0].xadvance, 33);
    EXPECT_EQ(config.chars[0].page, 1);
}

TEST(BMFontConfigurationTest, TextWithoutCommonLineOrCharactersIsRefused) {
    // The missing "common" line is reported even when characters are present, as the second row
    // shows. The last row is the start of a binary PNG, which has to fail with a message like any
    // other text.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "no \"common\" line"},
        {"char id=49 x=0 y=0 width=8 height=10 xadvance=9\n", "no \"common\" line"},
        {"common lineHeight=12 base=10\npage id=0 file=\"a.png\"\n", "no characters"},
        {"\x89PNG\r\n\x1a\n", "no \"common\" line"},
    };
    for (const Case& c : cases) {
        BMFontConfiguration config;
        std::string error;
        EXPECT_FALSE(config.parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(BMFontConfigurationTest, TheImageOfAPageIsItsFileOrTheFntPathWithPng) {
    // The first row works because digits.png exists beside the .fnt file. In the second the named
    // page does not, so the path is built from score.fnt instead. An empty page name takes the
    // same way.
    struct Case {
        std::string fnt, page, image;
    } cases[] = {
        {kDir + "digits.fnt", "digits.png", kDir + "digits.png"},
        {kDir + "score.fnt", "not-here.png", kDir + "score.png"},  // names nothing usable
        {kDir + "score.fnt", "", kDir + "score.png"},
        {"fonts/a.fnt.fnt", "", "fonts/a.png.fnt"},  // only the first ".fnt" changes
    };
    for (const Case& c : cases) EXPECT_EQ(FontAtlasCache::pageImagePath(c.fnt, c.page), c.image) << c.fnt;
}

}  // namespace

/*
 * Lays out short texts in a made-up font of round advances, so that line breaks, widths and pen
 * positions can be worked out by hand. Layout gives back one place per input character, one width
 * per line and the size of the block; linesOf turns places and widths into readable lines, and
 * utf8 makes those comparable with narrow literals. The tests share no state, as each builds its
 * own font. The last one goes from UTF-8 bytes to code points and needs no font.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/label/FontAtlas.h"
#include "engine/label/TextLayout.h"

using namespace engine;

namespace {

// A font of round numbers: Latin letters advance 10 (pictures 8 x 10), CJK 20, spaces 10 with no
// picture, lines 20 high. "x" is missing.
class BlockFont : public FontAtlas {
public:
    BlockFont() {
        setLineHeight(20.f);
        for (char32_t c : std::u32string(U"abcdefghijklmnopqrstuvwyz,.")) add(c, 10.f);
        for (char32_t c : std::u32string(U"中文字，。")) add(c, 20.f);
        FontLetter space;
        space.advance = 10.f;
        addLetter(U' ', space);
    }
    void add(char32_t c, float advance) {
        FontLetter l;
        l.advance = advance;
        l.drawable = true;
        // The picture is 2 narrower than the advance, so a line measured by the picture of its
        // last letter would show up: "aaa" is 30 wide by its advances but 28 that way.
        l.rect = Rect(0, 0, advance - 2.f, 10.f);
        addLetter(c, l);
    }
};

// Picks the byte count by the size of the code point and puts six bits in each trailing byte.
// U+4E2D takes three bytes: its top bits 4 give E4, the middle 38 gives B8 and the low 2D gives
// AD.
std::string utf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The text of each line, trailing spaces left out, joined by "|".
std::string linesOf(const std::u32string& text, const TextLayout::Result& r) {
    // One empty string per reported width, so blank lines keep their place: "ab\n\ncd" comes out
    // as "ab||cd".
    std::vector<std::u32string> lines(r.lineWidths.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // at() throws when a line number has no entry in lineWidths, so places and widths that
        // disagree fail the test instead of writing out of bounds.
        if (r.places[i].onLine) lines.at(static_cast<size_t>(r.places[i].line)) += text[i];
    }
    std::string joined;
    for (size_t k = 0; k < lines.size(); ++k) {
        std::u32string l = lines[k];
        while (!l.empty() && l.back() == U' ') l.pop_back();
        joined += (k ? "|" : "") + utf8(l);
    }
    return joined;
}

TEST(TextLayoutTest, LinesBreakAtSpacesAroundCJKAndAtLineFeeds) {
    // Worked widths: "aaa bbb" is 70 and fits in 75, but " ccc" would make it 110. When words may
    // be cut, a word still starts on a new line first, which is why the lone "a" is not filled up
    // with "b"s. In 50, "中文" takes 40 and the comma would reach 60, so "文" moves down with it.
    struct Case {
        std::u32string text;
        float width;
        bool withoutSpaces;
        std::string lines;
    } cases[] = {
        {U"aaa bbb ccc", 75, false, "aaa bbb|ccc"},
        {U"aaa bbb ccc", 0, false, "aaa bbb ccc"},
        {U"aaa bbb ccc", 70, false, "aaa bbb|ccc"},  // exactly full still fits
        {U"aa  bb", 45, false, "aa|bb"},             // the run of spaces goes with the break
        {U"aaaaaaaa bb", 50, false, "aaaaaaaa|bb"},  // a long word runs past the width
        {U"aaaaaaaa", 50, true, "aaaaa|aaa"},        // unless words may be cut
        {U"aaaaaa bbbbbb", 50, true, "aaaaa|a|bbbbb|b"},
        {U"中文中文中文", 50, false, "中文|中文|中文"},
        {U"ab中cd", 35, false, "ab|中|cd"},
        {U"中文，中文", 50, false, "中|文，|中文"},  // the comma never starts a line
        {U"a\nb\n", 0, false, "a|b|"},
        {U"\n", 0, false, "|"},
        {U"ab\n\ncd", 0, false, "ab||cd"},
        {U"aaa bbb\nccc ddd", 35, false, "aaa|bbb|ccc|ddd"},
        {U"ab\r\ncd\r\n", 0, false, "ab|cd|"},  // carriage returns are not letters
    };
    for (const Case& c : cases) {
        BlockFont font;
        TextLayout::Options o;
        // A width of 0 sets no limit, which leaves line feeds as the one cause of a break.
        o.maxLineWidth = c.width;
        o.breakWithoutSpaces = c.withoutSpaces;
        TextLayout::Result r = TextLayout::layout(c.text, font, o);
        EXPECT_EQ(linesOf(c.text, r), c.lines) << utf8(c.text) << " at " << c.width;
        // Blank lines count towards the height too: "a\nb\n" has three lines and is 60 high.
        EXPECT_FLOAT_EQ(r.contentSize.height, 20.f * static_cast<float>(r.lineWidths.size())) << utf8(c.text);
    }
}

TEST(TextLayoutTest, DimensionsWidthWrapsLikeAMaximumWidth) {
    BlockFont font;
    TextLayout::Options o;
    // The height of 0 leaves that side to the text, two lines of 20, while the width both wraps
    // the text and stays the block's width: 75, although the widest line is 70.
    o.dimensions = Size(75, 0);
    TextLayout::Result r = TextLayout::layout(U"aaa bbb ccc", font, o);
    EXPECT_EQ(linesOf(U"aaa bbb ccc", r), "aaa bbb|ccc");
    EXPECT_FLOAT_EQ(r.contentSize.width, 75.f);
    EXPECT_FLOAT_EQ(r.contentSize.height, 40.f);
}

TEST(TextLayoutTest, ContentSizeIsTheWidestLineAndTheLinesHeightUnlessDimensionsFixThem) {
    BlockFont font;
    TextLayout::Options o;
    TextLayout::Result r = TextLayout::layout(U"aaa  \nb", font, o);
    // Trailing spaces do not count.
    EXPECT_EQ(r.contentSize, Size(30, 40));
    // Stops the test here if a line is absent, since the next check indexes the second one.
    ASSERT_EQ(r.lineWidths.size(), 2u);
    EXPECT_FLOAT_EQ(r.lineWidths[1], 10.f);

    // Empty text has no line at all, so its height is 0 and not 20; fixed dimensions hold even
    // then.
    EXPECT_EQ(TextLayout::layout(U"", font, o).contentSize, Size(0, 0));
    o.dimensions = Size(100, 60);
    EXPECT_EQ(TextLayout::layout(U"", font, o).contentSize, Size(100, 60));
    EXPECT_EQ(TextLayout::layout(U"aaa", font, o).contentSize, Size(100, 60));
}

// The free width is split by the alignment: centred, (100 - 30) / 2 = 35 and (100 - 10) / 2 = 45.
// Heights are measured upwards from the bottom of the block, so the first line's top is 60 at the
// top, 50 with the spare 20 halved, and 40 at the bottom.
TEST(TextLayoutTest, AlignmentOffsetsLinesInsideTheBlock) {
    // Lines of 30 and 10 in a 100 x 60 block; the text is 40 high.
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float firstLineX, secondLineX, firstLineTop;
    } cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0, 0, 60},
        {TextHAlignment::CENTER, TextVAlignment::TOP, 35, 45, 60},
        {TextHAlignment::RIGHT, TextVAlignment::TOP, 70, 90, 60},
        {TextHAlignment::LEFT, TextVAlignment::CENTER, 0, 0, 50},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 70, 90, 40},
        {TextHAlignment::CENTER, TextVAlignment::BOTTOM, 35, 45, 40},
    };
    const std::u32string text = U"aaa\nb";
    for (const Case& c : cases) {
        BlockFont font;
        TextLayout::Options o;
        o.dimensions = Size(100, 60);
        o.hAlign = c.h;
        o.vAlign = c.v;
        TextLayout::Result r = TextLayout::layout(text, font, o);
        SCOPED_TRACE(testing::Message() << "h " << static_cast<int>(c.h) << " v " << static_cast<int>(c.v));
        EXPECT_FLOAT_EQ(r.places[0].penX, c.firstLineX);
        // The third "a", two advances of 10 further along.
        EXPECT_FLOAT_EQ(r.places[2].penX, c.firstLineX + 20.f);
        EXPECT_FLOAT_EQ(r.places[4].penX, c.secondLineX);
        EXPECT_FLOAT_EQ(r.places[0].lineTop, c.firstLineTop);
        EXPECT_FLOAT_EQ(r.places[4].lineTop, c.firstLineTop - 20.f);
        EXPECT_FALSE(r.places[3].onLine);  // the line feed
    }
}

TEST(TextLayoutTest, CentredLinesWithoutDimensionsCentreOnTheWidestLine) {
    BlockFont font;
    TextLayout::Options o;
    o.hAlign = TextHAlignment::CENTER;
    o.maxLineWidth = 60;
    const std::u32string text = U"aaaaa bb";
    TextLayout::Result r = TextLayout::layout(text, font, o);
    EXPECT_EQ(r.contentSize, Size(50, 40));
    // Index 6 is the first "b", as the space keeps its own place. The offset is (50 - 20) / 2 =
    // 15; centring on the maximum width of 60 would give 20.
    EXPECT_FLOAT_EQ(r.places[6].penX, 15.f);
}

TEST(TextLayoutTest, MissingLettersTakeNoRoomAndKerningMovesThePen) {
    BlockFont font;
    font.addKerning(U'a', U'b', -3.f);
    TextLayout::Options o;
    TextLayout::Result r = TextLayout::layout(U"axb", font, o);
    // The pen stands at 10 after "a" and the kerning pulls it back by 3. The width follows from
    // there: 7 + 10 = 17.
    EXPECT_FLOAT_EQ(r.places[2].penX, 7.f);  // "x" is missing: "b" kerns against "a"
    EXPECT_FLOAT_EQ(r.contentSize.width, 17.f);
}

TEST(TextLayoutTest, DecodesUtf8WithOneReplacementPerBadByte) {
    // The zero byte is an ordinary character here. That case passes its length, because a string
    // built from a bare pointer would end at the zero.
    struct Case {
        std::string bytes;
        std::u32string code;
    } cases[] = {
        {"a\xe4\xb8\xad", U"a\u4e2d"},
        {"\xf0\x9f\x98\x80!", U"\U0001F600!"},
        {"\xc3\xa9", U"\u00e9"},
        {"\xff", U"\ufffd"},
        {"\xe4\xb8", U"\ufffd\ufffd"},            // cut short
        {"\xc0\xaf", U"\ufffd\ufffd"},            // overlong
        {"\xed\xa0\x80", U"\ufffd\ufffd\ufffd"},  // a surrogate
        {"\x80z", U"\ufffdz"},
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(TextLayout::decodeUtf8(c.bytes), c.code) << c.bytes;
}

}  // namespace

/*
 * Small JSON picture sources are parsed, drawn and checked pixel by pixel, or refused with an
 * expected piece of error text. The helper at the top runs the whole path: text to JSON document,
 * document to a set entry, the entry's look onto a canvas of the entry's size. The last two tests
 * go other ways: one adds entries to a single set to see which looks agree, the other reads
 * layered regions out of a skeleton source. The glyph font is static state, so the fixture sets it
 * before each test and resets it afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/PackJson.h"
#include "tools/PictureSet.h"
#include "tools/SkeletonSource.h"

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kPictureFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// The picture stays 0 by 0 when parsing fails, so read its pixels only after asserting ok; the
// error then holds the text of the step that failed.
struct Drawn {
    bool ok = false;
    std::string error;
    PackPicture picture{0, 0};
};

Drawn draw(const std::string& source) {
    Drawn out;
    rapidjson::Document doc;
    PictureSet::Entry entry;
    if (!PackJson::parse(source, &doc, &out.error) ||
        !PictureSet::parse(doc, 0, 0, "test", &entry, &out.error))
        return out;
    out.picture = PackPicture(entry.width, entry.height);
    out.ok = entry.look.draw(&out.picture, kFont, &out.error);
    return out;
}

// Rows are stored from the top, four bytes a pixel with alpha at offset 3: in a picture 128 wide,
// (64, 64) starts at byte (64 * 128 + 64) * 4 = 33024. There is no range check, and the pointer
// lasts no longer than the picture's buffer.
const uint8_t* at(const PackPicture& p, int x, int y) {
    return &p.rgba()[(static_cast<size_t>(y) * p.width() + x) * 4];
}

void expectNoZeroChannelWhereDrawn(const PackPicture& p) {
    for (size_t i = 0; i < p.rgba().size(); i += 4) {
        if (p.rgba()[i + 3] == 0) continue;
        // A fatal assertion in a helper leaves only the helper: it stops at the first bad pixel
        // and the calling test runs on, marked failed. The printed index is y * width + x.
        ASSERT_TRUE(p.rgba()[i] && p.rgba()[i + 1] && p.rgba()[i + 2]) << "pixel " << i / 4;
    }
}

class PictureLookTest : public ::testing::Test {
protected:
    void SetUp() override { PictureLook::setGlyphFont(kPictureFont); }
    void TearDown() override { PictureLook::setGlyphFont(""); }
};

TEST_F(PictureLookTest, TheReadmeExampleBuilds) {
    std::ifstream in(std::string(MIREL_FIXTURES_DIR) + "/../../README.md");
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t marker = readme.find("<!-- picture example");
    ASSERT_NE(marker, std::string::npos);
    const size_t start = readme.find("```json\n", marker);
    const size_t end = readme.find("```\n", start + 8);
    ASSERT_NE(end, std::string::npos);
    // The opening fence with its line break is 8 characters, so the source begins at start + 8;
    // with start at 100 and end at 150 that takes 42 characters from 108.
    const Drawn d = draw(readme.substr(start + 8, end - start - 8));
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.picture.width(), 128);
    expectNoZeroChannelWhereDrawn(d.picture);
    // Corners stay clear of the rounded card, the middle is covered.
    EXPECT_EQ(at(d.picture, 1, 1)[3], 0);
    EXPECT_EQ(at(d.picture, 64, 64)[3], 255);
}

TEST_F(PictureLookTest, ShapesPathsAndGradientsLandWhereTheSourceSays) {
    // A triangle path over the left half, in view units twice the pixel size.
    Drawn d = draw(R"({"file": "t.png", "size": [40, 40], "view": [80, 80],
        "layers": [{"path": "M 0 0 L 40 0 L 0 80 Z", "fill": [200, 0, 0]}]})");
    ASSERT_TRUE(d.ok) << d.error;
    // With 2 view units to a pixel the triangle's corners fall on pixels (0, 0), (20, 0) and (0,
    // 40): (2, 2) is inside, (30, 30) is to the right of it.
    EXPECT_EQ(at(d.picture, 2, 2)[3], 255);
    EXPECT_EQ(at(d.picture, 2, 2)[1], 1) << "a zero channel is lifted to 1";
    EXPECT_EQ(at(d.picture, 30, 30)[3], 0);
    // Flipping the whole picture mirrors it.
    Drawn flipped = draw(R"({"file": "t.png", "size": [40, 40], "view": [80, 80], "flip": "x",
        "layers": [{"path": "M 0 0 L 40 0 L 0 80 Z", "fill": [200, 0, 0]}]})");
    ASSERT_TRUE(flipped.ok) << flipped.error;
    // Column x of the plain picture must match column 39 - x of the flipped one, 0 with 39 and 3
    // with 36. Alpha alone is compared, at every third pixel.
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 40; x += 3) EXPECT_EQ(at(flipped.picture, 39 - x, y)[3], at(d.picture, x, y)[3]);
    // A vertical gradient runs from its first colour at the top to its last at the bottom.
    d = draw(R"({"file": "g.png", "size": [10, 100],
        "layers": [{"gradient": {"from": [250, 10, 10], "to": [10, 10, 250]}}]})");
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_GT(at(d.picture, 5, 1)[0], 230);
    EXPECT_GT(at(d.picture, 5, 98)[2], 230);
    // An outline without a fill leaves the inside clear.
    d = draw(R"({"file": "o.png", "size": [60, 60],
        "layers": [{"shape": "ellipse", "box": [5, 5, 50, 50], "outline": [20, 20, 20], "width": 4}]})");
    ASSERT_TRUE(d.ok) << d.error;
    // The box runs from 5 to 55 both ways, so (30, 30) is the ellipse's centre and (30, 6) lies
    // within the 4 wide line at its top.
    EXPECT_EQ(at(d.picture, 30, 30)[3], 0);
    EXPECT_EQ(at(d.picture, 30, 6)[3], 255);
}

TEST_F(PictureLookTest, GlyphsDrawInColourOrAsASilhouette) {
    Drawn d = draw(R"({"file": "w.png", "size": [64, 64], "layers": [{"glyph": "🍎"}]})");
    ASSERT_TRUE(d.ok) << d.error;
    expectNoZeroChannelWhereDrawn(d.picture);
    const uint8_t* middle = at(d.picture, 32, 36);
    EXPECT_EQ(middle[3], 255);
    EXPECT_GT(middle[0], middle[2] + 60) << "an apple is red";
    Drawn ghost =
        draw(R"({"file": "w.png", "size": [64, 64], "layers": [{"glyph": "🍎", "ink": [40, 40, 200]}]})");
    ASSERT_TRUE(ghost.ok) << ghost.error;
    EXPECT_EQ(at(ghost.picture, 32, 36)[0], 40);
    EXPECT_EQ(at(ghost.picture, 32, 36)[2], 200);
    EXPECT_EQ(at(ghost.picture, 0, 0)[3], 0);
}

TEST_F(PictureLookTest, TextReadsOnWhatIsUnderIt) {
    for (const char* fill : {"[30, 40, 120]", "[250, 230, 120]", "[120, 120, 120]"}) {
        Drawn d = draw(
            std::string(R"({"file": "b.png", "size": [120, 60], "layers": [{"shape": "rect", "fill": )") +
            fill + R"(}, {"text": "Play"}]})");
        ASSERT_TRUE(d.ok) << d.error;
        const uint8_t* bg = at(d.picture, 1, 1);
        const PackPicture::Color under{bg[0], bg[1], bg[2]};
        // The darkest or lightest pixel is the ink's.
        PackPicture::Color ink = under;
        // Pixels at a letter's edge blend ink and fill and contrast less than full ink, so the
        // strongest contrast finds the ink. If none rises above 1, ink stays the fill's colour.
        double best = 1;
        for (size_t i = 0; i < d.picture.rgba().size(); i += 4) {
            const PackPicture::Color c{d.picture.rgba()[i], d.picture.rgba()[i + 1], d.picture.rgba()[i + 2]};
            if (PackPicture::contrast(c, under) > best) best = PackPicture::contrast(c, under), ink = c;
        }
        EXPECT_GE(PackPicture::contrast(ink, under), 4.5) << fill;
    }
}

TEST_F(PictureLookTest, FaultySourcesAreRefusedWithTheReason) {
    const struct {
        const char* source;
        const char* reason;
    } cases[] = {
        {R"({"file": "a.png", "size": [8, 8], "layers": []})", "\"layers\""},
        {R"({"file": "a.png", "size": [8, 8], "layers": [{"shape": "star", "fill": [9, 9, 9]}]})", "star"},
        {R"({"file": "a.png", "size": [8, 8], "layers": [{"shape": "rect"}]})", "needs a \"fill\""},
        {R"({"file": "a.png", "size": [8, 8], "layers": [{"path": "L 1 1", "fill": [9, 9, 9]}]})",
         "starts with M"},
        {R"({"file": "a.png", "size": [8, 8], "layers": [{"path": "M 1 1 X 2", "fill": [9, 9, 9]}]})",
         "unknown command"},
        {R"({"file": "a.png", "size": [8, 8], "layers": [{"glyph": "ab"}]})", "one picture character"},
        {R"({"file": "a.png", "size": [8, 8], "layers": [{"glyph": "🔧", "fill": [1, 2, 3], "colour": 1}]})",
         "colour"},
        {R"({"file": "a.png", "size": [8, 8], "layers": [{"text": "a", "glyph": "🔧"}]})", "one of"},
        {R"({"file": "a.png", "size": [8, 8], "color": [9, 9, 9], "layers": [{"glyph": "🔧"}]})",
         "as a layer"},
        {R"({"file": "a.png", "size": [8, 8], "flip": "x"})", "goes with \"layers\""},
        {R"({"file": "a.png", "size": [8, 8], "layers": [{"shape": "rect", "gradient": {"from": [1, 1, 1]}}]})",
         "\"to\""},
        {R"({"file": "a.png", "size": [8, 8], "layers": [{"glyph": "☃", "box": [0, 0, 8]}]})",
         "[x, y, w, h]"},
    };
    for (const auto& c : cases) {
        const Drawn d = draw(c.source);
        EXPECT_FALSE(d.ok) << c.source;
        EXPECT_NE(d.error.find(c.reason), std::string::npos) << c.source << " -> " << d.error;
    }
    // A glyph the font lacks, or no font at all, stops the drawing rather than leaving a hole.
    Drawn d = draw(R"({"file": "a.png", "size": [8, 8], "layers": [{"glyph": "q"}]})");
    EXPECT_FALSE(d.ok);
    // The letter q is one character, code point 0x71, so it passes the rule that refused "ab" and
    // fails for want of a glyph; the error gives the code point.
    EXPECT_NE(d.error.find("U+0071"), std::string::npos) << d.error;
    // This changes the font for the whole process, so it comes after the draws that need one; the
    // next test's SetUp puts it back.
    PictureLook::setGlyphFont("");
    d = draw(R"({"file": "a.png", "size": [8, 8], "layers": [{"glyph": "🔧"}]})");
    EXPECT_FALSE(d.ok);
    EXPECT_NE(d.error.find("pictureFont"), std::string::npos) << d.error;
}

TEST_F(PictureLookTest, OnlyTheSameLookCountsAsTheSamePicture) {
    PictureSet set;
    std::string error;
    // All three steps must succeed for true. The set outlives the calls, so the first accepted
    // source fixes how a.png looks and later ones are held against it.
    auto add = [&](const char* source) {
        rapidjson::Document doc;
        PictureSet::Entry entry;
        error.clear();
        return PackJson::parse(source, &doc, &error) && PictureSet::parse(doc, 0, 0, "t", &entry, &error) &&
               set.add(entry, &error);
    };
    EXPECT_TRUE(add(R"({"file": "a.png", "size": [8, 8], "layers": [{"glyph": "🔧"}]})")) << error;
    EXPECT_TRUE(add(R"({"file": "a.png", "size": [8, 8], "layers": [{"glyph": "🔧"}]})")) << error;
    EXPECT_FALSE(add(R"({"file": "a.png", "size": [8, 8], "layers": [{"glyph": "🔨"}]})"));
    EXPECT_FALSE(add(R"({"file": "a.png", "size": [8, 8], "rotate": 90, "layers": [{"glyph": "🔧"}]})"));
    EXPECT_FALSE(add(R"({"file": "a.png", "size": [8, 8], "color": [9, 9, 9]})"));
}

}  // namespace

namespace {

TEST_F(PictureLookTest, SkeletonRegionsTakeTheSameLayers) {
    const std::string good = R"({"file": "game/skeleton/t.json", "size": [100, 100],
        "bones": [{"name": "body"}],
        "slots": [{"name": "face", "bone": "body",
                   "region": {"size": [60, 60], "layers": [{"shape": "ellipse", "fill": [250, 200, 160]}, {"glyph": "🙂"}]},
                   "attachments": {"face_shut": {"region": {"size": [60, 60], "view": [10, 10],
                       "layers": [{"path": "M 2 5 L 8 5", "outline": [40, 30, 20], "width": 1}]}}}}]})";
    SkeletonSource skeleton;
    std::string error;
    ASSERT_TRUE(skeleton.load(good, "t.json", &error)) << error;
    ASSERT_EQ(skeleton.regions().size(), 2u);
    for (const SkeletonSource::Region& r : skeleton.regions()) {
        EXPECT_TRUE(r.look.layered()) << r.name;
        PackPicture part(r.width, r.height);
        EXPECT_TRUE(r.look.draw(&part, kFont, &error)) << error;
        // The centre of a 60 by 60 part, byte 7323. In the attachment 1 view unit is 6 pixels, so
        // the line at y = 5 runs along row 30 from x = 12 to 48.
        EXPECT_EQ(part.rgba()[(30 * 60 + 30) * 4 + 3], 255) << r.name;
    }
    std::string bad = good;
    // Exactly the 10 characters of the key and its value are swapped, which keeps the JSON valid,
    // so the refusal is about the key and not the syntax.
    bad.replace(bad.find("\"width\": 1"), 10, "\"wide\": 1");
    EXPECT_FALSE(SkeletonSource().load(bad, "t.json", &error));
    EXPECT_NE(error.find("face_shut"), std::string::npos) << error;
    EXPECT_NE(error.find("wide"), std::string::npos) << error;
}

}  // namespace

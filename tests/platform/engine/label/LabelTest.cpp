/*
 * Draws labels in a headless GL window and checks both their layout numbers and the pixels on
 * screen. LabelTest starts a scene for each test and offers helpers that add a bitmap-font or
 * system-font label to it; a test then changes the label, steps a frame and reads the screen back.
 * The digits font has small known metrics, so its expectations are exact, while system-font tests
 * mostly compare one label with another. Label positions count from the lower left. Golden images
 * cover the overall look of plain, outlined and shadowed text.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/label/FontAtlas.h"
#include "engine/label/Label.h"
#include "engine/label/SystemFontLocator.h"
#include "engine/node/Scene.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/TextureCache.h"
#include "support/Golden.h"
#include "support/Headless.h"

using namespace engine;
using testsupport::describe;
using testsupport::near;
using testsupport::screenPixelAt;

namespace {

const std::string kFonts = MIREL_FIXTURES_DIR "/label/";
const Color4B kBlack(0, 0, 0, 255);

std::string dejaVuFile() {
    SystemFontLocator::Match m;
    return SystemFontLocator::find("DejaVu Sans", &m) ? m.file : std::string();
}

// Screen pixels of a design-space rectangle (x, y from the lower-left).
testsupport::Pixels grab(int x, int y, int w, int h) {
    // The crop counts rows from the top while y counts from the bottom of the 768-high screen. For
    // y = 100 and h = 40 the crop starts at row 768 - 100 - 40 = 628.
    return testsupport::readScreen().crop(x, 768 - y - h, w, h);
}

// Sums red, green and blue and skips alpha, so an all-black area gives 0.
long inkOf(const testsupport::Pixels& p) {
    long sum = 0;
    for (size_t i = 0; i < p.rgba.size(); i += 4) sum += p.rgba[i] + p.rgba[i + 1] + p.rgba[i + 2];
    return sum;
}

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GL();
        testsupport::useDirectorFrames();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        // TearDown also runs after SetUp has skipped for want of GL; there is no director state to
        // reset then.
        if (testsupport::host()) Director::getInstance()->resetForTests();
    }
    // A label of the digits bitmap font at (100, 100), lower-left anchored, scaled by 4.
    Label* digits(const std::string& text) {
        // With this position and scale, a point (x, y) inside the label lands at (100 + 4x, 100 +
        // 4y) on the screen. The pixel probes in the tests are worked out that way.
        Label* label = Label::create();
        EXPECT_TRUE(label->setBitmapFontFilePath(kFonts + "digits.fnt"));
        label->setString(text);
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(100, 100);
        label->setScale(4);
        scene->addChild(label);
        return label;
    }
    // Unscaled, so one label unit is one pixel. Returns null after recording a failure, which is
    // why callers assert before using the label.
    Label* system(const std::string& text, float size, float x, float y) {
        Label* label = Label::createWithSystemFont(text, "DejaVu Sans", size);
        EXPECT_NE(label, nullptr);
        if (!label) return nullptr;
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        label->setPosition(x, y);
        scene->addChild(label);
        return label;
    }
    Scene* scene = nullptr;
};

TEST_F(LabelTest, BitmapFontLettersDrawFromThePageWithOffsetsAndKerning) {
    // "1" advances 9 and kerns -2 against "2"; "2" sits one pixel right and lower; " " advances 5.
    Label* label = digits("12 3");
    // Pens: "1" at 0, "2" at 9 - 2 = 7, the space at 17, "3" at 22, and the end at 22 + 9 = 31.
    // The height is one line of 12.
    EXPECT_EQ(label->getContentSize(), Size(31, 12));
    testsupport::stepFrames(1);
    // Each probe is 100 + 4 times a point in the label. "2" at 148 is x = 12, inside its picture,
    // which spans 8 to 16. The y of 102 is 0.5: "1" spans 1 to 11 and misses it, while "2" spans 0
    // to 10 and covers it. The last probe is (8.25, 10.5), just right of "1" and just above "2".
    struct Probe {
        const char* what;
        int x, y;
        Color4B color;
    } probes[] = {
        {"1", 116, 124, Color4B::RED},
        {"2", 148, 120, Color4B::GREEN},
        {"3", 204, 124, Color4B::BLUE},
        {"gap for the space", 176, 124, kBlack},
        {"under 1 (yoffset 1)", 116, 102, kBlack},
        {"under 2 (yoffset 2)", 148, 102, Color4B::GREEN},
        {"right of 1 after the kerning", 133, 142, kBlack},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(near(screenPixelAt(p.x, p.y), p.color))
            << p.what << ": " << describe(screenPixelAt(p.x, p.y));
}

TEST_F(LabelTest, APageThatNamesNothingUsableIsTheFntPathWithPng) {
    Label* label = Label::create();
    // The page named in score.fnt does not exist, so the red pixel below can only come from
    // score.png.
    ASSERT_TRUE(label->setBitmapFontFilePath(kFonts + "score.fnt"));
    label->setString("1");
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    label->setPosition(100, 100);
    label->setScale(4);
    scene->addChild(label);
    testsupport::stepFrames(1);
    EXPECT_TRUE(near(screenPixelAt(116, 124), Color4B::RED)) << describe(screenPixelAt(116, 124));

    LogSink::setCapture(true);
    EXPECT_FALSE(label->setBitmapFontFilePath(kFonts + "no-such.fnt"));
    LogSink::setCapture(false);
    EXPECT_EQ(label->getBitmapFontFilePath(), kFonts + "score.fnt");  // a bad file changes nothing
}

TEST_F(LabelTest, PurgingCachedDataLetsGoOfFontsNoLabelUses) {
    TextureCache* textures = Director::getInstance()->getTextureCache();
    const std::string page = kFonts + "digits.png";
    Label* label = digits("123");
    testsupport::stepFrames(1);
    // The texture cache files the page under its image path, which makes that path a way to see
    // whether the font is still loaded.
    ASSERT_NE(textures->getTextureForKey(page), nullptr);
    Director::getInstance()->purgeCachedData();
    EXPECT_NE(textures->getTextureForKey(page), nullptr);  // the label still draws with it
    // Takes away the last user of the font. The label pointer is not used after this.
    label->removeFromParent();
    testsupport::stepFrames(1);
    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(textures->getTextureForKey(page), nullptr);
    // Asking again loads the font anew.
    digits("1");
    testsupport::stepFrames(1);
    EXPECT_TRUE(near(screenPixelAt(116, 124), Color4B::RED)) << describe(screenPixelAt(116, 124));
}

TEST_F(LabelTest, LettersTheFontLacksDrawNothingAndTakeNoRoom) {
    Label* bitmap = digits("1x3");
    // 9 for "1" and 9 for "3"; the unknown "x" adds nothing.
    EXPECT_EQ(bitmap->getContentSize(), Size(18, 12));
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // last escape.
    Label* with = system(
        "A\xee\x80\x80"
        "B",
        32, 100, 300);  // U+E000: DejaVu has no glyph
    Label* without = system("AB", 32, 100, 400);
    ASSERT_TRUE(with && without);
    EXPECT_EQ(with->getContentSize(), without->getContentSize());
    testsupport::stepFrames(1);
    // "3" follows directly at pen 9, so x = (140 - 100) / 4 = 10 already lies inside it.
    EXPECT_TRUE(near(screenPixelAt(140, 124), Color4B::BLUE)) << describe(screenPixelAt(140, 124));
    testsupport::Pixels a = grab(100, 300, 80, 40), b = grab(100, 400, 80, 40);
    // Without this, two black areas would pass the comparison below.
    EXPECT_GT(inkOf(a), 0);
    EXPECT_EQ(a.rgba, b.rgba);
}

TEST_F(LabelTest, GetLetterIndexesCodePointsAndSkipsSpacesAndLineFeeds) {
    // Code points, not bytes: 1, 2, space, 3, line feed, 中, 1 make seven. The literal is split so
    // that the final "1" does not extend the hex escape.
    Label* label = digits(
        "12 3\n\xe4\xb8\xad"
        "1");  // "中" is not in the font
    EXPECT_EQ(label->getStringLength(), 7);
    // Null for a space, a line feed, a glyph the font lacks, and an index outside 0 to 6.
    struct Case {
        int index;
        bool letter;
    } cases[] = {{-1, false}, {0, true},  {1, true}, {2, false}, {3, true},
                 {4, false},  {5, false}, {6, true}, {7, false}};
    for (const Case& c : cases) EXPECT_EQ(label->getLetter(c.index) != nullptr, c.letter) << c.index;
    Sprite* three = label->getLetter(3);
    EXPECT_EQ(label->getLetter(3), three);
    EXPECT_EQ(three->getParent(), label);
    // Centred on its picture: pen 22, 8 wide; top 1 below the second line's top (12), 10 high.
    EXPECT_EQ(three->getPosition(), Vec2(26, 12 + 12 - 1 - 5));
    // The missing 中 takes no room, so this "1" starts its line at pen 0 and has its centre at 4.
    EXPECT_EQ(label->getLetter(6)->getPosition(), Vec2(4, 12 - 1 - 5));
}

TEST_F(LabelTest, LetterSpritesTakeTheirOwnColourAndLeaveWithTheChildren) {
    Label* label = system("HH", 48, 100, 100);
    ASSERT_NE(label, nullptr);
    Sprite* second = label->getLetter(1);
    ASSERT_NE(second, nullptr);
    // The centres are taken up front, because the sprite is later removed and its position must
    // not be read again.
    const Vec2 secondCentre = label->convertToWorldSpace(second->getPosition());
    const Sprite* first = label->getLetter(0);
    const Vec2 firstCentre = label->convertToWorldSpace(first->getPosition());
    // The centre of "H" is its bar.
    auto at = [](const Vec2& p) { return screenPixelAt(static_cast<int>(p.x), static_cast<int>(p.y)); };

    second->setColor(Color3B::RED);
    testsupport::stepFrames(1);
    EXPECT_TRUE(near(at(firstCentre), Color4B::WHITE, 8)) << describe(at(firstCentre));
    EXPECT_TRUE(near(at(secondCentre), Color4B::RED, 8)) << describe(at(secondCentre));

    // The sprite replaces the label's own quad: hiding it hides the letter.
    second->setOpacity(0);
    testsupport::stepFrames(1);
    EXPECT_TRUE(near(at(secondCentre), kBlack)) << describe(at(secondCentre));

    // The label's opacity cascades to its letters.
    second->setOpacity(255);
    label->setOpacity(0);
    testsupport::stepFrames(1);
    EXPECT_TRUE(near(at(firstCentre), kBlack)) << describe(at(firstCentre));
    EXPECT_TRUE(near(at(secondCentre), kBlack)) << describe(at(secondCentre));
    label->setOpacity(255);

    // Removing the children also ends the letter sprites, so second is not touched from here on.
    // The label has to draw that quad itself again, in its own white and not in the sprite's red.
    label->removeAllChildren();
    EXPECT_EQ(label->getChildrenCount(), 0u);
    testsupport::stepFrames(1);
    EXPECT_TRUE(near(at(secondCentre), Color4B::WHITE, 8))
        << "drawn by the label again: " << describe(at(secondCentre));
    // A new sprite is made on request and added as the only child.
    Sprite* again = label->getLetter(1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getParent(), label);
    EXPECT_EQ(label->getChildrenCount(), 1u);
}

TEST_F(LabelTest, LetterSpritesFollowTheTextWhenItChanges) {
    Label* label = digits("123");
    Sprite* last = label->getLetter(2);
    ASSERT_NE(last, nullptr);
    label->setString("1 ");
    // The result is dropped; asking for the size makes the label lay out the new text before the
    // sprite is examined.
    label->getContentSize();
    EXPECT_FALSE(last->isVisible());  // index 2 has no letter now
    EXPECT_EQ(label->getLetter(1), nullptr);
    label->setString("3 11");
    label->getContentSize();
    // The sprite belongs to index 2, not to a character: it showed "3" first and now shows the
    // first "1" of "3 11".
    EXPECT_TRUE(last->isVisible());
    EXPECT_EQ(last->getPosition(), Vec2(14 + 4, 12 - 1 - 5));  // pen 14: "3" 9, " " 5
}

TEST_F(LabelTest, AlignmentAndDimensionsPlaceTheLetters) {
    // "1" is 9 wide and 12 high in a 100 x 50 block; its picture is 8 x 10, one below the line top.
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        Vec2 centre;
    } cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, {4, 50 - 6}},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, {45 + 4, 50 - 19 - 6}},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, {91 + 4, 12 - 6}},
    };
    for (const Case& c : cases) {
        Label* label = digits("1");
        label->setDimensions(100, 50);
        label->setHorizontalAlignment(c.h);
        label->setVerticalAlignment(c.v);
        EXPECT_EQ(label->getContentSize(), Size(100, 50));
        EXPECT_EQ(label->getLetter(0)->getPosition(), c.centre)
            << static_cast<int>(c.h) << static_cast<int>(c.v);
        label->removeFromParent();
    }
}

TEST_F(LabelTest, MaxLineWidthWrapsAtSpacesAndCJK) {
    Label* label = digits("11 11 11");
    // "11 11" is 18 + 5 + 18 = 41 and fits in 45; another " 11" would make 64. The space at the
    // break does not count towards the width.
    label->setMaxLineWidth(45);
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getContentSize(), Size(41, 24));  // "11 11" and "11"

    Label* chinese = system("\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97", 20, 100, 400);  // 中文字
    ASSERT_NE(chinese, nullptr);
    const float oneLine = chinese->getContentSize().width;
    // One unit too narrow for a single line, and there is no space in the text, so the break has
    // to fall between characters.
    chinese->setMaxLineWidth(oneLine - 1);
    EXPECT_EQ(chinese->getStringNumLines(), 2);
    EXPECT_LT(chinese->getContentSize().width, oneLine);
}

TEST_F(LabelTest, AMissingOrEmptyFontFileFallsBackToTheSystemFont) {
    // An empty family gives the default system font, which the fallbacks below must match in size.
    Label* reference = Label::createWithSystemFont("Vimsy", "", 30);
    ASSERT_NE(reference, nullptr);
    LogSink::setCapture(true);
    Label* missing = Label::createWithTrueType(TrueTypeConfig("fonts/none.ttf", 30), "Vimsy");
    LogSink::setCapture(false);
    Label* empty = Label::createWithTrueType(TrueTypeConfig("", 30), "Vimsy");
    Label* real = Label::createWithTrueType(TrueTypeConfig(dejaVuFile(), 30), "Vimsy");
    ASSERT_TRUE(missing && empty && real);
    EXPECT_EQ(missing->getContentSize(), reference->getContentSize());
    EXPECT_EQ(empty->getContentSize(), reference->getContentSize());
    EXPECT_EQ(real->getContentSize(), reference->getContentSize());
    // The config keeps the path that was asked for, even though another font is drawing.
    EXPECT_EQ(missing->getTrueTypeConfig().fontFilePath, "fonts/none.ttf");

    // The layouts' way: copy the config, change the size, set it again.
    TrueTypeConfig config = real->getTrueTypeConfig();
    const float height30 = real->getContentSize().height;
    config.fontSize = 60;
    EXPECT_TRUE(real->setTrueTypeConfig(config));
    // Twice the font size should nearly double the height; 1.8 leaves room for rounding of the
    // metrics.
    EXPECT_GT(real->getContentSize().height, height30 * 1.8f);
    TrueTypeConfig noFile = empty->getTrueTypeConfig();
    noFile.fontSize = 60;
    // False says that no TrueType file was loaded, yet the new size still reaches the fallback
    // font, as the next check shows.
    EXPECT_FALSE(empty->setTrueTypeConfig(noFile));
    EXPECT_EQ(empty->getContentSize(), real->getContentSize());

    // A label that starts empty takes its system font size later.
    Label* plain = Label::create();
    plain->setString("Vimsy");
    plain->setSystemFontSize(30);
    EXPECT_EQ(plain->getContentSize(), reference->getContentSize());
    EXPECT_EQ(Label::create()->getContentSize(), Size(0, 0));
}

TEST_F(LabelTest, WithoutAnyUsableSizeNoLabelIsMade) {
    LogSink::setCapture(true);
    // Neither a zero size with a real font file nor a negative one with a system font can be
    // drawn, so creation gives null and callers have to check for it.
    EXPECT_EQ(Label::createWithTrueType(TrueTypeConfig(dejaVuFile(), 0), "a"), nullptr);
    EXPECT_EQ(Label::createWithSystemFont("a", "", -3), nullptr);
    LogSink::setCapture(false);
}

TEST_F(LabelTest, TextColourNodeColourAndOpacityMultiply) {
    // The glyph fills its cell, so the centre pixel has full coverage and shows the plain colour
    // without antialiasing.
    Label* label = system("\xe2\x96\x88", 60, 100, 100);  // a full block
    ASSERT_NE(label, nullptr);
    const Vec2 c = label->convertToWorldSpace(
        Vec2(label->getContentSize().width / 2, label->getContentSize().height / 2));
    // Channels multiply: text (255, 255, 0) with node (255, 0, 255) leaves (255, 0, 0). Opacity
    // and text alpha act alike over the black background: 128 of 255 on white gives a grey of 128.
    struct Case {
        Color4B text;
        Color3B node;
        uint8_t opacity;
        Color4B expected;
    } cases[] = {
        {Color4B::WHITE, Color3B::WHITE, 255, Color4B::WHITE},
        {Color4B(255, 128, 0, 255), Color3B::WHITE, 255, Color4B(255, 128, 0, 255)},
        {Color4B::WHITE, Color3B(0, 255, 255), 255, Color4B(0, 255, 255, 255)},
        {Color4B(255, 255, 0, 255), Color3B(255, 0, 255), 255, Color4B(255, 0, 0, 255)},
        {Color4B::WHITE, Color3B::WHITE, 128, Color4B(128, 128, 128, 255)},
        {Color4B(255, 255, 255, 128), Color3B::WHITE, 255, Color4B(128, 128, 128, 255)},
    };
    for (const Case& k : cases) {
        label->setTextColor(k.text);
        label->setColor(k.node);
        label->setOpacity(k.opacity);
        testsupport::stepFrames(1);
        Color4B got = screenPixelAt(static_cast<int>(c.x), static_cast<int>(c.y));
        // A tolerance of 2 per channel absorbs rounding in the blending.
        EXPECT_TRUE(near(got, k.expected, 2)) << describe(got) << " for " << describe(k.expected);
    }
}

TEST_F(LabelTest, ALabelWithOutlineShadowAndLetterSpritesDrawsInOneBatch) {
    Label* label = system("Hello world", 32, 100, 100);
    ASSERT_NE(label, nullptr);
    label->enableOutline(Color4B::RED, 2);
    label->enableShadow(Color4B::BLUE, Size(3, -3), 0);
    label->getLetter(0)->setColor(Color3B::GREEN);
    label->getLetter(4)->setColor(Color3B::GREEN);
    // One frame is drawn before the counters are cleared, so the figures cover the second frame
    // alone.
    testsupport::stepFrames(1);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->clearDrawStats();
    testsupport::stepFrames(1);
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    // Ten letters with an outline and a shadow copy (letter and outline), two of them sprites.
    EXPECT_EQ(renderer->getDrawnVertices(), 4u * (10 + 10 + 20));
}

TEST_F(LabelTest, OutlineIsForFreeTypeFontsAndWidensTheLabel) {
    Label* label = system("Hi", 32, 100, 100);
    ASSERT_NE(label, nullptr);
    const Size plain = label->getContentSize();
    label->enableOutline(Color4B::RED, 3);
    // Each of the two letters grows by 2 * 3, so the width gains 12; the single line gains 6 in
    // height.
    EXPECT_EQ(label->getContentSize(), Size(plain.width + 12, plain.height + 6));
    EXPECT_EQ(label->getFontAtlas()->getOutlineSize(), 3);
    label->disableEffect();
    EXPECT_EQ(label->getContentSize(), plain);

    Label* bitmap = digits("1");
    bitmap->enableOutline(Color4B::RED, 3);
    // The bitmap font ignores the request: still one advance of 9 and a line of 12.
    EXPECT_EQ(bitmap->getContentSize(), Size(9, 12));
    EXPECT_EQ(bitmap->getFontAtlas()->getOutlineSize(), 0);
}

// Goldens: white on black at 1:1 unless said otherwise.
struct GoldenCase {
    const char* name;
    const char* text;
    int size;
    int outline;
    bool shadow;
};

// Combines the scene set-up of LabelTest with one GoldenCase for each run.
class LabelGoldenTest : public LabelTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(LabelGoldenTest, MatchesTheGolden) {
    const GoldenCase& g = GetParam();
    Label* label = system(g.text, static_cast<float>(g.size), 20, 20);
    ASSERT_NE(label, nullptr);
    // An outline of 0 leaves effect and colour alone, so the plain cases keep the default text
    // colour.
    if (g.outline) {
        label->setTextColor(Color4B(255, 220, 0, 255));
        label->enableOutline(Color4B(200, 30, 30, 255), g.outline);
    }
    if (g.shadow) {
        label->setTextColor(Color4B(255, 255, 255, 255));
        label->enableShadow(Color4B(0, 120, 255, 255), Size(3, -3), 0);
    }
    testsupport::stepFrames(1);
    const Size s = label->getContentSize();
    // The label sits at (20, 20) and the grab starts at (10, 10), which gives a margin of 10
    // pixels on every side. It takes in the shadow, shifted by 3 pixels, and shows any stray
    // drawing near the text.
    EXPECT_TRUE(testsupport::matchesGolden(
        grab(10, 10, static_cast<int>(s.width) + 20, static_cast<int>(s.height) + 20),
        std::string(MIREL_TEST_DIR) + "/goldens/" + g.name + ".png"));
}

// The name serves as both the golden's file name and the test's suffix, so it must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Text, LabelGoldenTest,
    ::testing::Values(GoldenCase{"label_latin", "Hello, Vimsy! 123", 32, 0, false},
                      GoldenCase{"label_chinese",
                                 "\xe4\xbd\xa0\xe5\xa5\xbd\xef\xbc\x8c\xe4\xb8\x96\xe7\x95\x8c", 32, 0,
                                 false},
                      GoldenCase{"label_outline", "Outline", 40, 3, false},
                      GoldenCase{"label_shadow", "Shadow", 40, 0, true}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/popup/SimpleHtmlParse.h"
#include "engine/label/Label.h"
#include "engine/node/Scene.h"
#include "engine/sprites/Sprite.h"
#include "support/Driver.h"

using engine::Color3B;

namespace {

const Color3B W(255, 255, 255);
const Color3B R(255, 0, 0);
const Color3B G(0, 255, 0);
const Color3B B(0, 0, 255);

std::string describe(const std::vector<FormatString>& spans) {
    std::string out;
    for (const FormatString& s : spans)
        out += "(" + std::to_string(s.color.r) + "," + std::to_string(s.color.g) + "," +
               std::to_string(s.color.b) + ")'" + s.text + "' ";
    return out;
}

TEST(SimpleHtmlParse, SplitsTextIntoColouredSpans) {
    struct Case {
        const char* text;
        std::vector<FormatString> spans;
    } cases[] = {
        {"", {}},
        {"plain words", {{W, "plain words"}}},
        {"a<color=ff0000>b</color> c", {{W, "a"}, {R, "b"}, {W, " c"}}},
        {"<color=00ff00>go</color><color=0000ff>on</color>", {{G, "go"}, {B, "on"}}},
        // Tags do not nest: a "<" inside a span is text.
        {"<color=ff0000>1<2</color>!", {{R, "1<2"}, {W, "!"}}},
        // Without "</color>" the rest is coloured.
        {"x<color=0000ff>rest of it", {{W, "x"}, {B, "rest of it"}}},
        // Without its ">" the opening tag and all after it are plain text.
        {"x<color=0000ff rest", {{W, "x"}, {W, "<color=0000ff rest"}}},
        {"<color=ff0000", {{W, "<color=ff0000"}}},
        // A "<" or "</" that starts no colour tag is dropped; what follows is text.
        {"a<b>c", {{W, "a"}, {W, "b>c"}}},
        {"a</color>b", {{W, "a"}, {W, "color>b"}}},
        {"end<", {{W, "end"}}},
        // The number is read as far as it is hexadecimal.
        {"<color=12>x</color>", {{{0, 0, 0x12}, "x"}}},
        {"<color=ff8g00>x</color>", {{{0, 0x0f, 0xf8}, "x"}}},
        {"<color=zz>x</color>", {{{0, 0, 0}, "x"}}},
        {"<color>x</color>", {{{0, 0, 0}, "x"}}},
        {"你<color=ff0000>好</color>", {{W, "你"}, {R, "好"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(SimpleHtmlParse::parseString(c.text)), describe(c.spans));
    }
}

TEST(SimpleHtmlParse, ColourFromNumberTakesRedGreenBlueBytes) {
    const Color3B c = SimpleHtmlParse::colorFromRGB(0x12abef);
    EXPECT_EQ(c.r, 0x12);
    EXPECT_EQ(c.g, 0xab);
    EXPECT_EQ(c.b, 0xef);
}

class FormatLabel : public ::testing::Test {
protected:
    void SetUp() override {
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        engine::Scene* scene = engine::Scene::create();
        driver.run(scene);
        label = engine::Label::createWithSystemFont("", "sans", 30.f);
        ASSERT_NE(label, nullptr);
        scene->addChild(label);
    }

    // The colour of each letter; "-" where the label has no letter sprite (spaces).
    std::vector<std::string> letterColours() {
        std::vector<std::string> out;
        for (int i = 0; i < label->getStringLength(); ++i) {
            engine::Sprite* letter = label->getLetter(i);
            if (!letter) {
                out.push_back("-");
                continue;
            }
            const Color3B& c = letter->getColor();
            out.push_back(c == W ? "W" : c == R ? "R" : c == G ? "G" : "?");
        }
        return out;
    }

    testsupport::Driver driver;
    engine::Label* label = nullptr;
};

TEST_F(FormatLabel, ColoursOnlyTheTaggedLetters) {
    struct Case {
        const char* text;
        const char* shown;
        std::vector<std::string> colours;
    } cases[] = {
        {"a<color=ff0000>b</color> c", "ab c", {"W", "R", "-", "W"}},
        {"我<color=00ff00>好吗</color>？", "我好吗？", {"W", "G", "G", "W"}},
        // A second text leaves nothing of the first one's colours.
        {"plain", "plain", {"W", "W", "W", "W", "W"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SimpleHtmlParse::formatLabelWithColor(label, c.text);
        EXPECT_EQ(label->getString(), c.shown);
        EXPECT_EQ(letterColours(), c.colours);
    }
    SimpleHtmlParse::formatLabelWithColor(nullptr, "a");  // nothing to fill: nothing happens
}

}  // namespace

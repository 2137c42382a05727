#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "LayoutStage.h"
#include "engine/base/Log.h"
#include "framework/layout/RZActionTimeline.h"
#include "timeline/Frame.h"
#include "timeline/Timeline.h"

// Numbers of a layout file that are out of their range are replaced by their defaults, each with a
// log line, before any of them reaches an integer conversion or the frame arithmetic.
namespace {

struct Read {
    RZActionTimeline* timeline;
    size_t lines;
};

struct Parsed {
    explicit Parsed(const std::string& text) : root(Json_create(text.c_str())) {}
    ~Parsed() { Json_dispose(root); }
    Json* root;
};

Read readContent(const std::string& content) {
    Parsed doc(content);
    EXPECT_NE(doc.root, nullptr) << content;
    engine::LogSink::setCapture(true);
    engine::LogSink::takeRecords();
    RZActionTimeline* t = RZActionTimeline::createActionTimeline(doc.root);
    const size_t lines = engine::LogSink::takeRecords().size();
    engine::LogSink::setCapture(false);
    return {t, lines};
}

std::string content(const std::string& speed, const std::string& animations, const std::string& frames = "") {
    return R"({"Animation": {"Duration": 30, "Speed": )" + speed +
           R"(, "Timelines": [{"ActionTag": 7, "Property": "Alpha", "Frames": [)" + frames +
           R"(]}]}, "AnimationList": [)" + animations + "]}";
}

}  // namespace

TEST(LayoutNumbers, TimelineSpeedOutOfRangePlaysAtOne) {
    struct Case {
        const char* speed;
        float played;
        size_t lines;
    };
    const Case cases[] = {
        {"2.5", 2.5f, 0}, {"0", 0.f, 0}, {"-1e10", 1.f, 1}, {"-0.5", 1.f, 1}, {"-1e39", 1.f, 1},
    };
    for (const Case& c : cases) {
        Read r = readContent(content(c.speed, ""));
        ASSERT_NE(r.timeline, nullptr) << c.speed;
        EXPECT_FLOAT_EQ(r.timeline->getTimeSpeed(), c.played) << c.speed;
        EXPECT_EQ(r.lines, c.lines) << c.speed;
    }
}

TEST(LayoutNumbers, AnimationRangesAreCheckedAndMeasuredIn64Bits) {
    const std::string animations = R"(
        {"Name": "good", "StartIndex": 5, "EndIndex": 25},
        {"Name": "far start", "StartIndex": -4e38, "EndIndex": 30},
        {"Name": "backwards", "StartIndex": 20, "EndIndex": 10},
        {"Name": "far end", "StartIndex": 5, "EndIndex": 1e30})";
    Read r = readContent(content("1", animations));
    ASSERT_NE(r.timeline, nullptr);
    // far start: one line for the start; backwards: one for the range; far end: the end falls back
    // to 0, and the range is then backwards too.
    EXPECT_EQ(r.lines, 4u);
    EXPECT_FLOAT_EQ(r.timeline->getAnimationDuration("good"), 20.f / 60.f);
    ASSERT_TRUE(r.timeline->isAnimationInfoExists("far start"));
    EXPECT_EQ(r.timeline->getAnimationInfo("far start")->startIndex, 0);
    EXPECT_FLOAT_EQ(r.timeline->getAnimationDuration("far start"), 30.f / 60.f);
    EXPECT_FALSE(r.timeline->isAnimationInfoExists("backwards"));
    EXPECT_FALSE(r.timeline->isAnimationInfoExists("far end"));

    // A range set through the API spans more than int holds; its length is still right.
    r.timeline->addAnimationInfo(timeline::AnimationInfo("whole", INT_MIN, INT_MAX));
    EXPECT_NEAR(r.timeline->getAnimationDuration("whole"), 4294967295.0 / 60.0, 1e3);
}

TEST(LayoutNumbers, KeyFramesOutsideTheTimelineAreLeftOut) {
    const std::string frames = R"(
        {"FrameIndex": -5, "Value": 10}, {"FrameIndex": 0, "Value": 20}, {"FrameIndex": 30, "Value": 30},
        {"FrameIndex": 31, "Value": 40}, {"FrameIndex": -2147483648, "Value": 50},
        {"FrameIndex": 1e30, "Value": 60})";
    Read r = readContent(content("1", "", frames));
    ASSERT_NE(r.timeline, nullptr);
    EXPECT_EQ(r.lines, 1u);
    const auto& tagged = r.timeline->getTimelinesByActionTag(7);
    ASSERT_EQ(tagged.size(), 1u);
    const auto& kept = tagged.front()->getFrames();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->getFrameIndex(), 0);
    EXPECT_EQ(kept[1]->getFrameIndex(), 30);

    // A timeline declaring more frames than a day's play is refused, with the reason.
    Read huge = readContent(R"({"Animation": {"Duration": 1e12}})");
    EXPECT_EQ(huge.timeline, nullptr);
    EXPECT_EQ(huge.lines, 1u);
}

using LayoutNumbersStage = LayoutStage;

// Font sizes and text boxes of -3.4e38 or 1e30, and frame ids of INT_MIN, in a first-generation
// layout.
TEST_F(LayoutNumbersStage, FirstGenerationLabelsAndFramesOutOfRangeFallBack) {
    engine::LogSink::setCapture(true);
    engine::LogSink::takeRecords();
    auto* layer = RZLayerJson1x::create("numbers_1x.json");
    const size_t lines =
        engine::LogSink::countContaining("is outside") + engine::LogSink::countContaining("left out");
    engine::LogSink::setCapture(false);
    ASSERT_NE(layer, nullptr);
    // huge: font size, box width and alignment; boxed: box height; two frame ids.
    EXPECT_EQ(lines, 6u);

    struct Case {
        const char* name;
        float fontSize;
        float boxWidth, boxHeight;
        engine::TextHAlignment align;
    };
    const Case cases[] = {
        {"huge", 20.f, 0.f, 0.f, engine::TextHAlignment::CENTER},
        {"boxed", 24.f, 0.f, 0.f, engine::TextHAlignment::CENTER},
        {"fine", 18.f, 100.f, 30.f, engine::TextHAlignment::RIGHT},
    };
    for (const Case& c : cases) {
        engine::Label* label = layer->getSubLabel(c.name);
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_FLOAT_EQ(label->getTrueTypeConfig().fontSize, c.fontSize) << c.name;
        EXPECT_FLOAT_EQ(label->getDimensions().width, c.boxWidth) << c.name;
        EXPECT_FLOAT_EQ(label->getDimensions().height, c.boxHeight) << c.name;
        EXPECT_EQ(label->getHorizontalAlignment(), c.align) << c.name;
    }
    // Frames 2 and 6 at 0.1 s are what is left: 0.6 s in all.
    EXPECT_FLOAT_EQ(layer->getAnimationDuration("hop"), 0.6f);
}

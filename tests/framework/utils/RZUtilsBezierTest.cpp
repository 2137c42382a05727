#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/actions/FiniteTimeAction.h"
#include "engine/node/Node.h"
#include "framework/utils/RZUtils.h"
#include "support/Golden.h"

using engine::Vec2;

namespace {

// A path file: points "anchor|before|after", curves as index lists.
std::string writePath(const std::string& name, const std::vector<std::string>& points,
                      const std::vector<std::string>& curves) {
    std::string path = testsupport::freshTempDir("rzutils_bezier_" + name) + name + ".plist";
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
           "version=\"1.0\"><dict>\n<key>points</key><array>";
    for (const std::string& p : points) out << "<string>" << p << "</string>";
    out << "</array>\n<key>curves</key><array>";
    for (const std::string& c : curves) out << "<string>" << c << "</string>";
    out << "</array>\n</dict></plist>\n";
    return path;
}

TEST(RZUtilsBezierTest, ReadsRecordsAndCurves) {
    std::string file = writePath(
        "read", {"(0,0)|(-1,0)|(1,0)", "(10,5)|(9,5)|(11.5,5)", "(20,0)|(19,0)|(21,0)"}, {"0,1,2", "2,0"});
    std::vector<RZBezierCurve> curves = RZUtils::preReadBezierPlist(file);
    ASSERT_EQ(curves.size(), 2u);
    ASSERT_EQ(curves[0].size(), 3u);
    EXPECT_EQ(curves[0][1].anchor, Vec2(10, 5));
    EXPECT_EQ(curves[0][1].before, Vec2(9, 5));
    EXPECT_EQ(curves[0][1].after, Vec2(11.5f, 5));
    ASSERT_EQ(curves[1].size(), 2u);
    EXPECT_EQ(curves[1][0].anchor, Vec2(20, 0));
    EXPECT_EQ(curves[1][1].anchor, Vec2(0, 0));

    // An index past the point list is dropped rather than read out of range.
    std::string bad = writePath("bad", {"(0,0)|(0,0)|(0,0)"}, {"0,4"});
    curves = RZUtils::preReadBezierPlist(bad);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].size(), 1u);
    EXPECT_TRUE(RZUtils::preReadBezierPlist("no/such/path.plist").empty());
}

TEST(RZUtilsBezierTest, ResamplesSegmentsEvenly) {
    // A straight cubic from (0,0) to (100,0) with B(t) = (100 t, 0). Twenty samples measure
    // t = 0 .. 19/20, 95 long, so spacing 10 gives 9 points, then the end anchor: 10 in all.
    std::string file =
        writePath("even", {"(0,0)|(0,0)|(33.333333,0)", "(100,0)|(66.666667,0)|(100,0)"}, {"0,1", "1"});
    std::vector<std::vector<Vec2>> points = RZUtils::readBezierPonitsFromPlist(file, 10.f, 20);
    ASSERT_EQ(points.size(), 2u);
    ASSERT_EQ(points[0].size(), 10u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(points[0][i].x, 100.f * static_cast<float>(i) / 9.f, 1e-2f) << i;
    EXPECT_EQ(points[0][9], Vec2(100, 0));
    EXPECT_TRUE(points[1].empty()) << "a curve of one record has no segment";

    struct Case {
        float spacing;
        int samples;
        size_t count;
    };
    const Case cases[] = {
        {10.f, 20, 9},
        {0.5f, 20, 95},  // spacing below 1 counts as 1
        {200.f, 20, 0},  // a segment shorter than the spacing adds nothing
        {10.f, 1, 5},    // fewer than two samples count as two: t = 0 .. 1/2 measures 50
    };
    for (const Case& c : cases) {
        std::vector<Vec2> out;
        RZUtils::getPointVector(out, Vec2(0, 0), Vec2(33.333333f, 0), Vec2(66.666667f, 0), Vec2(100, 0),
                                c.spacing, c.samples);
        EXPECT_EQ(out.size(), c.count) << c.spacing << " " << c.samples;
        if (!out.empty()) {
            EXPECT_EQ(out[0], Vec2(0, 0));
        }
    }
}

Vec2 runToEnd(const std::vector<engine::FiniteTimeAction*>& actions, engine::Node* node) {
    for (engine::FiniteTimeAction* a : actions) {
        a->startWithTarget(node);
        a->update(1.f);
    }
    return node->getPosition();
}

TEST(RZUtilsBezierTest, ActionsPlaceThenMoveAlongEachRecord) {
    std::string file =
        writePath("moves", {"(0,0)|(0,0)|(10,0)", "(50,50)|(40,50)|(60,50)", "(100,0)|(90,0)|(110,0)"},
                  {"1,2", "0,1,2"});
    auto open = RZUtils::readBezierActionPlist(file, 2.f, false);
    ASSERT_EQ(open.size(), 2u);
    ASSERT_EQ(open[0].size(), 2u);  // placement + one move
    ASSERT_EQ(open[1].size(), 3u);
    EXPECT_FLOAT_EQ(open[1][1]->getDuration(), 2.f);
    engine::Node* node = engine::Node::create();
    node->retain();
    EXPECT_EQ(runToEnd(open[1], node), Vec2(100, 0));

    // Closed: the last move returns to the file's first record instead.
    auto closed = RZUtils::readBezierActionPlist(file, 2.f, true);
    EXPECT_EQ(runToEnd(closed[0], node), Vec2(0, 0));
    EXPECT_EQ(runToEnd(closed[1], node), Vec2(0, 0));
    node->release();
}

}  // namespace

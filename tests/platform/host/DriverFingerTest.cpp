/*
 * Checks where a simulated finger may go: a gesture at a point must stay inside the visible
 * window, and a gesture on a node must be able to reach it. The fixture runs a scene whose one
 * node covers the whole design and records where touches begin, so a refused gesture can be shown
 * to leave no trace. The tests on nodes build scenes of plain blocks instead. A refusal is a
 * non-fatal test failure, caught here and matched against the rule expected.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/SingleTouchListener.h"
#include "engine/events/Touch.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/sprites/Sprite.h"
#include "support/Driver.h"
#include "support/Gestures.h"
#include "support/Monkey.h"

using namespace engine;
using testsupport::Driver;

namespace {

// A plain node of `size` at `position` (anchor at its lower left corner).
Node* block(const char* name, Node* parent, const Vec2& position, const Size& size) {
    Node* node = Node::create();
    node->setName(name);
    node->setPosition(position);
    node->setContentSize(size);
    parent->addChild(node);
    return node;
}

// A listener that claims touches inside the node (swallowing, as buttons do) and records where
// each began; `claims` false makes it look and refuse, as a node that says no.
void listen(Node* node, std::vector<Vec2>& began, bool claims = true) {
    // The callback holds the vector by reference, so it must live as long as touches can begin on
    // the node.
    auto* listener = SingleTouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [node, &began, claims](Touch* t, Event*) {
        const Size& s = node->getContentSize();
        // Checked in the node's own space, so a moved, turned or scaled node works too; a touch
        // outside is neither recorded nor claimed.
        if (!Rect(0, 0, s.width, s.height).containsPoint(node->convertTouchToNodeSpace(t))) return false;
        // Recorded before the answer, so a node that refuses still shows that the touch got to it.
        began.push_back(t->getLocation());
        return claims;
    };
    listener->onTouchEnded = [](Touch*, Event*) {};
    Director::getInstance()->getEventDispatcher()->addSceneGraphListener(listener, node);
}

// Runs each test once per window shape. The listening node spans the full design of 1363 by 768,
// parts the frame cuts off included, so a touch wrongly let through there would be recorded.
class DriverAtWindow : public ::testing::TestWithParam<testsupport::WindowShape> {
protected:
    void SetUp() override {
        // A skip or fatal failure in SetUp keeps the test body from running, so the tests need no
        // such check.
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        ASSERT_TRUE(driver.setWindow(GetParam()));
        scene = Scene::create();
        whole = block("whole", scene, Vec2(), Size(1363, 768));
        listen(whole, began);
        driver.run(scene);
        window = driver.visibleWindow();
    }
    Driver driver;
    Scene* scene = nullptr;
    Node* whole = nullptr;
    std::vector<Vec2> began;
    Rect window;
};

// The no-border policy scales the design to cover the frame: a narrow frame loses the sides, a
// wide one the top and bottom; the window is what stays.
TEST_P(DriverAtWindow, TheVisibleWindowIsTheDesignPartTheFrameShows) {
    // A frame of 1024 by 768 gives max(0.751, 1) = 1, so the window is 1024 wide and starts at x =
    // 681.5 - 512 = 169.5. When the width rules, all 1363 units stay visible and height is lost.
    const float scale = std::max(GetParam().width / 1363.f, GetParam().height / 768.f);
    EXPECT_NEAR(window.size.width, GetParam().width / scale, 0.01f);
    EXPECT_NEAR(window.size.height, GetParam().height / scale, 0.01f);
    EXPECT_NEAR(window.getMidX(), 681.5f, 0.01f);
    EXPECT_NEAR(window.getMidY(), 384.f, 0.01f);
    if (GetParam().width == 1024) {
        EXPECT_NEAR(window.origin.x, 169.5f, 0.01f);
    }
    if (GetParam().width == 1663) {
        EXPECT_GT(window.origin.y, 60.f);
    }
}

TEST_P(DriverAtWindow, TouchesOutsideTheWindowAreRefusedNamingThePointAndTheWindow) {
    const Vec2 outside[] = {Vec2(window.getMinX() - 3, 384), Vec2(window.getMaxX() + 3, 384),
                            Vec2(681, window.getMinY() - 3), Vec2(681, window.getMaxY() + 3)};
    const Vec2 inside(window.getMidX(), window.getMidY());
    for (const Vec2& p : outside) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        bool done = true;
        // The macro passes only if the statement raises exactly one non-fatal failure containing
        // the text, so a silent refusal would fail here.
        EXPECT_NONFATAL_FAILURE(done = driver.tap(p), "outside the visible window");
        EXPECT_FALSE(done);
        // The start is inside and only the end is out: the gesture has to be refused before the
        // finger goes down, or the list checked below would not be empty.
        EXPECT_NONFATAL_FAILURE(done = driver.drag(inside, p), "outside the visible window");
        EXPECT_FALSE(done);
        EXPECT_NONFATAL_FAILURE(done = testsupport::hold(driver, p, 100), "outside the visible window");
        EXPECT_NONFATAL_FAILURE(done = testsupport::dragPath(driver, {inside, p}),
                                "outside the visible window");
        EXPECT_NONFATAL_FAILURE(driver.touch(Driver::TouchCode::BEGAN, 0, p), "outside the visible window");
        // The fingers would end 2 * (width + 10) apart, each width + 10 from the centre: for a
        // window 1024 wide that is 1034, past the half width of 512.
        EXPECT_NONFATAL_FAILURE(done = driver.pinch(inside, 10.f, 2.f * (window.size.width + 10.f)),
                                "outside the visible window");
        driver.step(3);
        EXPECT_TRUE(began.empty()) << "a refused gesture touches nothing";
        EXPECT_FALSE(driver.isFingerDown(0));
    }
    // The window's corners are inside.
    for (const Vec2& p : {window.origin, Vec2(window.getMaxX(), window.getMaxY())})
        EXPECT_TRUE(driver.tap(p));
    EXPECT_EQ(began.size(), 2u);
    // The one named way out, for tests of what the game does with such a point.
    began.clear();
    driver.touchOutsideWindow(Driver::TouchCode::BEGAN, 0, outside[0]);
    driver.touchOutsideWindow(Driver::TouchCode::ENDED, 0, outside[0]);
    driver.flush();
    // With the left edge at 169.5 the point is at x = 166.5, cut off by the frame yet inside the
    // node, so it is heard. With the edge at 0 it is at x = -3, outside the node as well.
    if (window.getMinX() > 0.f) {
        EXPECT_EQ(began.size(), 1u);
    }
}

TEST_P(DriverAtWindow, TheScreenIsTheWindowOnlyAndPixelsAreReadInDesignSpace) {
    // A red block in the window's lower left corner, a blue one in its upper right.
    auto square = [this](const Vec2& at, const Color3B& colour) {
        Sprite* s = Sprite::create();
        s->setTextureRect(Rect(0, 0, 40, 30));
        s->setColor(colour);
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(at);
        scene->addChild(s);
    };
    square(window.origin, Color3B(255, 0, 0));
    square(Vec2(window.getMaxX() - 40, window.getMaxY() - 30), Color3B(0, 0, 255));
    driver.step(1);
    const testsupport::Pixels screen = driver.screenshot();
    EXPECT_EQ(screen.width, GetParam().width);
    EXPECT_EQ(screen.height, GetParam().height);
    // Picture rows count from the top, so height - 3 is near the bottom edge, while y goes up in
    // the design.
    EXPECT_EQ(screen.at(2, screen.height - 3), Color4B(255, 0, 0, 255));
    EXPECT_EQ(screen.at(screen.width - 3, 2), Color4B(0, 0, 255, 255));
    EXPECT_EQ(driver.pixelAt(window.origin + Vec2(20, 15)), Color4B(255, 0, 0, 255));
    EXPECT_EQ(driver.pixelAt(Vec2(window.getMaxX() - 20, window.getMaxY() - 15)), Color4B(0, 0, 255, 255));
    const testsupport::Pixels corner = driver.capture(Rect(window.origin.x, window.origin.y, 40, 30));
    // A crop has the frame's resolution: 40 units of a window 1363 wide shown on 1663 pixels are
    // 48.8 pixels, hence the allowance of one for rounding.
    EXPECT_NEAR(corner.width, 40.f * GetParam().width / window.size.width, 1.f);
    EXPECT_EQ(corner.at(corner.width / 2, corner.height / 2), Color4B(255, 0, 0, 255));
}

TEST_P(DriverAtWindow, AMonkeyTouchesOnlyInsideTheWindow) {
    testsupport::MonkeyOptions options;
    options.actions = 60;
    options.backShare = 0.f;
    ASSERT_TRUE(testsupport::runMonkey(driver, options));
    // Without this the loop below would pass when the monkey had touched nothing.
    ASSERT_FALSE(began.empty());
    for (const Vec2& p : began) EXPECT_TRUE(driver.inWindow(p)) << p.x << ", " << p.y;
}

INSTANTIATE_AT_WINDOW_SHAPES(DriverAtWindow);

// What a finger reaches on a node: a table of nodes a child could not touch, each failing with the
// rule it breaks, and the nodes it can.
TEST(DriverFinger, AGestureOnANodeChecksItIsShownSolidAndNotCovered) {
    Driver driver;
    if (!driver.ready()) GTEST_SKIP() << "no headless GL";
    Scene* scene = Scene::create();
    std::vector<Vec2> heard, heardCover, heardBox;
    Node* button = block("button", scene, Vec2(100, 100), Size(100, 100));
    listen(button, heard);
    Node* box = block("box", scene, Vec2(400, 100), Size(200, 200));
    listen(box, heardBox);
    Node* inBox = block("inBox", box, Vec2(50, 50), Size(40, 40));  // picked by its container
    Node* hiddenParent = block("hiddenParent", scene, Vec2(700, 100), Size(100, 100));
    // Visible itself; only its parent is hidden, so the refusal has to come from looking up the
    // tree.
    Node* inHidden = block("inHidden", hiddenParent, Vec2(), Size(100, 100));
    hiddenParent->setVisible(false);
    Node* faint = block("faint", scene, Vec2(900, 100), Size(100, 100));
    faint->setOpacity(60);
    Node* under = block("under", scene, Vec2(100, 400), Size(100, 100));
    std::vector<Vec2> heardUnder;
    listen(under, heardUnder);
    // Spans 80 to 380 across and 380 to 680 up, so it holds all of the node under it, whose middle
    // is (150, 450).
    Node* cover = block("cover", scene, Vec2(80, 380), Size(300, 300));  // drawn later: on top
    listen(cover, heardCover);
    Node* shy = block("shy", scene, Vec2(900, 400), Size(100, 100));
    std::vector<Vec2> heardShy;
    listen(shy, heardShy, false);
    Node* offScreen = block("offScreen", scene, Vec2(1400, 400), Size(100, 100));
    driver.run(scene);

    EXPECT_TRUE(driver.tap(button));
    EXPECT_TRUE(driver.tap(inBox)) << "the container that picks for it takes the touch";
    EXPECT_EQ(heardBox.size(), 1u);
    EXPECT_TRUE(driver.tap(shy)) << "a node that looks and says no was reached";
    EXPECT_EQ(heardShy.size(), 1u);

    const struct {
        Node* node;
        const char* rule;
    } refused[] = {
        {inHidden, "its ancestor"},
        {faint, "too faint"},
        {offScreen, "outside the visible window"},
        {under, "covered: the touch at (150.0, 450.0) went to \"cover\""},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.node->getName());
        bool done = true;
        EXPECT_NONFATAL_FAILURE(done = driver.tap(r.node), r.rule);
        EXPECT_FALSE(done);
        EXPECT_NONFATAL_FAILURE(driver.drag(r.node, Vec2(10, 0)), r.rule);
        EXPECT_NONFATAL_FAILURE(testsupport::hold(driver, r.node, 100), r.rule);
    }
    EXPECT_TRUE(heardUnder.empty());
    // One touch each for the tap, the drag and the hold: the cover is noticed by sending the touch
    // and seeing who takes it.
    EXPECT_EQ(heardCover.size(), 3u) << "the cover took each touch meant for what it covers";
}

TEST(DriverFinger, ADropNeedsItsPlaceOrTheMarkerForItDrawnWhenTheFingerLetsGo) {
    Driver driver;
    if (!driver.ready()) GTEST_SKIP() << "no headless GL";
    Scene* scene = Scene::create();
    std::vector<Vec2> heard;
    Node* piece = block("piece", scene, Vec2(100, 100), Size(80, 80));
    listen(piece, heard);
    Node* place = block("place", scene, Vec2(600, 300), Size(80, 80));
    Node* outline = block("outline", scene, Vec2(600, 300), Size(80, 80));
    driver.run(scene);

    // The listener records touches but moves nothing, so the piece stays in place for the drags
    // that follow.
    EXPECT_TRUE(testsupport::dragOnto(driver, piece, place));
    place->setVisible(false);
    bool dropped = true;
    EXPECT_NONFATAL_FAILURE(dropped = testsupport::dragOnto(driver, piece, place), "the place is not drawn");
    EXPECT_FALSE(dropped);
    // A refused drop still lifts the finger, so the next drag starts with none down.
    EXPECT_FALSE(driver.isFingerDown(0));
    // A game that hides the place shows a marker for it; the test names it.
    EXPECT_TRUE(testsupport::dragOnto(driver, piece, place, outline));
    outline->setOpacity(30);
    EXPECT_NONFATAL_FAILURE(testsupport::dragOnto(driver, piece, place, outline), "the marker of the place");
}

}  // namespace

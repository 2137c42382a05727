/*
 * Checks where things lie on the screen and whether a touch at that place works. The brushes are
 * measured in each window shape, the two bubbles are tapped at their drawn middle, and the render
 * textures are compared with the pictures they cover. The measuring is done in world coordinates,
 * so nodes under different parents can be compared. Places are read only once the things measured
 * have had time to come to rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BedroomFixture.h"
#include "core/scenes/Loading.h"
#include "engine/sprites/RenderTexture.h"

namespace {

engine::Rect visibleWindow() {
    engine::Director* director = engine::Director::getInstance();
    return engine::Rect(director->getVisibleOrigin(), director->getVisibleSize());
}

::testing::AssertionResult whollyInside(const engine::Node* node) {
    const engine::Rect r = testsupport::worldRect(node);
    const engine::Rect w = visibleWindow();
    // Each side may overstep by one point, which absorbs rounding: with the window's left edge at
    // 0, a node starting at -1 passes and one at -1.5 fails.
    if (r.getMinX() >= w.getMinX() - 1.f && r.getMaxX() <= w.getMaxX() + 1.f &&
        r.getMinY() >= w.getMinY() - 1.f && r.getMaxY() <= w.getMaxY() + 1.f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << testsupport::describe(node) << " reaches out of the window (" << w.getMinX() << ".."
           << w.getMaxX() << ", " << w.getMinY() << ".." << w.getMaxY() << ")";
}

// The bedroom at a 16:9, a 4:3 and a 19.5:9 window, opened straight from the home page.
class BedroomWindow : public BedroomFixture, public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape shape() const override { return GetParam(); }
    // Goes round the town map by asking for the scene from the home page. The game is made due
    // before the launch, and the screen has to be up before game() is of any use. Callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE, because a failed ASSERT leaves only this function.
    void openDirectly() {
        testsupport::TownRoad::makeDue(11);
        ASSERT_TRUE(road->launchToHome());
        Loading::gotoScene(11, nullptr);
        ASSERT_TRUE(stage->waitForScreen(11));
        ASSERT_NE(game(), nullptr);
    }
};

// The eraser and the eight colours stand inside the window, clear of the back button, at every
// shape; a sideways drag over the list leaves them where they are.
TEST_P(BedroomWindow, EveryBrushIsInTheWindowAndClearOfTheBackButton) {
    testsupport::RandomStandIn random(11);
    ASSERT_NO_FATAL_FAILURE(openDirectly());
    ASSERT_NO_FATAL_FAILURE(fillBasket());
    ASSERT_NO_FATAL_FAILURE(openCupboard());
    std::vector<std::string> names{"eraser"};
    for (int i = 1; i <= 8; ++i) names.push_back("brush_" + two(i));
    const engine::Rect back = testsupport::worldRect(game()->getBackButton());
    std::vector<engine::Vec2> places;
    for (const std::string& name : names) {
        engine::Node* item = wardrobeIn("brushLayer_0", name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(testsupport::isShown(item)) << name;
        EXPECT_TRUE(whollyInside(item)) << name;
        EXPECT_FALSE(testsupport::worldRect(item).intersectsRect(back))
            << testsupport::describe(item) << " under the back button "
            << testsupport::describe(game()->getBackButton());
        EXPECT_GE(testsupport::worldRect(item).size.height, 60.f) << name << ": big enough for a finger";
        // Stays in step with names, since a missing item ends the test before this line; the
        // second loop relies on the shared index.
        places.push_back(worldOf(item));
    }
    // The drag starts on brush_04 itself, so the touch also chooses that brush, and the
    // expectation below makes an exception for it.
    const engine::Vec2 middle = driver().pointOf(wardrobeIn("brushLayer_0", "brush_04"));
    ASSERT_TRUE(driver().drag(middle, middle + engine::Vec2(-80.f, 0.f), 10, 10));
    // The chosen brush has to end its step outwards first, as its new place is checked to within
    // one point.
    stepMs(800);
    // The touched brush steps out 50 points to show it is chosen; the list itself stays.
    for (size_t i = 0; i < names.size(); ++i) {
        const engine::Vec2 shift = worldOf(wardrobeIn("brushLayer_0", names[i])) - places[i];
        const float out = names[i] == "brush_04" ? 50.f : 0.f;
        // The distance is taken from the expected shift, not from zero: brush_04 moved by (50.5,
        // 0) is 0.5 off and passes, while another brush moved by (-2, 0) is 2 off and fails.
        EXPECT_LT(shift.distance(engine::Vec2(out, 0.f)), 1.f) << names[i] << " moved with a sideways drag";
    }
}

INSTANTIATE_AT_WINDOW_SHAPES(BedroomWindow);

// Each bubble opens its half with a tap on its own middle, not only through the thing under it.
class BedroomBubbles : public BedroomFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(BedroomBubbles, ATapOnTheBubblesMiddleOpensItsHalf) {
    testsupport::RandomStandIn random(12);
    ASSERT_NO_FATAL_FAILURE(openBedroom());
    ASSERT_NO_FATAL_FAILURE(fillBasket());
    engine::Node* bubble = room(GetParam());
    ASSERT_TRUE(waitFor([bubble] { return testsupport::isShown(bubble); }, 3000));
    stepMs(600);
    engine::Vec2 middle;
    // The tap goes to a point and not to the node, so it lands on the middle of the "bubble" slot
    // wherever the skeleton draws it.
    ASSERT_TRUE(testsupport::slotWorldCentre(bubble, "bubble", middle));
    ASSERT_TRUE(driver().tap(middle));
    // The parameter is a const char*, and comparing it directly would compare addresses; the
    // string compares the text.
    RZLayerJson* closeUp =
        std::string(GetParam()) == "bubble02" ? game()->getWallLayout() : game()->getWardrobeLayout();
    // Both are needed: the close-up has to be visible and the room behind it gone.
    EXPECT_TRUE(waitFor(
        [this, closeUp] { return closeUp->isVisible() && !game()->getSceneLayout()->isVisible(); }, 4000));
}

INSTANTIATE_TEST_SUITE_P(Halves, BedroomBubbles, ::testing::Values("bubble01", "bubble02"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "bubble01" ? std::string("Cupboard")
                                                                          : std::string("Wall");
                         });

// What the brush and the wiping finger paint is drawn over the picture it belongs to: the render
// texture beside the latex, and the one beside the first fresh strip, lie exactly over them.
::testing::AssertionResult liesOver(const engine::Node* picture) {
    // The render is looked for among the picture's siblings, so a picture without a parent fails
    // here instead of being followed through a null pointer.
    if (!picture || !picture->getParent()) return ::testing::AssertionFailure() << "no picture";
    const engine::Rect r = testsupport::worldRect(picture);
    for (engine::Node* child : picture->getParent()->getChildren()) {
        auto* render = dynamic_cast<engine::RenderTexture*>(child);
        if (!render || !render->isVisible()) continue;
        const engine::Rect drawn = testsupport::worldRect(render);
        // Size tells which render belongs to the picture: one that differs by 2 or more in width
        // or height is passed over, and the search goes on.
        if (std::fabs(r.size.width - drawn.size.width) >= 2.f ||
            std::fabs(r.size.height - drawn.size.height) >= 2.f)
            continue;
        // The first visible render of the right size decides, and no later one is tried. For a
        // picture centred at (400, 300), a render centred at (401, 300) passes, and one at (402,
        // 300) is 2 away and fails.
        if (engine::Vec2(r.getMidX(), r.getMidY()).distance(engine::Vec2(drawn.getMidX(), drawn.getMidY())) <
            1.5f)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the render over \"" << picture->getName() << "\" lies at (" << drawn.origin.x << ", "
               << drawn.origin.y << ") instead of (" << r.origin.x << ", " << r.origin.y << ")";
    }
    return ::testing::AssertionFailure() << "no render of \"" << picture->getName() << "\"'s size beside it";
}

TEST_F(BedroomFixture, TheLatexAndTheWipedStripLieOverTheirPictures) {
    testsupport::RandomStandIn random(13);
    ASSERT_NO_FATAL_FAILURE(openBedroom());
    ASSERT_NO_FATAL_FAILURE(fillBasket());
    ASSERT_NO_FATAL_FAILURE(openWall());
    ASSERT_NO_FATAL_FAILURE(tearPieces());
    ASSERT_NO_FATAL_FAILURE(scrapeScraps());
    ASSERT_NO_FATAL_FAILURE(fillHole());
    // Checked before the brushing, so the render has to be in place before the brush starts on it.
    EXPECT_TRUE(liesOver(game()->getLatexSprite()));
    ASSERT_NO_FATAL_FAILURE(brushLatex());

    // The first strip is played touch by touch instead of through paperStrip, so that the test can
    // stop at the wiping step and look there.
    TQModalDialogEx* board = game()->getBoardDialog();
    ASSERT_TRUE(waitFor([board] { return board->isShown(); }, 5000));
    stepMs(500);
    ASSERT_TRUE(driver().tap(
        game()->getBoardLayout()->getSubNodeIn(game()->getBoardLayout()->getSubNode("Popup"), "icon_01")));
    engine::Node* roll = wallIn("paper_roll", "roll_01");
    // A roll that is visible and enabled may still be moving. Its point is read once for the drag,
    // so its actions have to be over or the finger would go down where the roll no longer is.
    ASSERT_TRUE(waitFor(
        [roll] { return roll->isVisible() && enabled(roll) && roll->getNumberOfRunningActions() == 0; },
        4000));
    stepMs(200);
    const engine::Vec2 from = driver().pointOf(roll);
    // The finger keeps its x and moves only in y, to 20, so a roll taken at y 500 is pulled 480
    // points straight along the strip.
    ASSERT_TRUE(driver().drag(from, engine::Vec2(from.x, 20.f), 30, 1));
    ASSERT_TRUE(waitForStep(P011::kWiping, 2000));
    EXPECT_TRUE(liesOver(game()->getStripA()[0]));
}

}  // namespace

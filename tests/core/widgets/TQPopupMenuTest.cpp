/*
 * Checks where the popup menu puts its buttons, what it reports to its owner and how it closes,
 * using plain coloured pictures of known size. makeMenu() builds the same menu each time: two
 * buttons in the horizontal row, and a fixed and a plain one in the vertical row. Clicks arrive in
 * `reported` as button tags, in order. After opening or closing, a test waits for the movement to
 * end before it reads positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetStage.h"
#include "core/widgets/TQPopupMenu.h"
#include "engine/node/Node.h"
#include "framework/buttons/RZButton.h"
#include "framework/layers/RZLayer.h"

using engine::Node;
using engine::Vec2;

namespace {

// The tags serve both to find a button among the menu's children and to recognise its click in
// `reported`.
constexpr int kCamera = 109;
constexpr int kRate = 111;
constexpr int kMore = 125;
constexpr int kHome = 3105;

// A 90 x 60 main button (so the row steps are 100 across and 70 up or down with the default space)
// and rows of 50 x 50 buttons.
class TQPopupMenuTest : public WidgetStage {
protected:
    void SetUp() override {
        // The base SetUp may skip; the pictures are then not written and the test body doesn't
        // run.
        WidgetStage::SetUp();
        if (IsSkipped()) return;
        writePictures({{"button/menu.png", 90, 60, {240, 160, 40, 255}},
                       {"button/menu_opened.png", 90, 60, {240, 100, 40, 255}},
                       {"button/camera.png", 50, 50, {60, 140, 230, 255}},
                       {"button/rate.png", 50, 50, {230, 80, 120, 255}},
                       {"button/more.png", 50, 50, {120, 200, 80, 255}},
                       {"button/home.png", 50, 50, {160, 90, 220, 255}}});
    }

    // The order of the calls sets the places: the fixed button is added first and takes the first
    // vertical step, so the home button gets the second. The callback writes to the fixture's
    // `reported`, and `main` points to the button of the latest menu.
    TQPopupMenu* makeMenu(Vec2 at) {
        TQPopupMenu* menu =
            TQPopupMenu::create([this](Node* node, RZTouchEvent*) { reported.push_back(node->getTag()); });
        main = menu->setMainButton("button/menu.png", at.x, at.y, 3101, 1.f, nullptr, nullptr, 10, 0);
        menu->addHorizontalButton("button/camera.png", kCamera, 1.f, nullptr, nullptr, 0);
        menu->addHorizontalButton("button/rate.png", kRate, 1.f, nullptr, nullptr, 0);
        menu->addFixedVerticalButton("button/more.png", kMore, 1.f, nullptr, nullptr, 0);
        menu->addVerticalButton("button/home.png", kHome, 1.f, nullptr, nullptr, 0);
        scene->addChild(menu);
        return menu;
    }
    // Looks the button up without a null check, so it may be used only for a tag that is still in
    // the menu.
    Vec2 at(TQPopupMenu* menu, int tag) const { return menu->getChildByTag(tag)->getPosition(); }
    bool shown(TQPopupMenu* menu, int tag) const { return menu->getChildByTag(tag)->isVisible(); }

    RZButton* main = nullptr;
    std::vector<int> reported;
};

void expectAt(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
}

TEST_F(TQPopupMenuTest, RowsOpenTowardsTheMiddleOfTheWindow) {
    struct Case {
        const char* corner;
        Vec2 main;
        // The direction follows from the corner: buttons go right from the left side and left from
        // the right side, down from the top and up from the bottom.
        Vec2 across, up;  // one step of each row
    } cases[] = {
        {"top left", {100.f, 700.f}, {100.f, 0.f}, {0.f, -70.f}},
        {"bottom left", {100.f, 60.f}, {100.f, 0.f}, {0.f, 70.f}},
        {"top right", {1260.f, 700.f}, {-100.f, 0.f}, {0.f, -70.f}},
        {"bottom right", {1260.f, 60.f}, {-100.f, 0.f}, {0.f, 70.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corner);
        TQPopupMenu* menu = makeMenu(c.main);
        driver.step(1);
        // Closed: the plain row buttons hide on the main button, the fixed one stays out.
        EXPECT_FALSE(shown(menu, kCamera));
        expectAt(at(menu, kCamera), c.main);
        expectAt(at(menu, kMore), c.main + c.up);
        EXPECT_TRUE(shown(menu, kMore));

        ASSERT_TRUE(driver.tap(main));
        EXPECT_TRUE(menu->isOpened());
        wait(0.25f);
        expectAt(at(menu, kCamera), c.main + c.across);
        // From the top right corner at x = 1260, the camera button stands at 1160 and this one at
        // 1060.
        expectAt(at(menu, kRate), c.main + c.across * 2.f);
        expectAt(at(menu, kMore), c.main + c.up);
        // The fixed button holds the first step even while the menu is closed. From the top left
        // corner at y = 700 it stands at 630 and the home button at 560.
        expectAt(at(menu, kHome), c.main + c.up * 2.f);
        for (int tag : {kCamera, kRate, kMore, kHome}) EXPECT_TRUE(shown(menu, tag)) << tag;
        EXPECT_EQ(main->getSpriteFileName(), "button/menu_opened.png");

        ASSERT_TRUE(driver.tap(main));
        EXPECT_FALSE(menu->isOpened());
        wait(0.25f);
        EXPECT_FALSE(shown(menu, kCamera));
        EXPECT_FALSE(shown(menu, kHome));
        // Hidden buttons also travel back to the main button, so the next opening starts from
        // there.
        expectAt(at(menu, kHome), c.main);
        // The fixed button goes back to its one step out and stays in sight.
        EXPECT_TRUE(shown(menu, kMore));
        expectAt(at(menu, kMore), c.main + c.up);
        EXPECT_EQ(main->getSpriteFileName(), "button/menu.png");
        // Each tap on the main button is reported to the owner once.
        EXPECT_EQ(reported, (std::vector<int>{3101, 3101}));
        // The fixture's list lasts through all four corners, so it is emptied before the next menu
        // is made.
        reported.clear();
        menu->removeFromParent();
    }
}

TEST_F(TQPopupMenuTest, ClosedButtonsLieUnderTheMainButtonInRowOrder) {
    TQPopupMenu* menu = makeMenu({100.f, 100.f});
    driver.step(1);
    // The main button was given z-order 10 and each row counts down from it on its own: 9 for its
    // first button, 8 for its second. Rows may share a number.
    EXPECT_EQ(menu->getChildByTag(kCamera)->getLocalZOrder(), 9);
    EXPECT_EQ(menu->getChildByTag(kRate)->getLocalZOrder(), 8);
    EXPECT_EQ(menu->getChildByTag(kMore)->getLocalZOrder(), 9);
    EXPECT_EQ(menu->getChildByTag(kHome)->getLocalZOrder(), 8);
}

TEST_F(TQPopupMenuTest, RowButtonClicksReachTheOwnerAndLeaveTheMenuOpen) {
    TQPopupMenu* menu = makeMenu({100.f, 100.f});
    driver.step(1);
    ASSERT_TRUE(driver.tap(main));
    wait(0.25f);
    ASSERT_TRUE(driver.tap(menu->getChildByTag(kRate)));
    // The first tag is from the tap that opened the menu. Clicking a row button adds its own tag
    // and doesn't close the menu.
    EXPECT_EQ(reported, (std::vector<int>{3101, kRate}));
    EXPECT_TRUE(menu->isOpened());
}

TEST_F(TQPopupMenuTest, AutoCloseClosesOnATouchElsewhereAndLetsTheTouchThrough) {
    TQPopupMenu* menu = makeMenu({100.f, 100.f});
    menu->setAutoCloseMenu(true);
    // Something under the menu that takes taps.
    RZLayer* below = RZLayer::create();
    int belowTaps = 0;
    below->setClickAble(true);
    below->setOnClick([&](Node*, RZTouchEvent*) { ++belowTaps; });
    // At z-order -1 the layer lies below the menu, so its taps get counted only if the menu lets
    // them pass.
    scene->addChild(below, -1);
    driver.step(1);

    // Closed: a touch elsewhere changes nothing and reports nothing.
    ASSERT_TRUE(driver.tap(Vec2(700.f, 400.f)));
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(belowTaps, 1);

    ASSERT_TRUE(driver.tap(main));
    wait(0.25f);
    // Drops the report of the tap that opened the menu, so what follows is from the closing alone.
    reported.clear();
    ASSERT_TRUE(driver.tap(Vec2(700.f, 400.f)));
    EXPECT_FALSE(menu->isOpened());
    // Closing by a touch elsewhere is reported with the main button's tag, just as a tap on that
    // button would be.
    EXPECT_EQ(reported, std::vector<int>{3101});
    EXPECT_EQ(belowTaps, 2);
}

TEST_F(TQPopupMenuTest, RemovingAnItemOfAnOpenMenuClosesItFirst) {
    TQPopupMenu* menu = makeMenu({100.f, 100.f});
    driver.step(1);
    // In a closed menu the button goes at once, with no wait before the check.
    menu->removeItem(kCamera);
    EXPECT_EQ(menu->getChildByTag(kCamera), nullptr);
    EXPECT_EQ(menu->getHorizontalButtonCount(), 1);

    menu->openMenu(false);
    wait(0.25f);
    menu->removeItem(kMore);
    EXPECT_FALSE(menu->isOpened());
    // Opening through openMenu(false) reports nothing, so the single 3101 comes from the closing
    // that removeItem causes.
    EXPECT_EQ(reported, std::vector<int>{3101});
    EXPECT_EQ(menu->getVerticalButtonCount(), 1);
    // The count drops at once, but the button itself stays a child until the closing is over. Code
    // that looks it up by tag can still find it in between.
    ASSERT_NE(menu->getChildByTag(kMore), nullptr);
    wait(0.55f);
    EXPECT_EQ(menu->getChildByTag(kMore), nullptr);
    // The rest of the row moved up into the place it left.
    menu->openMenu(false);
    wait(0.25f);
    // With the fixed button gone, home is one step from the main button: 100 + 70 = 170, where it
    // would have been at 240 before.
    expectAt(at(menu, kHome), Vec2(100.f, 170.f));
    menu->removeItem(999);  // no such button: nothing
    EXPECT_EQ(menu->getVerticalButtonCount(), 1);
}

TEST_F(TQPopupMenuTest, BackKeyPressesAHiddenHomeButton) {
    TQPopupMenu* menu = makeMenu({100.f, 100.f});
    driver.step(1);
    ASSERT_FALSE(shown(menu, kHome));
    releaseKeyAt(testsupport::Driver::KeyCode::KEY_BACK, nowMs() + 1000);
    // The back key reaches the home button while it is hidden and the menu closed, so the click
    // doesn't depend on the button being in sight.
    EXPECT_EQ(reported, std::vector<int>{kHome});
}

}  // namespace

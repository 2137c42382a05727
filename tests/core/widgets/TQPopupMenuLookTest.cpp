/*
 * Compares the popup menu, drawn with the game's real button pictures, with stored images of its
 * closed and open states. The pictures come from the pack folder, so the test is built only when
 * MIREL_PACK_DIR is defined. It checks the look alone; the exact positions and clicks are left to
 * number checks elsewhere.
 */
#include <gtest/gtest.h>

#include <string>

#include "WidgetStage.h"
#include "core/widgets/TQPopupMenu.h"
#include "engine/layers/LayerColor.h"
#include "framework/buttons/RZButton.h"

#ifdef MIREL_PACK_DIR

namespace {

// The town map's menu as the screens build it, with the game's own button pictures.
class TQPopupMenuLook : public WidgetStage {
protected:
    void SetUp() override {
        WidgetStage::SetUp();
        if (IsSkipped()) return;
        engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_PACK_DIR) + "/", false);
        // An opaque backdrop gives the see-through edges of the buttons a known colour to blend
        // with.
        scene->addChild(engine::LayerColor::create(engine::Color4B(120, 190, 235, 255)));
    }
};

TEST_F(TQPopupMenuLook, OpenMenuShowsEveryButtonApart) {
    TQPopupMenu* menu = TQPopupMenu::create(nullptr);
    RZButton* main = menu->setMainButton("button/menu.png", 60.f, 708.f, 3101, 1.f, nullptr, nullptr, 100, 0);
    ASSERT_NE(main, nullptr);
    menu->setMusicButtonFile("button/music_on.png", "button/music_off.png");
    ASSERT_NE(menu->addHorizontalButton("button/home.png", 3105, 1.f, nullptr, nullptr, 0), nullptr);
    ASSERT_NE(menu->addVerticalButton("button/music_on.png", 3102, 1.f, nullptr, nullptr, 0), nullptr);
    ASSERT_NE(menu->addVerticalButton("button/camera.png", 109, 1.f, nullptr, nullptr, 0), nullptr);
    ASSERT_NE(menu->addVerticalButton("button/rate.png", 111, 1.f, nullptr, nullptr, 0), nullptr);
    ASSERT_NE(menu->setVerticalMoreGameButton("button/moregame.png", 125, 1.f, nullptr, nullptr, 0, 0),
              nullptr);
    scene->addChild(menu);
    // Runs one frame with the menu in the scene before the closed state is captured.
    driver.step(1);
    EXPECT_TRUE(driver.matchesGolden(std::string(MIREL_TEST_DIR) + "/goldens/popup_menu_closed.png", 2));
    ASSERT_TRUE(driver.tap(main));
    // Gives the buttons time to reach their places, so that the image doesn't catch them on the
    // way.
    wait(0.3f);
    EXPECT_TRUE(driver.matchesGolden(std::string(MIREL_TEST_DIR) + "/goldens/popup_menu_open.png", 2));
}

}  // namespace

#endif

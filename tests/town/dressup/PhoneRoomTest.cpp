#include <gtest/gtest.h>

#include "engine/director/Director.h"

#include <string>
#include <vector>

#include "DressUpFixture.h"
#include "core/snapshot/TQSnapshotLayer.h"
#include "engine/label/Label.h"
#include "engine/textures/Image.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Skin.h"
#include "support/Monkey.h"

namespace {

using engine::Vec2;
using testsupport::isShown;

// Where the room's parts stand in each view, in the layout's space.
// Where the room puts its layers, from the window's right edge or its left (origin x + width is
// 1363 at the design's shape).
float windowLeft() {
    return engine::Director::getInstance()->getVisibleOrigin().x;
}
float windowRight() {
    return windowLeft() + engine::Director::getInstance()->getVisibleSize().width;
}
Vec2 kBookHome() {
    return Vec2(windowRight(), 0.f);
}
Vec2 kBookAway() {
    return Vec2(windowRight() + 400.f, 0.f);
}
Vec2 kHeroHome() {
    return Vec2(450.f, 110.f);
}
Vec2 kHeroAway() {
    return Vec2(windowRight() + 500.f, 110.f);
}
Vec2 kMachineHome() {
    return Vec2(1040.f, 130.f);
}
Vec2 kMachineAway() {
    return Vec2(windowRight() + 500.f, 130.f);
}
Vec2 kPhoneHome() {
    return Vec2(windowLeft() - 410.f, 84.f);
}
Vec2 kPhoneOpen() {
    return Vec2(windowLeft(), 84.f);
}

class PhoneRoom : public DressUpFixture, public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape window() const override { return GetParam(); }
    engine::Node* phoneLabel() { return NodeLookup::findBelow(inPhone("labelLayer"), "label"); }
    engine::Node* icon(int i) { return shownNamed(inPhone("iconLayer"), "icon_0" + std::to_string(i + 1)); }
    engine::Node* shadow(int i) { return inPhone("pendant_shadow_0" + std::to_string(i + 1)); }
    Vec2 at(const std::string& path) { return node(path)->getPosition(); }
    std::string pendantSkin() {
        const spSkin* skin = room()->getPendant()->getSkeleton()->skin;
        return skin ? skin->name : "";
    }

    ::testing::AssertionResult inBookView() {
        std::string wrong;
        if (room()->isPhoneOpen()) wrong += " phone open;";
        if (room()->getOpenPage() != -1) wrong += " a page open;";
        if (at("bookLayer") != kBookHome()) wrong += " book not home;";
        if (at("vimsyLayer") != kHeroHome()) wrong += " hero not home;";
        if (at("machine") != kMachineAway()) wrong += " machine in view;";
        if (at("phoneLayer") != kPhoneHome()) wrong += " phone not home;";
        if (!room()->isTouchEnabled()) wrong += " touches off;";
        if (!wrong.empty()) return ::testing::AssertionFailure() << "not the book view:" << wrong;
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult inPhoneRoom() {
        std::string wrong;
        if (!room()->isPhoneOpen()) wrong += " phone closed;";
        if (room()->getOpenPage() != -1) wrong += " a page open;";
        if (at("bookLayer") != kBookAway()) wrong += " book in view;";
        if (at("vimsyLayer") != kHeroAway()) wrong += " hero in view;";
        if (at("machine") != kMachineHome()) wrong += " machine not in;";
        if (at("phoneLayer") != kPhoneOpen()) wrong += " phone not open;";
        if (!room()->isTouchEnabled()) wrong += " touches off;";
        if (!wrong.empty()) return ::testing::AssertionFailure() << "not the phone room:" << wrong;
        return ::testing::AssertionSuccess();
    }
};

TEST_P(PhoneRoom, OpensAndClosesFromEveryView) {
    enum Close { kByLabel, kByBackground, kByLabelAtOnce };
    struct Case {
        const char* name;
        int page;  // open before the phone, -1 for none
        Close close;
    };
    const Case cases[] = {
        {"from the book, closed by its label", -1, kByLabel},
        {"from the book, closed by the background", -1, kByBackground},
        {"from an open page, closed by its label", 3, kByLabel},
        {"from an open page, closed by the background", 0, kByBackground},
        {"from an open page, closed as soon as touches come back", 1, kByLabelAtOnce},
    };
    enterRoom();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.page >= 0) {
            ASSERT_TRUE(openPage(c.page));
        }
        ASSERT_TRUE(driver().tap(phoneLabel()));
        if (c.close == kByLabelAtOnce) {
            // The page goes back into the book once the book has left, and touches come back
            // then, before the machine has come in.
            int64_t took = 0;
            ASSERT_TRUE(testsupport::stepUntil(
                driver(), [this] { return room()->isTouchEnabled(); }, 3000, {}, &took));
            EXPECT_LT(took, 1000);
            EXPECT_EQ(room()->getOpenPage(), -1);
            ASSERT_TRUE(driver().tap(phoneLabel()));
        } else {
            wait(2000);
            ASSERT_TRUE(settle());
            // While the phone room is open the book and the hero stay away; an opened page has
            // gone back into the book.
            EXPECT_TRUE(inPhoneRoom());
            if (c.page >= 0) {
                EXPECT_EQ(at("bookLayer/paper_0" + std::to_string(c.page + 1)), Vec2(-200.f, 84.f));
            }
            wait(1000);
            EXPECT_TRUE(inPhoneRoom()) << "later";
            if (c.close == kByLabel) {
                ASSERT_TRUE(driver().tap(phoneLabel()));
            } else {
                ASSERT_TRUE(driver().tap(Vec2(700.f, driver().visibleWindow().getMaxY() - 68.f)));
            }
        }
        wait(2500);
        ASSERT_TRUE(settle());
        EXPECT_TRUE(inBookView());
        wait(1500);
        EXPECT_TRUE(inBookView()) << "later: nothing still waiting slides in";
        if (c.page >= 0) {
            // The page closed on the way keeps its items asleep: a finger cannot pull one out.
            engine::Node* first = item(c.page, 0);
            ASSERT_NE(first, nullptr);
            const Vec2 from = testsupport::Driver::pointOf(first);
            driver().touch(testsupport::Driver::TouchCode::BEGAN, 0, from);
            driver().step(2);
            driver().touch(testsupport::Driver::TouchCode::MOVED, 0, from - Vec2(120.f, 0.f));
            driver().step(2);
            EXPECT_EQ(testsupport::Driver::pointOf(first), from);
            driver().touch(testsupport::Driver::TouchCode::ENDED, 0, from - Vec2(120.f, 0.f));
            driver().step(2);
        }
    }
}

TEST_P(PhoneRoom, TouchesDuringASlideAreIgnored) {
    enterRoom();
    ASSERT_TRUE(driver().tap(phoneLabel()));
    testsupport::stepMs(driver(), 200);
    ASSERT_TRUE(driver().tap(phoneLabel()));
    ASSERT_TRUE(driver().tap(Vec2(700.f, driver().visibleWindow().getMaxY() - 68.f)));
    wait(2000);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(inPhoneRoom());
}

TEST_P(PhoneRoom, OffersThePendantsOfTheSmileysAlreadyPresented) {
    struct Case {
        int total;
        int current;
        int offered;
    };
    // Smileys still waiting for the reward popup (current) do not count yet.
    const Case cases[] = {{0, 0, 0}, {5, 5, 0}, {8, 3, 2}, {20, 1, 4}, {95, 0, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE("total " + std::to_string(c.total) + ", current " + std::to_string(c.current));
        enterRoom(c.total, c.current);
        ASSERT_TRUE(driver().tap(phoneLabel()));
        wait(2000);
        ASSERT_TRUE(settle());
        EXPECT_EQ(room()->getRewardedSmileys(), c.total - c.current);
        for (int i = 0; i < P030::kPendantCount; ++i) {
            EXPECT_EQ(icon(i) != nullptr, i < c.offered) << "pendant " << i + 1;
            EXPECT_EQ(isShown(shadow(i)), i >= c.offered) << "shadow " << i + 1;
        }
        auto* count = dynamic_cast<engine::Label*>(node("num"));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->getString(), std::to_string(c.total - c.current));
    }
}

TEST_P(PhoneRoom, APendantHangsOnThePhoneByTapOrDropAndComesOffByItsPlaceholder) {
    enterRoom(20, 0);
    ASSERT_TRUE(driver().tap(phoneLabel()));
    wait(2000);
    ASSERT_TRUE(settle());
    GameManager* manager = GameManager::getInstance();
    EXPECT_EQ(manager->getPendantIndex(), 0);

    ASSERT_TRUE(driver().tap(icon(1)));
    wait(500);
    EXPECT_EQ(manager->getPendantIndex(), 2);
    EXPECT_EQ(pendantSkin(), "l2");
    EXPECT_TRUE(isShown(inPhone("target_02")));

    // Dropped away from the phone: nothing changes and the pendant comes back.
    ASSERT_TRUE(driver().drag(icon(2), Vec2(0.f, -150.f), 10));
    wait(800);
    EXPECT_EQ(manager->getPendantIndex(), 2);
    EXPECT_NE(icon(2), nullptr);

    // Dropped on the phone.
    ASSERT_TRUE(testsupport::dragOnto(driver(), icon(3), inPhone("phone")));
    wait(800);
    EXPECT_EQ(manager->getPendantIndex(), 4);
    EXPECT_EQ(pendantSkin(), "l4");
    EXPECT_FALSE(isShown(inPhone("target_02")));
    EXPECT_NE(icon(1), nullptr) << "the pendant taken off shows again";

    // The hung pendant's placeholder takes it off.
    ASSERT_TRUE(driver().tap(icon(3)));
    wait(500);
    EXPECT_EQ(manager->getPendantIndex(), 0);
    EXPECT_EQ(pendantSkin(), "l0");
}

TEST_P(PhoneRoom, TheMachineFillsToThePresentedLevelAndIdlesAtItsOwnPace) {
    // Five smileys complete level 2: its window lights, and the bar waits empty at level 3.
    enterRoom(7, 2);
    ASSERT_TRUE(driver().tap(phoneLabel()));
    wait(2500);
    ASSERT_TRUE(settle());
    RZSkeletonAnimation* machine = room()->getMachine();
    std::vector<RZSprite*> windows;
    for (engine::Node* layer : machine->getParent()->getChildren())
        for (engine::Node* child : layer->getChildren())
            if (child->getName() == "iconGray") windows.push_back(dynamic_cast<RZSprite*>(child));
    ASSERT_EQ(windows.size(), 9u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(windows[i]->isGrayEnabled(), i >= 2) << "window " << i + 1;
    EXPECT_EQ(machine->getPlayingAnimationName(0), "");
    EXPECT_TRUE(testsupport::isPlaying(machine, "aniIdle"));
    EXPECT_FLOAT_EQ(machine->getTimeScale(), 1.f);

    // A tap: the machine dances once, then idles again.
    ASSERT_TRUE(driver().tap(machine));
    testsupport::stepMs(driver(), 100);
    EXPECT_TRUE(testsupport::isPlaying(machine, "aniAct"));
    wait(1500);
    EXPECT_TRUE(testsupport::isPlaying(machine, "aniIdle"));
    EXPECT_FALSE(testsupport::isPlaying(machine, "aniAct"));
}

TEST_P(PhoneRoom, ThePhotoShowsTheRoomWithoutItsButtons) {
    enterRoom();
    engine::Node* back = room()->getBackButton();
    engine::Node* camera = room()->getTopLayer()->getChildByName("camera");
    ASSERT_NE(camera, nullptr);
    engine::Node* random = node("random");
    const Vec2 points[] = {testsupport::Driver::pointOf(back), testsupport::Driver::pointOf(camera),
                           testsupport::Driver::pointOf(random)};
    // The wall behind the back button and the camera, the floor behind the random button.
    const engine::Color4B behind[] = {{235, 215, 190, 255}, {235, 215, 190, 255}, {170, 120, 80, 255}};

    ASSERT_TRUE(driver().tap(camera));
    wait(1000);
    EXPECT_TRUE(isShown(room()->getSnapshotLayer()));
    engine::Image* photo = RZUtils::getLastScreenShotImage();
    ASSERT_NE(photo, nullptr);
    const int w = photo->getWidth(), h = photo->getHeight();
    const unsigned char* data = photo->getData();
    auto pixel = [&](Vec2 p) {
        const int x = static_cast<int>(p.x * w / 1363.f), y = h - 1 - static_cast<int>(p.y * h / 768.f);
        const unsigned char* px = data + (static_cast<size_t>(y) * w + x) * 4;
        return engine::Color4B(px[0], px[1], px[2], px[3]);
    };
    // (A window that cuts the design's bottom keeps the random button inside it, on the wall.)
    for (int i = 0; i < 3; ++i) {
        const engine::Color4B got = pixel(points[i]);
        const bool room = testsupport::near(got, behind[i], 3) || testsupport::near(got, behind[0], 3);
        EXPECT_TRUE(room) << "button " << i << " shows in the photo: " << testsupport::describe(got);
    }
    // Nor is the book in the picture: the wall shows at the right-hand edge.
    const engine::Color4B edge = pixel(Vec2(1300.f, 300.f));
    EXPECT_NEAR(edge.r, 235, 3);
    EXPECT_NEAR(edge.b, 190, 3);
    // The buttons and the book are back in the room itself.
    EXPECT_TRUE(back->isVisible());
    EXPECT_TRUE(camera->isVisible());
    EXPECT_TRUE(random->isVisible());
    EXPECT_EQ(at("bookLayer"), kBookHome());
}

TEST_P(PhoneRoom, MonkeyOnTheRoom) {
    enterRoom(30, 4);
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(7);
    options.actions = testsupport::monkeyTouches(300);
    options.backShare = 0.02f;
    // The back key leads to the map; the child is brought back into the room.
    options.afterEach = [this](int) {
        if (!Loading::s_isLoading && stage->screenNumber() == 0) {
            GameManager::getInstance()->setJumpType(7);
            Loading::gotoScene(14, nullptr);
        }
    };
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

}  // namespace

INSTANTIATE_AT_WINDOW_SHAPES(PhoneRoom);

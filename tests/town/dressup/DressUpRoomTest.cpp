#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DressUpFixture.h"
#include "core/ConfigDataTemplate.h"
#include "core/day/ProgressStore.h"
#include "engine/store/KeyValueStore.h"
#include "framework/utils/RZUtils.h"
#include "skeleton/Attachment.h"
#include "skeleton/Slot.h"
#include "tables/DressUpTemplate.h"

namespace {

using testsupport::isShown;
using testsupport::stepUntil;

const char* const kParts[] = {"cloth", "hat", "head", "item"};

// The dress-up rows item n of the part puts on the front-view hero (-1: the everyday clothes).
std::vector<DressUpTemplate> rowsOf(int part, int n) {
    std::vector<DressUpTemplate> rows;
    for (DressUpTemplate* row : ConfigDataTemplate<DressUpTemplate>::Lis(
             std::string("Vimsy:F:") + kParts[part] + ":" + std::to_string(n + 1)))
        rows.push_back(*row);
    return rows;
}

// Whether every slot the item's rows name shows a picture put on by the room.
::testing::AssertionResult wears(engine::Node* heroSkeleton, int part, int n) {
    auto* skeleton = dynamic_cast<RZSkeletonAnimation*>(heroSkeleton);
    if (!skeleton) return ::testing::AssertionFailure() << "no hero skeleton";
    const std::vector<DressUpTemplate> rows = rowsOf(part, n);
    if (rows.empty()) return ::testing::AssertionFailure() << "no rows for part " << part << " item " << n;
    for (const DressUpTemplate& row : rows) {
        spSlot* slot = skeleton->findSlot(row.slot);
        if (!slot || !slot->attachment || slot->attachment->name != "rzattachment")
            return ::testing::AssertionFailure() << "slot " << row.slot << " does not show " << row.image;
    }
    return ::testing::AssertionSuccess();
}

class DressUpRoom : public DressUpFixture, public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape window() const override { return GetParam(); }
};

TEST_P(DressUpRoom, PutsOnAndTakesOffAnItemOfEachPartByDragAndByTap) {
    enterRoom();
    struct Case {
        int part;
        int item;
        bool drag;
    };
    const Case cases[] = {{0, 2, true}, {1, 5, false}, {2, 8, true}, {3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(kParts[c.part]);
        ASSERT_TRUE(openPage(c.part));
        EXPECT_TRUE(isShown(page(c.part)));
        const testsupport::Pixels before = driver().capture(heroArea());

        engine::Node* chosen = item(c.part, c.item);
        ASSERT_NE(chosen, nullptr);
        if (c.drag)
            ASSERT_TRUE(testsupport::dragOnto(driver(), chosen, hero()));
        else
            ASSERT_TRUE(driver().tap(chosen));
        wait(2500);
        EXPECT_EQ(room()->getHero()->getClothSelectPartId(c.part), c.item);
        EXPECT_TRUE(wears(hero(), c.part, c.item));
        EXPECT_NE(driver().capture(heroArea()).rgba, before.rgba) << "the hero looks the same";
        // The worn item leaves its place to its placeholder and marker; every other item shows.
        engine::Node* marker =
            NodeLookup::findBelow(inPage(c.part, "targetLayer"), "target_0" + std::to_string(c.item + 1));
        EXPECT_TRUE(isShown(marker));
        for (int n = 0; n < P030::kItemCount; ++n) EXPECT_NE(item(c.part, n), nullptr) << "item " << n;

        // Another item of the part moves the marker.
        const int other = (c.item + 4) % P030::kItemCount;
        ASSERT_TRUE(driver().tap(item(c.part, other)));
        wait(600);
        EXPECT_EQ(room()->getHero()->getClothSelectPartId(c.part), other);
        EXPECT_FALSE(isShown(marker));

        // The placeholder of the worn item takes the part off: the clothes go back to the
        // everyday ones, the other parts become empty.
        ASSERT_TRUE(driver().tap(item(c.part, other)));
        wait(300);
        EXPECT_EQ(room()->getHero()->getClothSelectPartId(c.part), -1);
        if (c.part == 0) {
            EXPECT_TRUE(wears(hero(), 0, -1));
        } else {
            for (const DressUpTemplate& row : rowsOf(c.part, other)) {
                spSlot* slot = dynamic_cast<RZSkeletonAnimation*>(hero())->findSlot(row.slot);
                EXPECT_TRUE(!slot || !slot->attachment || slot->attachment->name != "rzattachment")
                    << row.slot;
            }
        }

        // The same label closes the page again.
        ASSERT_TRUE(driver().tap(inPage(c.part, "label")));
        ASSERT_TRUE(settle());
        EXPECT_EQ(room()->getOpenPage(), -1);
    }
}

TEST_P(DressUpRoom, AnItemDroppedAwayFromTheHeroChangesNothing) {
    enterRoom();
    ASSERT_TRUE(openPage(1));
    const int before = room()->getHero()->getClothSelectPartId(1);
    engine::Node* hat = item(1, 3);
    ASSERT_NE(hat, nullptr);
    const engine::Vec2 home = testsupport::Driver::pointOf(hat);
    // Down on the page, to the bottom of the sheet, away from the hero.
    ASSERT_TRUE(driver().drag(hat, engine::Vec2(0.f, -120.f), 10));
    wait(1000);
    EXPECT_EQ(room()->getHero()->getClothSelectPartId(1), before);
    engine::Node* back = item(1, 3);
    ASSERT_NE(back, nullptr) << "no hat came back to its place";
    EXPECT_EQ(testsupport::Driver::pointOf(back), home);
    EXPECT_EQ(testsupport::opacityOf(back), 255);
}

TEST_P(DressUpRoom, ClosedPagesAndOtherLabelsTakeNoTouches) {
    enterRoom();
    // The first column of a closed page shows at the right edge under the page's paper, and its
    // items stay asleep: a finger there reaches the paper.
    ASSERT_TRUE(driver().tap(testsupport::Driver::pointOf(item(3, 0))));
    wait(500);
    EXPECT_EQ(room()->getHero()->getClothSelectPartId(3), -1);
    ASSERT_TRUE(openPage(0));
    // While a page is open the other pages' labels do nothing (those the window still shows; the
    // open page pushes the others towards the right edge).
    for (int part = 1; part <= 3; ++part) {
        engine::Node* label = inPage(part, "label");
        if (!driver().inWindow(testsupport::Driver::pointOf(label))) continue;
        ASSERT_TRUE(driver().tap(label));
        wait(500);
        EXPECT_EQ(room()->getOpenPage(), 0) << "the label of page " << part;
    }
    // A tap on the background closes the page.
    ASSERT_TRUE(driver().tap(engine::Vec2(300.f, 650.f)));
    ASSERT_TRUE(settle());
    EXPECT_EQ(room()->getOpenPage(), -1);
    EXPECT_EQ(testsupport::Driver::pointOf(page(0)), testsupport::Driver::pointOf(page(1)));
}

TEST_P(DressUpRoom, TheOutfitIsStoredByTheBackButtonAndWornOnTheMap) {
    enterRoom();
    ASSERT_TRUE(openPage(0));
    ASSERT_TRUE(driver().tap(item(0, 4)));
    wait(600);
    ASSERT_TRUE(driver().tap(inPage(0, "label")));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(openPage(1));
    ASSERT_TRUE(driver().tap(item(1, 7)));
    wait(600);
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getStringForKey("Vimsy_cloth_select_part", "-"), "-")
        << "stored before leaving";

    ASSERT_TRUE(
        driver().tap(testsupport::Driver::pointOf(static_cast<engine::Node*>(room()->getBackButton()))));
    // A second press of the device back key while leaving starts nothing more.
    ASSERT_TRUE(driver().pressKey(testsupport::Driver::KeyCode::KEY_BACK));
    ASSERT_TRUE(stage->waitForScreen(0));
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 3);
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getStringForKey("Vimsy_cloth_select_part", "-"),
              "4,7,-1,-1");

    // The map's walking hero wears it.
    auto* map = dynamic_cast<P000*>(stage->screen());
    ASSERT_NE(map, nullptr);
    Model* walker = map->getHero();
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->getClothSelectPartId(0), 4);
    EXPECT_EQ(walker->getClothSelectPartId(1), 7);
    EXPECT_EQ(walker->getClothSelectPartId(2), -1);

    // Back in the room the worn items stand as placeholders with their markers.
    GameManager::getInstance()->setJumpType(7);
    Loading::gotoScene(14, nullptr);
    ASSERT_TRUE(stage->waitForScreen(14));
    EXPECT_TRUE(wears(hero(), 0, 4));
    EXPECT_TRUE(wears(hero(), 1, 7));
    EXPECT_TRUE(isShown(NodeLookup::findBelow(inPage(1, "targetLayer"), "target_08")));
    EXPECT_FALSE(isShown(NodeLookup::findBelow(inPage(1, "targetLayer"), "target_01")));
}

TEST_P(DressUpRoom, ChangesAreLostWhenTheRoomIsLeftAnotherWay) {
    enterRoom();
    ASSERT_TRUE(openPage(2));
    ASSERT_TRUE(driver().tap(item(2, 1)));
    wait(600);
    GameManager::getInstance()->setJumpType(3);
    Loading::gotoScene(0, nullptr);
    ASSERT_TRUE(stage->waitForScreen(0));
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getStringForKey("Vimsy_cloth_select_part", "-"), "-");
}

TEST_P(DressUpRoom, TheRandomButtonDressesEveryPartFromTheTable) {
    enterRoom();
    engine::Node* button = node("random");
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(driver().tap(button));
        wait(700);
        for (int part = 0; part < P030::kPartCount; ++part) {
            const int chosen = room()->getHero()->getClothSelectPartId(part);
            ASSERT_GE(chosen, 0);
            ASSERT_LT(chosen, P030::kItemCount);
            EXPECT_TRUE(wears(hero(), part, chosen)) << kParts[part];
        }
    }
    // The voice, the cloth sound and the sparkle come once a press; a second press within 500 ms
    // does nothing.
    ASSERT_TRUE(driver().tap(button));
    testsupport::stepMs(driver(), 50);
    const std::vector<int> first = room()->getHero()->getSelectedItems();
    ASSERT_TRUE(driver().tap(button));
    testsupport::stepMs(driver(), 50);
    EXPECT_EQ(room()->getHero()->getSelectedItems(), first);
}

}  // namespace

INSTANTIATE_AT_WINDOW_SHAPES(DressUpRoom);

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KitchenFixture.h"
#include "core/scenes/Loading.h"
#include "support/town/TownRoad.h"

namespace {

// Every thing a player must touch, or drop something on, lies wholly inside the window at a 16:9,
// a 4:3 and a 19.5:9 window: a food or a valve half off the screen cannot be finished by a finger.
class KitchenWindow : public KitchenFixture, public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape shape() const override { return GetParam(); }
    // The node's drawn rectangle (a skeleton's: its slot's) lies inside the window, with a finger's
    // margin of a few points.
    ::testing::AssertionResult whollyInside(const engine::Node* node, const engine::Rect& rect) const {
        const engine::Rect w = window();
        const float margin = 2.f;
        if (rect.getMinX() >= w.getMinX() - margin && rect.getMaxX() <= w.getMaxX() + margin &&
            rect.getMinY() >= w.getMinY() - margin && rect.getMaxY() <= w.getMaxY() + margin)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << testsupport::describe(node) << " reaches out of the window (" << w.getMinX() << ".."
               << w.getMaxX() << ", " << w.getMinY() << ".." << w.getMaxY() << ")";
    }
    ::testing::AssertionResult whollyInside(const engine::Node* node) const {
        if (!node) return ::testing::AssertionFailure() << "no node";
        return whollyInside(node, testsupport::worldRect(node));
    }
};

TEST_P(KitchenWindow, EveryTargetLiesInsideTheWindow) {
    testsupport::RandomStandIn random(10);
    // Straight from the home page: this looks at where the kitchen lays things out, not at the road.
    testsupport::TownRoad::makeDue(10);
    ASSERT_TRUE(road->launchToHome());
    Loading::gotoScene(10, nullptr);
    ASSERT_TRUE(stage->waitForScreen(10));
    ASSERT_NE(game(), nullptr);

    // The kitchen: the two broken things, their bubbles' marks and the props.
    const std::pair<const char*, const char*> parts[] = {{"sink", "basin"},    {"fridge", "body"},
                                                         {"bubble01", "mark"}, {"bubble02", "mark"},
                                                         {"cook", "pot"},      {"ventilator", "blades"}};
    for (const auto& [name, slot] : parts) {
        engine::Vec2 centre;
        ASSERT_TRUE(testsupport::slotWorldCentre(kitchen(name), slot, centre)) << name;
        EXPECT_TRUE(inWindow(centre)) << name;
    }
    EXPECT_TRUE(whollyInside(kitchen("bottle")));

    // The pipes close-up: every piece and the valve.
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 5; ++column) {
            ConduitPath* cell = game()->cellAt(row, column);
            ASSERT_NE(cell, nullptr);
            EXPECT_TRUE(whollyInside(cell->getConduit())) << row << ", " << column;
        }
    EXPECT_TRUE(whollyInside(pipes("valve")));

    // The ice box: the ice, the nine foods on the floor, the basket they go into, the three tools.
    EXPECT_TRUE(whollyInside(icebox("ice_01")));
    ASSERT_EQ(game()->getFloorFoods().size(), 9u);
    for (engine::Node* food : game()->getFloorFoods()) EXPECT_TRUE(whollyInside(food));
    // The basket waits out of sight until the ice is off; it comes in to its place in the layout.
    auto* basket = dynamic_cast<RZBase*>(icebox("basket"));
    ASSERT_NE(basket, nullptr);
    engine::Node* basketNode = icebox("basket");
    const engine::Vec2 comeIn = basketNode->getParent()->convertToWorldSpace(basket->getSavedPosition()) -
                                basketNode->getParent()->convertToWorldSpace(basketNode->getPosition());
    engine::Rect catchArea = testsupport::worldRect(icebox("basket_con"));
    catchArea.origin += comeIn;
    EXPECT_TRUE(whollyInside(icebox("basket_con"), catchArea));
    for (const char* name : {"frost_door", "frost_up", "frost_down"}) EXPECT_TRUE(whollyInside(icebox(name)));
}

INSTANTIATE_AT_WINDOW_SHAPES(KitchenWindow);

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitchenFixture.h"
#include "engine/director/Director.h"
#include "host/HeadlessHost.h"

namespace {

// The shelf of the ice box as a mouse or a quick finger fills it: many moves in one frame, a
// drop between two places, a food taken off the shelf again. Every later drop on a free place
// must still be taken.
class KitchenShelf : public KitchenFixture {
protected:
    void SetUp() override {
        KitchenFixture::SetUp();
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(openKitchen());
        ASSERT_NO_FATAL_FAILURE(openCloseUp("bubble01", P010::kIcebox));
        ASSERT_NO_FATAL_FAILURE(hammerIce());
        ASSERT_NO_FATAL_FAILURE(gatherFoods());
        ASSERT_NO_FATAL_FAILURE(dryFrost());
        ASSERT_NO_FATAL_FAILURE(wipeDrops());
        ASSERT_TRUE(waitForStep(5, 8000));
    }
    engine::Node* offered() {
        EXPECT_TRUE(
            until([this] { return game()->getOfferedFood() && enabled(game()->getOfferedFood()); }, 8000));
        return game()->getOfferedFood();
    }
    engine::Node* place(int n) const { return game()->getShelfPlaces()[static_cast<size_t>(n)]; }
    engine::Node* freePlace() const {
        for (engine::Node* p : game()->getShelfPlaces())
            if (p->getTag() == 0) return p;
        return nullptr;
    }
    // A drag of `moves` moves packed into `frames` frames, the finger lifted the frame after.
    void fling(engine::Vec2 from, engine::Vec2 to, int moves, int frames) {
        ASSERT_TRUE(inWindow(from));
        ASSERT_TRUE(inWindow(to));
        ASSERT_TRUE(driver().drag(from, to, moves, frames));
    }
    // Waits until the food has settled (on a place or back in the basket).
    void settle() { testsupport::stepMs(driver(), 700); }
    // From now on every frame takes `seconds` (a busy device); 1/60 s again at the end.
    void frameTime(float seconds) {
        engine::HeadlessHost* host = driver().host();
        engine::Director* director = engine::Director::getInstance();
        const int64_t extra = static_cast<int64_t>(seconds * 1e6f) - 1000000 / 60;
        host->setFrameFunction([host, director, seconds, extra] {
            if (extra > 0) host->virtualClock().advanceMicros(extra);
            director->mainLoop(seconds);
        });
    }
    void TearDown() override {
        if (driver().ready()) frameTime(1.f / 60.f);
        KitchenFixture::TearDown();
    }
    void fillByAllKindsOfDrags();
};

void KitchenShelf::fillByAllKindsOfDrags() {
    struct Drop {
        const char* how;
        int moves, frames;
        bool between;
    };
    // A mouse sends many moves a frame; a slow frame delivers the whole drag, and the lift, at once.
    const Drop drops[] = {
        {"forty moves in two frames, between two places", 40, 2, true},
        {"forty moves in two frames onto a place", 40, 2, false},
        {"the whole drag in one frame onto a place", 12, 1, false},
        {"a slow glide between two places", 30, 30, true},
        {"a slow glide onto a place", 30, 30, false},
        {"eight moves in one frame onto a place", 8, 1, false},
    };
    int count = 0;
    for (const Drop& drop : drops) {
        engine::Node* food = offered();
        ASSERT_NE(food, nullptr) << drop.how;
        engine::Node* target = freePlace();
        ASSERT_NE(target, nullptr) << drop.how;
        const engine::Vec2 between =
            (testsupport::Driver::pointOf(place(4)) + testsupport::Driver::pointOf(place(5))) * 0.5f;
        fling(testsupport::Driver::pointOf(food),
              drop.between ? between : testsupport::Driver::pointOf(target), drop.moves, drop.frames);
        settle();
        ++count;
        EXPECT_EQ(game()->getShelfCount(), count) << drop.how;
        if (game()->getShelfCount() != count) return;
    }

    // A food taken off the shelf in one frame and put on a free place again is not counted twice,
    // and the next food from the basket is still taken.
    engine::Node* shelved = nullptr;
    for (engine::Node* p : game()->getShelfPlaces())
        if (p->getTag() == 1)
            for (engine::Node* child : p->getParent()->getChildren())
                if (child != p && child->getTag() == 1 && child->getUserData() == p && enabled(child))
                    shelved = child;
    ASSERT_NE(shelved, nullptr);
    fling(testsupport::Driver::pointOf(shelved), testsupport::Driver::pointOf(freePlace()), 20, 1);
    settle();
    EXPECT_EQ(game()->getShelfCount(), count);
    engine::Node* food = offered();
    ASSERT_NE(food, nullptr);
    fling(testsupport::Driver::pointOf(food), testsupport::Driver::pointOf(freePlace()), 40, 2);
    settle();
    EXPECT_EQ(game()->getShelfCount(), count + 1);
}

TEST_F(KitchenShelf, EveryDropOnAFreePlaceIsTakenHoweverTheFingerMoved) {
    fillByAllKindsOfDrags();
}

TEST_F(KitchenShelf, EveryDropOnAFreePlaceIsTakenOnSlowFrames) {
    frameTime(0.18f);
    fillByAllKindsOfDrags();
}

}  // namespace

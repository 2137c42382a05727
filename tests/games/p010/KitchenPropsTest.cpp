#include <gtest/gtest.h>

#include <string>

#include "KitchenFixture.h"
#include "core/sound/Common.h"

namespace {

// The things in the kitchen a child plays with while the two repairs wait, and the guards of the
// two close-ups.
TEST_F(KitchenFixture, PropsPlayAndTheCloseUpsOpenOneAtATime) {
    testsupport::RandomStandIn random(12);
    ASSERT_NO_FATAL_FAILURE(openKitchen());
    engine::Node* bubble = kitchen("bubble02");
    ASSERT_TRUE(until([bubble] { return enabled(bubble) && bubble->isVisible(); }, 12000));

    // The bottle goes through its five pictures and round again; a tap while it pops in is lost.
    auto* bottle = dynamic_cast<RZSprite*>(kitchen("bottle"));
    ASSERT_NE(bottle, nullptr);
    const int expected[] = {2, 3, 4, 5, 1, 2};
    for (int n : expected) {
        ASSERT_TRUE(until([bottle] { return enabled(bottle) && bottle->isVisible(); }, 2000));
        ASSERT_TRUE(driver().tap(bottle));
        driver().step(2);
        ASSERT_TRUE(driver().tap(testsupport::Driver::pointOf(bottle)));
        char file[64];
        std::snprintf(file, sizeof file, "game/p010_kitchen/bottle_%02d.png", n);
        EXPECT_EQ(bottle->getSpriteFileName(), file);
        EXPECT_EQ(bottle->getTag(), n);
    }

    // The fan runs with its sound; opening a close-up silences it.
    engine::Node* fan = kitchen("ventilator");
    ASSERT_NO_FATAL_FAILURE(tapSkeleton(fan, "blades"));
    EXPECT_TRUE(testsupport::isPlaying(fan, "aniAct"));
    EXPECT_TRUE(Common::sound.isPlaying("P010:009"));

    // While the sink's close-up fades in, the ice box and its bubble take no tap.
    ASSERT_NO_FATAL_FAILURE(tapSkeleton(bubble, "mark"));
    EXPECT_EQ(game()->getSubScene(), P010::kPipes);
    ASSERT_NO_FATAL_FAILURE(tapSkeleton(kitchen("bubble01"), "mark"));
    ASSERT_NO_FATAL_FAILURE(tapSkeleton(kitchen("fridge"), "body"));
    EXPECT_EQ(game()->getSubScene(), P010::kPipes);
    ASSERT_TRUE(until([this] { return game()->getConduitHost()->isShown(); }, 4000));
    EXPECT_FALSE(Common::sound.isPlaying("P010:009"));
    EXPECT_TRUE(testsupport::isPlaying(fan, "aniAct")) << "the fan still turns behind the close-up";
    EXPECT_FALSE(game()->getIceboxHost()->isShowing());
}

}  // namespace

#include <gtest/gtest.h>

#include "LivingRoomFixture.h"
#include "engine/director/GLView.h"

namespace {

class LivingRoomPlaythrough : public LivingRoomFixture, public ::testing::WithParamInterface<engine::Size> {
protected:
    void SetUp() override {
        LivingRoomFixture::SetUp();
        if (IsSkipped()) return;
        view = engine::Director::getInstance()->getOpenGLView();
        savedFrame = view->getFrameSize();
        view->setFrameSize(GetParam().width, GetParam().height);
    }
    void TearDown() override {
        if (view) view->setFrameSize(savedFrame.width, savedFrame.height);
        LivingRoomFixture::TearDown();
    }
    engine::GLView* view = nullptr;
    engine::Size savedFrame;
};

TEST_P(LivingRoomPlaythrough, FloorFirstThenBowlToTheFinishAndBack) {
    testsupport::RandomStandIn random(9);
    openLivingRoom();
    P009* g = game();

    ASSERT_NO_FATAL_FAILURE(tapFloorTask());
    EXPECT_TRUE(g->getFloor()->isVisible());
    ASSERT_NO_FATAL_FAILURE(drill());
    EXPECT_EQ(g->getCracksLeft(), 0u);
    ASSERT_NO_FATAL_FAILURE(cement());
    EXPECT_TRUE(floor("hole_cement")->isVisible());
    ASSERT_NO_FATAL_FAILURE(lay());
    ASSERT_NO_FATAL_FAILURE(mop());
    ASSERT_NO_FATAL_FAILURE(highFive());
    ASSERT_TRUE(waitForStep(P009::kFloorMended, 10000));
    EXPECT_TRUE(room("good")->isVisible());
    EXPECT_FALSE(room("broken")->isVisible());
    EXPECT_TRUE(g->getRoom()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Windows, LivingRoomPlaythrough,
                         ::testing::Values(engine::Size(1363.f, 768.f), engine::Size(1024.f, 768.f)),
                         [](const ::testing::TestParamInfo<engine::Size>& info) {
                             return info.param.width == 1363.f ? std::string("Design")
                                                               : std::string("FourByThree");
                         });

}  // namespace

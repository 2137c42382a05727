#include <gtest/gtest.h>

#include "LivingRoomFixture.h"
#include "core/finish/Finish.h"
#include "engine/director/GLView.h"

namespace {

using testsupport::stepUntil;

Finish* finishIn(engine::Node* dialog) {
    if (!dialog) return nullptr;
    for (engine::Node* child : dialog->getChildren())
        if (auto* finish = dynamic_cast<Finish*>(child)) return finish;
    return nullptr;
}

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
    EXPECT_FALSE(g->isGameFinished()) << "the bowl is still broken";

    // The bowl: glass, glue, brush, water, decorations, fish and food.
    ASSERT_NO_FATAL_FAILURE(tapBowlTask());
    ASSERT_NO_FATAL_FAILURE(frontPieces());
    ASSERT_NO_FATAL_FAILURE(glue());
    EXPECT_TRUE(in(bowl("fishbowl_front"), "front_00")->isVisible());
    ASSERT_NO_FATAL_FAILURE(brush());
    ASSERT_NO_FATAL_FAILURE(fill());
    ASSERT_NO_FATAL_FAILURE(decorate());
    EXPECT_EQ(g->getGoodsInBowl(), 3);
    ASSERT_NO_FATAL_FAILURE(addFish());
    ASSERT_NO_FATAL_FAILURE(feed());
    const auto before = stage->storeContents();
    ASSERT_NO_FATAL_FAILURE(highFive());

    // Back in the room the small bowl shows, the mother comes in and the game ends.
    ASSERT_TRUE(stepUntil(
        driver(), [g] { return g->isGameFinished(); }, 15000, [this] { return stepText(); }));
    EXPECT_EQ(g->getStep(), P009::kEnding);
    EXPECT_NE(g->getSmallBowl(), nullptr);
    EXPECT_FALSE(room("broken_02")->isVisible());
    Finish* finish = finishIn(g->getChildByName("finishDialog"));
    ASSERT_NE(finish, nullptr);
    std::vector<int> stickers(30, 0);
    stickers[static_cast<size_t>(finish->getSticker())] = 1;
    std::string list;
    for (int v : stickers) list += (list.empty() ? "" : ",") + std::to_string(v);
    EXPECT_EQ(stage->storeChanges(before), "paster_list: - -> " + list +
                                               "\n"
                                               "smiley_count: - -> 1\n"
                                               "smiley_count_curr: - -> 1\n");
    GameManager* manager = GameManager::getInstance();
    bool event = false;
    for (EEvent* e : manager->getEventList())
        if (e->getGameId() == 9) {
            event = true;
            EXPECT_TRUE(e->isComplete());
        }
    EXPECT_TRUE(event);
    bool building = false;
    for (Building* b : manager->getBuildingList())
        if (b->getGameId() == 9) {
            building = true;
            EXPECT_TRUE(b->isRepaired());
        }
    EXPECT_TRUE(building);
    ASSERT_TRUE(road->collectAndReturn());
    EXPECT_EQ(manager->getJumpType(), 5);
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 9), 0) << "the living room is mended";
}

TEST_P(LivingRoomPlaythrough, TheBackButtonMidGameLeavesWithNothing) {
    testsupport::RandomStandIn random(29);
    openLivingRoom();
    ASSERT_NO_FATAL_FAILURE(tapFloorTask());
    const auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(game()->getBackButton()));
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 4);
    ASSERT_TRUE(stage->waitForScreen(0));
    EXPECT_EQ(stage->storeChanges(before), "back_game_id: - -> 9\n");
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 9), 1) << "the living room is still broken";
}

INSTANTIATE_TEST_SUITE_P(Windows, LivingRoomPlaythrough,
                         ::testing::Values(engine::Size(1363.f, 768.f), engine::Size(1024.f, 768.f)),
                         [](const ::testing::TestParamInfo<engine::Size>& info) {
                             return info.param.width == 1363.f ? std::string("Design")
                                                               : std::string("FourByThree");
                         });

}  // namespace

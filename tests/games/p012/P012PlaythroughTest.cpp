#include "LoftClockFixture.h"
#include "core/characters/Model.h"

namespace {

using testsupport::stepUntil;

using testsupport::finishIn;

std::string golden(const char* name) {
    return std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png";
}

class LoftClockPlaythrough : public LoftClockFixture,
                             public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape shape() const override { return GetParam(); }
};

TEST_P(LoftClockPlaythrough, FromTheMapToTheFinishAndBack) {
    // Goldens at the design size only: a cropped window shows another picture. The loft's
    // pictures leave out the sundries, whose idle began while the screen was loading, and wait for
    // the particles (their draws depend on the load too) to have gone; the mended object is the
    // clock case of the close-up.
    const bool design = atDesignShape();
    const engine::Rect room(300.f, 0.f, 763.f, 768.f);
    const engine::Rect whole(0.f, 0.f, 1363.f, 768.f);
    auto look = [this, design](const char* name, const engine::Rect& region) {
        if (design) {
            EXPECT_TRUE(driver().matchesGolden(region, golden(name))) << name;
        }
    };
    ASSERT_NO_FATAL_FAILURE(openLoftClock(12));
    P012* g = game();
    GameManager* manager = GameManager::getInstance();

    // The parts leaning about the loft fly into the bubble, whose outlines light up.
    ASSERT_TRUE(untilState(P012::kGatherPieces, 3000));
    testsupport::stepMs(driver(), 800);
    look("loft", room);
    ASSERT_NO_FATAL_FAILURE(tapLeaningPieces());
    testsupport::stepMs(driver(), 600);
    for (int tag = 1; tag <= 6; ++tag) {
        engine::Node* outline = loft()->getSubNode("bubble")->getChildByTag(tag);
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->getColor(), engine::Color3B(255, 255, 255)) << "outline " << tag;
    }

    // The close-up: the parts come out onto the tray one by one and are fitted into the case.
    ASSERT_TRUE(untilState(P012::kLayOutPieces, 5000));
    EXPECT_TRUE(testsupport::isShown(g->getCloseUpHost()));
    ASSERT_TRUE(untilState(P012::kFitPieces, 4000));
    testsupport::stepMs(driver(), 600);
    look("close_up", whole);
    ASSERT_NO_FATAL_FAILURE(fitPieces());
    EXPECT_EQ(g->getPiecesTogether(), 6);
    EXPECT_TRUE(testsupport::isShown(closeUp()->getSubNode("piece00"))) << "the whole case shows";

    // Five loose numbers go back into their holes; then the loft again.
    // The mended case, its sparkles gone, before the numbers fly out over it.
    ASSERT_TRUE(untilState(P012::kPlaceNumbers, 4000));
    look("mended_case", engine::Rect(470.f, 300.f, 423.f, 260.f));
    testsupport::stepMs(driver(), 2000);
    look("numbers", whole);
    ASSERT_NO_FATAL_FAILURE(placeNumbers());
    ASSERT_TRUE(untilState(P012::kChooseDial, 5000));
    EXPECT_TRUE(testsupport::isShown(loft()));
    testsupport::stepMs(driver(), 300);
    look("dial", room);

    // A dial dropped off the clock glides back to the ring, and cannot be taken again on its way.
    RZSprite* first = loft()->getSubSprite("style_01");
    ASSERT_TRUE(driver().drag(testsupport::Driver::pointOf(first), engine::Vec2(681.5f, 80.f), 10));
    ASSERT_NE(first->getUserObject(), nullptr) << "the copy is gliding back";
    EXPECT_EQ(draggedCopies(), 1);
    ASSERT_TRUE(driver().tap(testsupport::Driver::pointOf(first)));
    EXPECT_EQ(draggedCopies(), 1) << "no second copy mid-glide";
    testsupport::stepMs(driver(), 1200);
    EXPECT_EQ(first->getUserObject(), nullptr);
    EXPECT_TRUE(testsupport::isShown(first));
    EXPECT_EQ(draggedCopies(), 0);
    EXPECT_EQ(g->getState(), P012::kChooseDial);

    // A dial onto the clock: the ring goes and the hands come.
    ASSERT_NO_FATAL_FAILURE(chooseDial(2));
    ASSERT_TRUE(untilState(P012::kTurnTime, 6000));
    engine::Node* centre = loft()->getSubNode("center");
    ASSERT_EQ(centre->getChildrenCount(), 1u) << testsupport::describeTree(centre);
    EXPECT_TRUE(testsupport::isShown(loft()->getSubNode("minute")));

    // Turning forwards is undone when the finger lifts, and mends nothing.
    turn(-20.f, 6);
    EXPECT_GT(g->getHands().minutes(), ClockHands::kStartMinutes);
    testsupport::stepMs(driver(), 1000);
    EXPECT_NEAR(g->getHands().minutes(), ClockHands::kStartMinutes, 1e-3f);
    EXPECT_NEAR(loft()->getSubNode("minute")->getRotation(), ClockHands::kStartMinutes, 1.f);
    EXPECT_EQ(g->getSundryIndex(), 0);
    look("hands", room);

    // Time runs back: eleven sundries mend in order, the first at eight o'clock, each later one two
    // hours further back.
    std::vector<float> mendAt;
    std::vector<int> indexes = turn(15.f, 2000, &mendAt);
    EXPECT_NE(g->getState(), P012::kTurnTime);
    ASSERT_EQ(mendAt.size(), 11u);
    for (size_t k = 0; k < mendAt.size(); ++k)
        EXPECT_NEAR(mendAt[k], 2520.f - 720.f * static_cast<float>(k), 20.f) << "mending " << k + 1;
    EXPECT_TRUE(std::is_sorted(indexes.begin(), indexes.end()));
    for (int i = 1; i <= 11; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "sundry_%02d", i);
        auto* a = dynamic_cast<RZSkeletonAnimation*>(loft()->getSubNode(name)->getChildByName("A"));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getPlayingAnimationName(0), "aniIdlerepair") << name;
    }

    // The high five, then the finish screen.
    ASSERT_TRUE(untilState(P012::kHighFive, 4000));
    ASSERT_NE(g->getFiveHero(), nullptr);
    RZSkeletonAnimation* hero = g->getFiveHero()->getSkeleton();
    ASSERT_TRUE(stepUntil(
        driver(), [hero] { return testsupport::isPlaying(hero, "aniFiveidle"); }, 5000));
    auto before = stage->storeContents();
    ASSERT_TRUE(testsupport::highFive(driver(), hero));
    ASSERT_TRUE(stepUntil(
        driver(), [g] { return g->isGameFinished(); }, 8000));
    engine::Node* dialog = g->getChildByName("finishDialog");
    ASSERT_NE(dialog, nullptr);
    Finish* finish = finishIn(dialog);
    ASSERT_NE(finish, nullptr);
    const int s = finish->getSticker();
    std::vector<int> stickers(30, 0);
    ASSERT_GE(s, 0);
    ASSERT_LT(s, 30);
    stickers[static_cast<size_t>(s)] = 1;
    std::string list;
    std::string none;  // the map has written the empty book of a player without stickers
    for (int v : stickers) {
        list += (list.empty() ? "" : ",") + std::to_string(v);
        none += none.empty() ? "0" : ",0";
    }
    EXPECT_EQ(stage->storeChanges(before), "paster_list: " + none + " -> " + list +
                                               "\n"
                                               "smiley_count: - -> 1\n"
                                               "smiley_count_curr: - -> 1\n");
    EXPECT_EQ(manager->getGameByGameNunber(12), nullptr) << "the loft clock leaves today's list";
    for (EEvent* event : manager->getEventList()) {
        if (event->getGameId() == 12) {
            EXPECT_TRUE(event->isComplete());
        }
    }
    bool repaired = false;
    for (Building* building : manager->getBuildingList())
        if (building->getGameId() == 12) repaired = building->isRepaired();
    EXPECT_TRUE(repaired) << "the loft is repaired";

    // The finish screen's bag, then back to the map with jump type 5.
    ASSERT_TRUE(road->collectAndReturn());
    EXPECT_EQ(manager->getJumpType(), 5);
    EXPECT_FALSE(offersLoftClock());
}

TEST_P(LoftClockPlaythrough, TheBackButtonMidGameGivesNothing) {
    ASSERT_NO_FATAL_FAILURE(openLoftClock(7));
    ASSERT_TRUE(untilState(P012::kGatherPieces, 3000));
    ASSERT_NO_FATAL_FAILURE(tapLeaningPieces());
    ASSERT_TRUE(untilState(P012::kFitPieces, 8000));
    auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(game()->getBackButton()));
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 4);
    ASSERT_TRUE(stage->waitForScreen(0));
    EXPECT_EQ(stage->storeChanges(before), "back_game_id: - -> 12\n");
    EXPECT_NE(GameManager::getInstance()->getGameByGameNunber(12), nullptr) << "the game stays today's";
    EXPECT_TRUE(offersLoftClock());
}

INSTANTIATE_AT_WINDOW_SHAPES(LoftClockPlaythrough);

}  // namespace

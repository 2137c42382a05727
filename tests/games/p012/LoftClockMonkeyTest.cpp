#include "LoftClockFixture.h"
#include "support/Monkey.h"

namespace {

// Random touches on each stage of the loft clock, the back key and button left out so that the
// game stays:
// no crash and no error line; after each run the stage is finished by hand and the next one gets
// its turn.
class LoftClockMonkey : public LoftClockFixture,
                        public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape shape() const override { return GetParam(); }
    ::testing::AssertionResult loose(uint32_t seed) {
        testsupport::MonkeyOptions options;
        options.seed = testsupport::monkeySeed(seed);
        options.actions = testsupport::monkeyTouches(60);
        options.backShare = 0.f;
        // Clear of the back button in the window's top left corner, which would leave the game.
        const engine::Rect w = driver().visibleWindow();
        options.area = engine::Rect(w.getMinX() + 120.f, w.getMinY(), w.size.width - 120.f, w.size.height);
        return testsupport::runMonkey(driver(), options);
    }
};

TEST_P(LoftClockMonkey, EachStageTakesRandomTouches) {
    ASSERT_NO_FATAL_FAILURE(openLoftClock(3));
    P012* g = game();
    ASSERT_TRUE(untilState(P012::kGatherPieces, 3000));
    EXPECT_TRUE(loose(1));
    // Whatever the touches left: the parts still leaning are tapped.
    for (engine::Node* layer : loft()->getSubNode("piece_lean")->getChildren())
        if (engine::Node* sprite = layer->getChildByName("piece")) driver().tap(sprite);

    ASSERT_TRUE(untilState(P012::kFitPieces, 8000));
    EXPECT_TRUE(loose(2));
    testsupport::stepMs(driver(), 1000);
    engine::Node* shadow = closeUp()->getSubNode("shadow");
    std::vector<engine::Node*> pieces(closeUp()->getSubNode("piece")->getChildren().begin(),
                                      closeUp()->getSubNode("piece")->getChildren().end());
    for (engine::Node* piece : pieces) {
        if (piece->getParent() == shadow) continue;
        char name[16];
        std::snprintf(name, sizeof name, "slot_%02d", piece->getTag());
        EXPECT_TRUE(testsupport::dragOnto(driver(), piece, closeUp()->getSubNode(name)));
        testsupport::stepMs(driver(), 400);
    }

    ASSERT_TRUE(untilState(P012::kPlaceNumbers, 5000));
    testsupport::stepMs(driver(), 2000);
    EXPECT_TRUE(loose(3));
    testsupport::stepMs(driver(), 1000);
    for (RZSprite* number : g->getNumbers()) {
        if (number->getParent() == number->getUserData()) continue;
        EXPECT_TRUE(testsupport::dragOnto(driver(), number,
                                          closeUp()->getSubNode("mark_" + std::to_string(number->getTag()))));
        testsupport::stepMs(driver(), 400);
    }

    ASSERT_TRUE(testsupport::stepUntil(
        driver(), [g] { return g->getState() == P012::kChooseDial || g->getState() >= P012::kHandsAppear; },
        6000));
    EXPECT_TRUE(loose(4));
    testsupport::stepMs(driver(), 1500);
    if (g->getState() == P012::kChooseDial) chooseDial(1);

    ASSERT_TRUE(untilState(P012::kTurnTime, 8000));
    EXPECT_TRUE(loose(5));
}

INSTANTIATE_AT_WINDOW_SHAPES(LoftClockMonkey);

}  // namespace

/*
 * Plays the backboard repair from the map to the finish, with one helper for each stage.
 * playWholeGame calls the helpers in the order of the game's steps, and each leaves the game where
 * the next one can start, so they can't be reordered or run alone. A failed ASSERT returns from
 * its own helper only, so callers look at HasFatalFailure before they go on. The two tests take a
 * snapshot of the player's store and compare it later: a full run gives a reward, while leaving by
 * the back button gives none.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "P001Fixture.h"
#include "core/characters/Model.h"
#include "core/day/Game.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/finish/Finish.h"
#include "core/hand/VimsyHand.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/label/Label.h"
#include "engine/node/Node.h"
#include "engine/sprites/RenderTexture.h"
#include "framework/layers/RZLayer.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"

namespace {

using testsupport::Driver;
using testsupport::findIn;
using testsupport::isShown;
using testsupport::stepUntil;

using testsupport::finishIn;

// The helpers use game() without a null check in most places, so openFromMap must have succeeded
// before the first of them runs.
class P001Playthrough : public P001Fixture {
protected:
    // The look of a stage's start, at the design resolution only (goldens/<name>.png).
    bool goldens = false;
    // Does nothing unless goldens is set. A mismatch is not fatal, so the play goes on and the
    // later stages are still compared.
    void snap(const char* name) {
        if (!goldens) return;
        EXPECT_TRUE(driver().matchesGolden(std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png", 2))
            << name;
    }

    void tapCrack() {
        ASSERT_TRUE(waitForStep(P001::kWait));
        engine::Node* crack = closeUpNode("board_crack");
        ASSERT_NE(crack, nullptr);
        // Reaching kWait is not taken as proof that the crack answers a finger, so the tap also
        // waits until it is enabled.
        ASSERT_TRUE(stepUntil(
            driver(), [crack] { return RZBase::convertToRZBase(crack)->isEnabled(); }, 4000));
        snap("crack");
        // The brushes wait out of sight until the painting; the idle tools lie whole in the window.
        EXPECT_FALSE(testsupport::worldRect(closeUpNode("brushLayer")).intersectsRect(visible()))
            << testsupport::describe(closeUpNode("brushLayer"));
        // A braced list needs one element type throughout, hence the cast of the wrench to Node.
        for (engine::Node* tool : {closeUpNode("planer"), closeUpNode("polisherLayer"),
                                   static_cast<engine::Node*>(game()->getWrench()), game()->getHammer()})
            EXPECT_TRUE(testsupport::liesWithin(visible(), testsupport::worldRect(tool)))
                << testsupport::describe(tool);
        ASSERT_TRUE(driver().tap(crack));
    }

    // turnScrew returns when the game takes another screw or, after the fourth, reaches
    // kBackboardDrop. The wait at the top of each round covers the time until the next screw may
    // be turned.
    void unscrewAll() {
        for (int screw = 1; screw <= 4; ++screw) {
            SCOPED_TRACE("screw " + std::to_string(screw));
            ASSERT_TRUE(waitForStep(P001::kUnscrewing));
            if (screw == 1) snap("unscrewing");
            turnScrew(true, P001::kBackboardDrop);
            // An ASSERT inside turnScrew leaves only turnScrew, so the loop has to stop itself.
            if (HasFatalFailure()) return;
        }
    }

    // The raised screws cover nothing written on the close-up.
    void expectNoWordsUnderTheScrews() {
        TQModalDialogEx* dialog = game()->getScrewsDialog();
        ASSERT_NE(dialog, nullptr);
        // Walks the dialog's tree with a stack of its own and keeps the labels that are shown; a
        // hidden label can't be covered.
        std::vector<engine::Node*> open{dialog}, labels;
        while (!open.empty()) {
            engine::Node* n = open.back();
            open.pop_back();
            if (dynamic_cast<engine::Label*>(n) && isShown(n)) labels.push_back(n);
            for (engine::Node* child : n->getChildren()) open.push_back(child);
        }
        for (int i = 1; i <= 4; ++i) {
            // The heads share the name screw01_3, so each is looked up by path under its own
            // screw: for i = 2 that is screw02/screw01_3.
            engine::Node* head = Driver::find(dialog, "screw0" + std::to_string(i) + "/screw01_3");
            ASSERT_NE(head, nullptr);
            for (engine::Node* label : labels)
                EXPECT_FALSE(testsupport::worldRect(head).intersectsRect(testsupport::worldRect(label)))
                    << "screw " << i << " covers " << testsupport::describe(label);
        }
    }

    void hammerBattens() {
        ASSERT_TRUE(waitForStep(P001::kHammering, 8000));
        snap("hammering");
        // The crack count ends the loop, not the number of strikes. The cap of 40 makes a hammer
        // without effect fail the check below instead of looping for good.
        for (int strike = 0; strike < 40 && game()->getCrackCount() > 0; ++strike) {
            if (game()->getStep() != P001::kHammering) {
                // The game may be out of kHammering after a strike. A count of 0 ends the wait as
                // well, because after the last batten the step need not come back.
                ASSERT_TRUE(stepUntil(
                    driver(),
                    [this] { return game()->getStep() == P001::kHammering || game()->getCrackCount() == 0; },
                    3000, [this] { return where(); }));
                if (game()->getCrackCount() == 0) break;
            }
            ASSERT_TRUE(driver().tap(game()->getHammer()));
            // Gives the strike time to take effect before the count and the step are read again.
            testsupport::stepMs(driver(), 600);
        }
        EXPECT_EQ(game()->getCrackCount(), 0u) << "every batten is knocked out";
    }

    void buildBoard() {
        ASSERT_TRUE(waitForStep(P001::kPuzzle, 8000));
        testsupport::stepMs(driver(), 400);
        snap("puzzle");
        engine::Node* pieces = closeUpNode("boardLayer");
        engine::Node* slots = closeUpNode("board_fine");
        ASSERT_NE(pieces, nullptr);
        ASSERT_NE(slots, nullptr);
        // The children are copied first, so the loop does not depend on a live list that placing a
        // piece could change.
        std::vector<engine::Node*> list(pieces->getChildren().begin(), pieces->getChildren().end());
        // The tag ties a piece to its place: the piece with tag 3 is dragged onto slot_number_3.
        for (engine::Node* piece : list) {
            // The places themselves are not drawn; each shows the ghost of its piece's mark.
            engine::Node* mark = Driver::find(slots, "slot_number_" + std::to_string(piece->getTag()));
            ASSERT_NE(mark, nullptr) << "piece tag " << piece->getTag();
            ASSERT_TRUE(testsupport::dragOnto(driver(), piece, mark));
            testsupport::stepMs(driver(), 400);
        }
    }

    void planeLanes() {
        for (int lane = 1; lane <= 4; ++lane) {
            SCOPED_TRACE("lane " + std::to_string(lane));
            ASSERT_TRUE(waitForStep(P001::kPlaning, 6000));
            if (lane == 1) snap("planing");
            // One upward stroke at x = 681.5, from y = 120 to y = 560. The same stroke serves all
            // four lanes, so the lane to be planed has to lie under it each time.
            ASSERT_TRUE(driver().drag(engine::Vec2(681.5f, 120.f), engine::Vec2(681.5f, 560.f), 40, 40));
            // Leaving kPlaning shows that the stroke counted. Without this wait the next round
            // could pass waitForStep at once on the old step and stroke the same lane again.
            ASSERT_TRUE(stepUntil(
                driver(), [this] { return game()->getStep() != P001::kPlaning; }, 2000,
                [this] { return where(); }));
        }
    }

    void polish() {
        ASSERT_TRUE(waitForStep(P001::kPolishing, 6000));
        VimsyHand* hand = game()->getToolHand();
        // The path below starts at the polisher's position, so that is read only after the hand
        // has brought it and stopped snapping.
        ASSERT_TRUE(stepUntil(
            driver(), [hand] { return hand->getState() == VimsyHand::kStateBrought && !hand->isSnapping(); },
            6000));
        testsupport::stepMs(driver(), 1500);
        snap("polishing");
        // The pad leaves its shine 50 to the right of and 20 above where the finger is.
        const engine::Rect board = testsupport::worldRect(game()->getBoardRender());
        // The first point is the polisher itself, so the finger comes down on it before it moves
        // over the board.
        std::vector<engine::Vec2> path{Driver::pointOf(game()->getPolisher())};
        for (const engine::Vec2& p :
             testsupport::rasterPath(engine::Rect(board.getMinX() + 30.f, board.getMinY(), board.size.width,
                                                  board.size.height + 20.f),
                                     40.f, 25.f))
            path.push_back(p);
        // One pass need not finish the board, so the path is repeated up to three times and stops
        // as soon as the game leaves kPolishing.
        for (int pass = 0; pass < 3 && game()->getStep() == P001::kPolishing; ++pass) {
            ASSERT_TRUE(testsupport::dragPath(driver(), path, 2));
            driver().step(5);
        }
        EXPECT_NE(game()->getStep(), P001::kPolishing) << "the board shines all over";
    }

    void paint() {
        ASSERT_TRUE(waitForStep(P001::kPainting, 8000));
        testsupport::stepMs(driver(), 3000);
        snap("painting");
        // Every brush is whole in the window and clear of the back button.
        const engine::Rect back = testsupport::worldRect(game()->getBackButton());
        // Index 0 stands for the eraser, 1 to 8 for brush_01 to brush_08.
        for (int b = 0; b <= 8; ++b) {
            engine::Node* brush = closeUpNode(b == 0 ? std::string("eraser") : "brush_0" + std::to_string(b));
            ASSERT_NE(brush, nullptr);
            const engine::Rect r = testsupport::worldRect(brush);
            EXPECT_TRUE(testsupport::liesWithin(visible(), r)) << testsupport::describe(brush);
            EXPECT_FALSE(r.intersectsRect(back)) << brush->getName() << " lies under the back button";
        }
        ASSERT_TRUE(driver().tap(closeUpNode("brush_03")));
        driver().step(30);
        EXPECT_EQ(game()->getCurrentBrush(), closeUpNode("brush_03"));
        const engine::Rect board = testsupport::worldRect(game()->getBoardRender());
        // Covers the lower half only, 20 in from the edges: on a board 400 high the strokes run
        // from 20 to 220 above its bottom. That much paint must be enough to bring up the next
        // button.
        std::vector<engine::Vec2> path =
            testsupport::rasterPath(engine::Rect(board.getMinX() + 20.f, board.getMinY() + 20.f,
                                                 board.size.width - 40.f, board.size.height * 0.5f),
                                    22.f, 20.f);
        ASSERT_TRUE(testsupport::dragPath(driver(), path, 1));
        driver().step(5);
        RZSprite* next = game()->getNextButton();
        ASSERT_TRUE(stepUntil(
            driver(), [next] { return isShown(next); }, 3000));
        // The button counts as shown before this point; the extra steps let it settle before the
        // tap.
        driver().step(30);
        ASSERT_TRUE(driver().tap(next));
    }

    void hangNewBackboard() {
        // The new backboard slides in from the right and waits in the hero's hand.
        engine::Node* anchor = game()->getBackboardAnchor();
        ASSERT_TRUE(stepUntil(
            driver(),
            [anchor] {
                // While the backboard slides in, its right edge lies beyond 1363, twice the middle
                // x of 681.5 used for the planing stroke. With no action left running, the
                // position the drag starts from is final.
                const engine::Rect r = testsupport::worldRect(anchor);
                return r.getMinY() > 0.f && r.getMaxX() < 1363.f && anchor->getNumberOfRunningActions() == 0;
            },
            8000, [this] { return where(); }));
        snap("new_backboard");
        ASSERT_TRUE(testsupport::dragOnto(driver(), anchor, closeUpNode("basketryTarget")));
    }

    void screwIn() {
        for (int screw = 1; screw <= 4; ++screw) {
            SCOPED_TRACE("screw " + std::to_string(screw));
            ASSERT_TRUE(waitForStep(P001::kScrewingIn, 8000));
            if (screw == 1) {
                snap("screwing_in");
                // Checked at the first screw only, while none has been driven in yet. A fatal
                // failure in here is caught by the test after turnScrew.
                expectNoWordsUnderTheScrews();
            }
            turnScrew(false, P001::kScrewsIn);
            if (HasFatalFailure()) return;
        }
    }

    void highFiveAndPark() {
        Model* hero = game()->getFiveHero();
        ASSERT_NE(hero, nullptr);
        RZSkeletonAnimation* skeleton = hero->getSkeleton();
        ASSERT_NE(skeleton, nullptr);
        // The hero must be both on the screen and in the aniFiveidle animation before the hands
        // are met; either one alone could be true too early.
        ASSERT_TRUE(stepUntil(
            driver(),
            [hero, skeleton] { return isShown(hero) && testsupport::isPlaying(skeleton, "aniFiveidle"); },
            14000, [this] { return where(); }));
        ASSERT_TRUE(testsupport::highFive(driver(), skeleton));
        ASSERT_TRUE(waitForStep(P001::kFinished, 10000));
        engine::Node* park = game()->getParkLayout();
        // The cast gives null for a missing node as well as for one of another type, so the ASSERT
        // below covers both.
        auto* touch = dynamic_cast<RZLayer*>(Driver::find(park, "screen_touchlayer"));
        ASSERT_NE(touch, nullptr);
        ASSERT_TRUE(stepUntil(
            driver(), [park, touch] { return isShown(park) && touch->isEnabled(); }, 8000));
        ASSERT_TRUE(driver().tap(touch));
        RZSprite* next = game()->getNextButton();
        ASSERT_TRUE(stepUntil(
            driver(), [next] { return isShown(next); }, 4000));
        driver().step(30);
        snap("park_mended");
        ASSERT_TRUE(driver().tap(next));
    }

    void playWholeGame() {
        tapCrack();
        ASSERT_FALSE(HasFatalFailure());
        unscrewAll();
        ASSERT_FALSE(HasFatalFailure());
        hammerBattens();
        EXPECT_EQ(game()->getScrewsDialog(), nullptr) << "the screws close-up has closed";
        // Battens left over are only an EXPECT in hammerBattens and do not stop the run here; it
        // would then end at buildBoard's wait for kPuzzle.
        ASSERT_FALSE(HasFatalFailure());
        buildBoard();
        ASSERT_FALSE(HasFatalFailure());
        planeLanes();
        ASSERT_FALSE(HasFatalFailure());
        polish();
        ASSERT_FALSE(HasFatalFailure());
        paint();
        ASSERT_FALSE(HasFatalFailure());
        hangNewBackboard();
        ASSERT_FALSE(HasFatalFailure());
        screwIn();
        ASSERT_FALSE(HasFatalFailure());
        highFiveAndPark();
    }

    void finishAndReturn() {
        P001* g = game();
        ASSERT_TRUE(g->isGameFinished());
        Finish* finish = finishIn(g->getChildByName("finishDialog"));
        ASSERT_NE(finish, nullptr);
        ASSERT_TRUE(road->collectAndReturn());
        // A collected finish leaves jump type 5; the back button leaves 4, as the other test
        // checks.
        EXPECT_EQ(GameManager::getInstance()->getJumpType(), 5);
    }
};

// At every window shape (a 4:3 window cuts the design's sides, a long phone its top and bottom)
// every stage is played by what a finger reaches; the stages' looks are compared at the design size.
TEST_P(P001Playthrough, FromTheMapThroughEveryStageToTheFinishAndBack) {
    // Set before the first stage, since snap reads it. The first window shape in the list is the
    // one the goldens are compared at.
    goldens = std::string(GetParam().name) == testsupport::windowShapes().front().name;
    openFromMap();
    ASSERT_FALSE(HasFatalFailure());
    // Taken once the game is open, so whatever the way from the map stored is not counted as a
    // change made by playing.
    const auto before = stage->storeContents();
    playWholeGame();
    ASSERT_FALSE(HasFatalFailure());
    finishAndReturn();
    ASSERT_FALSE(HasFatalFailure());
    const std::string changes = stage->storeChanges(before);
    EXPECT_NE(changes.find("smiley_count: - -> 1"), std::string::npos) << changes;
    // The search text ends at the arrow: the list must have been all zeros before and must have
    // changed, but any new value passes.
    EXPECT_NE(changes.find("paster_list: 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 -> "),
              std::string::npos)
        << changes;
    GameManager* manager = GameManager::getInstance();
    EXPECT_EQ(manager->getGameByGameNunber(1), nullptr) << "the repaired game leaves today's list";
    // The cast doubles as a check that the map is the current screen again.
    auto* map = dynamic_cast<P000*>(stage->screen());
    ASSERT_NE(map, nullptr);
    const std::vector<GameNumber> offered = map->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 1), 0);
}

TEST_P(P001Playthrough, TheBackButtonMidGameReturnsToTheMapWithNothingGiven) {
    openFromMap();
    ASSERT_FALSE(HasFatalFailure());
    tapCrack();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForStep(P001::kUnscrewing));
    // Taken after the crack tap and the move to kUnscrewing, so the comparison below holds only
    // what leaving the game writes.
    const auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(game()->getBackButton()));
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 4);
    ASSERT_TRUE(stage->waitForScreen(0));
    // The whole text is compared, not searched as in the full run, so any further change to the
    // store, such as a smiley or a sticker, fails here.
    EXPECT_EQ(stage->storeChanges(before), "back_game_id: - -> 1\n");
    // The unrepaired game stays on today's list, where a finished one is gone.
    EXPECT_NE(GameManager::getInstance()->getGameByGameNunber(1), nullptr);
}

INSTANTIATE_AT_WINDOW_SHAPES(P001Playthrough);

}  // namespace

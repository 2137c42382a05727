/*
 * Plays touches on a canvas and compares the picture that results with the points where stamps
 * belong. The canvas() helper puts a canvas with a pen on the running scene, on() turns a canvas
 * point into the screen point to touch, and expectCentres checks the stamps that readPicture
 * finds. Around this path the tests cover stroke modes, refused and interrupted strokes, undo,
 * resizing, clearing, cloning, the double pen and blending. Tests that go through a table remove
 * their canvas after each case, since the canvases all lie in the same place and would compete for
 * the touches.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CanvasFixture.h"
#include "engine/layers/LayerColor.h"
#include "engine/sprites/Sprite.h"
#include "framework/canvas/RZPen.h"
#include "framework/canvas/RZPenDouble.h"

using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::Vec2;
using testsupport::describe;
using testsupport::near;

namespace {

// The canvas sits with its lower-left corner here, so touches are converted on their way in.
const Vec2 kAt(100, 100);

class RZCanvasTest : public CanvasFixture {
protected:
    // The default brush is 2 wide and stamps every 10 points, so the stamps of a stroke stay apart
    // and can be counted as patches. Passing a null brush leaves the canvas without a pen. The
    // step at the end puts the canvas through one frame before the first touch.
    RZCanvas* canvas(int w, int h, const char* brush = "pen/dot2.png", int step = 10) {
        RZCanvas* c = RZCanvas::create(static_cast<float>(w), static_cast<float>(h));
        EXPECT_NE(c, nullptr);
        c->setPosition(kAt);
        if (brush) {
            RZPen* pen = RZPen::create(brush);
            EXPECT_NE(pen, nullptr);
            pen->setDrawStep(step);
            c->setPen(pen);
        }
        c->setTouchDrawEnabled(true);
        scene->addChild(c);
        driver.step();
        return c;
    }
    // A point of the canvas, where the driver touches the screen for it.
    static Vec2 on(const Vec2& canvasPoint) { return kAt + canvasPoint; }

    static void expectCentres(const Picture& picture, const std::vector<Vec2>& expected,
                              const std::string& what) {
        // Centres come back sorted by x and then y, so expected has to be listed in that order
        // too.
        auto centres = picture.patchCentres();
        // Leaves only this helper, not the calling test; it keeps the loop below from indexing
        // past the centres found.
        ASSERT_EQ(centres.size(), expected.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(centres[i].x, expected[i].x, 1e-3f) << what << " patch " << i;
            EXPECT_NEAR(centres[i].y, expected[i].y, 1e-3f) << what << " patch " << i;
        }
    }
};

TEST_F(RZCanvasTest, ATapLeavesOneStampWhereTheTouchLands) {
    // expected is a function because the scaled cases can only work out their point once set has
    // changed the canvas.
    struct Case {
        const char* what;
        std::function<void(RZCanvas*)> set;
        Vec2 world;
        std::function<Vec2(RZCanvas*)> expected;
    };
    const Vec2 tap = on(Vec2(30, 20));
    const Case cases[] = {
        {"plain", [](RZCanvas*) {}, tap, [](RZCanvas*) { return Vec2(30, 20); }},
        {"flip y: node y 10 paints at height - 10", [](RZCanvas* c) { c->setTouchDrawFlipY(true); },
         on(Vec2(30, 10)), [](RZCanvas*) { return Vec2(30, 90); }},
        {"offset added in node space", [](RZCanvas* c) { c->setTouchDrawOffset(Vec2(10, 6), true); }, tap,
         [](RZCanvas*) { return Vec2(40, 26); }},
        {"offset added in node space on a canvas drawn at twice the size",
         [](RZCanvas* c) {
             c->setScale(2.f);
             c->setTouchDrawOffset(Vec2(10, 6), true);
         },
         tap, [&](RZCanvas* c) { return c->convertToNodeSpace(tap) + Vec2(10, 6); }},
        {"offset added to the world point, halved by the scale",
         [](RZCanvas* c) {
             c->setScale(2.f);
             c->setTouchDrawOffset(Vec2(10, 6), false);
         },
         tap, [&](RZCanvas* c) { return c->convertToNodeSpace(tap) + Vec2(5, 3); }},
    };
    for (const Case& k : cases) {
        RZCanvas* c = canvas(80, 100);
        // Sets a known offset, so the cases without one of their own do not hang on the canvas's
        // default.
        c->setTouchDrawOffset(Vec2::ZERO, true);
        k.set(c);
        // Lets a frame pass with the new settings before the expected point is computed and the
        // touch is sent.
        driver.step();
        const Vec2 expected = k.expected(c);
        ASSERT_TRUE(driver.tap(k.world));
        Picture picture = readPicture(c);
        expectCentres(picture, {expected}, k.what);
        // Four pixels are exactly one 2 x 2 stamp lying on whole pixels; a stamp off the grid
        // would light its neighbours as well.
        EXPECT_EQ(picture.litCount(), 4) << k.what;
        EXPECT_FALSE(c->isTouchDrawing()) << k.what;
        c->removeFromParent();
    }
}

TEST_F(RZCanvasTest, ADragStampsEveryStepAndRunsTheStrokeCallbacks) {
    RZCanvas* c = canvas(60, 30);
    std::vector<std::string> calls;
    int drawing = 0;
    Picture duringFirstMove;
    c->setOnTouchDrawBegan([&](RZCanvas* self, engine::Touch*) {
        calls.push_back("began");
        EXPECT_EQ(readPicture(self).litCount(), 0) << "began runs before the first stamp";
    });
    c->setOnTouchDrawBeganAfter([&](RZCanvas* self, engine::Touch*) {
        calls.push_back("after");
        EXPECT_EQ(readPicture(self).litCount(), 4) << "began-after sees the first stamp";
    });
    c->setOnTouchDrawing([&](RZCanvas* self, engine::Touch*) {
        // Keeps only the first move, which has gone 3 of the 10 points needed for the next stamp.
        if (drawing++ == 0) duringFirstMove = readPicture(self);
    });
    c->setOnTouchDrawEnd([&](RZCanvas* self, engine::Touch*) {
        calls.push_back("end");
        // The stroke still counts as running inside the end callback and is over only after it.
        EXPECT_TRUE(self->isTouchDrawing());
    });
    // Moves of 3 points from x 10 to x 40.
    ASSERT_TRUE(driver.drag(on(Vec2(10, 15)), on(Vec2(40, 15)), 10));
    EXPECT_EQ(calls, (std::vector<std::string>{"began", "after", "end"}));
    // The callback runs for moves that stamp nothing, too: ten moves, but only three new stamps.
    EXPECT_EQ(drawing, 10);
    EXPECT_EQ(duringFirstMove.litCount(), 4) << "a move shorter than the step adds nothing yet";
    // Stamps fall at exact distances along the path and not where a touch was reported: the moves
    // pass 19 and 22, and the stamp is at 20.
    expectCentres(readPicture(c), {{10, 15}, {20, 15}, {30, 15}, {40, 15}}, "drag");
}

TEST_F(RZCanvasTest, StrokeModes) {
    // The three flags go to setTouchDrawEnabled in this order; afterwards holds the stamps left in
    // the canvas once the finger has lifted.
    struct Case {
        const char* what;
        bool strokeOnly, smooth, beganOnly;
        std::vector<Vec2> afterwards;
    };
    const Case cases[] = {
        {"stroke only: shown while drawn, then dropped", true, false, false, {}},
        {"began only: moves draw nothing", false, false, true, {{10, 15}}},
        {"smooth: redrawn through the key points and committed at the end",
         false,
         true,
         false,
         {{10, 15}, {20, 15}, {30, 15}, {40, 15}}},
    };
    for (const Case& k : cases) {
        RZCanvas* c = canvas(60, 30);
        c->setTouchDrawEnabled(true, k.strokeOnly, k.smooth, k.beganOnly);
        bool strokeShown = false;
        // Starts at -1, so a 0 further down can only come from a picture that was read during the
        // stroke.
        int mainLitDuring = -1;
        c->setOnTouchDrawing([&](RZCanvas* self, engine::Touch*) {
            strokeShown = self->getStrokeRender()->isVisible();
            mainLitDuring = readPicture(self).litCount();
        });
        ASSERT_TRUE(driver.drag(on(Vec2(10, 15)), on(Vec2(40, 15)), 6));
        // The began-only case is left out, as its moves have no stroke to show.
        if (!k.beganOnly) {
            EXPECT_TRUE(strokeShown) << k.what;
            EXPECT_EQ(mainLitDuring, 0) << k.what << ": the picture waits for the end of the stroke";
        }
        // Whatever the mode, the stroke render must be hidden again, or it would lie over the
        // finished picture.
        EXPECT_FALSE(c->getStrokeRender()->isVisible()) << k.what;
        expectCentres(readPicture(c), k.afterwards, k.what);
        c->removeFromParent();
    }
}

TEST_F(RZCanvasTest, SmoothModeSkipsShortMovesAndKeepsTheKeyPoints) {
    RZCanvas* c = canvas(80, 60, "pen/dot2.png", 10);
    c->setTouchDrawEnabled(true, false, true, false);
    int drawing = 0;
    c->setOnTouchDrawing([&](RZCanvas*, engine::Touch*) { ++drawing; });
    driver.touch(testsupport::Driver::TouchCode::BEGAN, 0, on(Vec2(10, 20)));
    driver.touch(testsupport::Driver::TouchCode::MOVED, 0, on(Vec2(14, 20)));  // 4 points: skipped
    driver.flush();
    // A skipped move neither calls back nor is recorded; the one point is where the touch began.
    EXPECT_EQ(drawing, 0);
    EXPECT_EQ(c->getTouchDrawPoints().size(), 1u);
    // Six moves, at 20, 26, 32, 38, 44 and 50. The loop after it adds three more at y 30, 40 and
    // 50.
    for (float x = 20; x <= 50; x += 6)
        driver.touch(testsupport::Driver::TouchCode::MOVED, 0, on(Vec2(x, 20)));
    for (float y = 30; y <= 50; y += 10)
        driver.touch(testsupport::Driver::TouchCode::MOVED, 0, on(Vec2(50, y)));
    driver.touch(testsupport::Driver::TouchCode::ENDED, 0, on(Vec2(50, 50)));
    driver.flush();
    // Nine accepted moves give nine callbacks, and with the starting point ten recorded points.
    // The lift at (50, 50) repeats the last move and adds nothing.
    EXPECT_EQ(drawing, 9);
    EXPECT_EQ(c->getTouchDrawPoints().size(), 10u);
    // A straight run then a turn: the key points are the ends and the corner.
    const std::vector<Vec2> keys{{10, 20}, {50, 20}, {50, 50}};
    EXPECT_EQ(c->getTouchDrawSmoothPoints(), keys);
    Picture picture = readPicture(c);
    // The stroke is redrawn as a curve with a stamp every 10 points, so a key point need not have
    // a stamp right on it, only one within a step.
    for (const Vec2& k : keys) {
        // Inside this loop the name hides the colour comparison brought in from testsupport.
        bool near = false;
        for (const Vec2& p : picture.patchCentres()) near = near || p.distance(k) <= 10.f;
        EXPECT_TRUE(near) << k.x << "," << k.y;
    }
}

TEST_F(RZCanvasTest, KeyPointsOfAHandDrawnPath) {
    using Points = std::vector<Vec2>;
    // Gives n points including the first, so the last is from + by * (n - 1): nine points by (4,
    // 3) end at (32, 24).
    auto run = [](Vec2 from, Vec2 by, int n) {
        Points p;
        for (int i = 0; i < n; ++i) p.push_back(from + by * static_cast<float>(i));
        return p;
    };
    Points corner = run(Vec2(0, 0), Vec2(5, 0), 7);                             // (0,0) .. (30,0)
    // Starts one step above (30, 0), so the corner stands in the path only once.
    for (const Vec2& p : run(Vec2(30, 5), Vec2(0, 5), 6)) corner.push_back(p);  // up to (30,30)
    struct Case {
        const char* what;
        Points points;
        Points keys;
    };
    const Case cases[] = {
        {"fewer than three points are kept as they are", {{1, 2}, {3, 4}}, {{1, 2}, {3, 4}}},
        {"a straight run keeps its ends", run(Vec2(0, 0), Vec2(4, 3), 9), {{0, 0}, {32, 24}}},
        {"a turn keeps its sharpest corner", corner, {{0, 0}, {30, 0}, {30, 30}}},
    };
    for (const Case& k : cases) {
        // Filled beforehand to show that the function replaces what the list held instead of
        // adding to it.
        Points keys{{99, 99}};
        RZCanvas::computeBezierCurveKeyPoint(k.points, keys);
        EXPECT_EQ(keys, k.keys) << k.what;
    }
}

TEST_F(RZCanvasTest, WhereStrokesMayStart) {
    // tap is in canvas points, and the canvas is 60 x 40, so (70, 20) lies just to its right.
    // draws stands for both the began callback and the paint, which must agree.
    struct Case {
        const char* what;
        std::function<void(RZCanvas*)> set;
        Vec2 tap;
        bool draws;
    };
    const Case cases[] = {
        {"inside", [](RZCanvas*) {}, Vec2(20, 20), true},
        {"outside the canvas", [](RZCanvas*) {}, Vec2(70, 20), false},
        {"outside a customised rectangle, with drawing outside allowed",
         [](RZCanvas* c) {
             c->setCustomizeTouchRect(Rect(0, 0, 10, 10));
             c->setTouchDrawOutside(true);
         },
         Vec2(20, 20), true},
        {"outside a customised rectangle", [](RZCanvas* c) { c->setCustomizeTouchRect(Rect(0, 0, 10, 10)); },
         Vec2(20, 20), false},
        {"inside a customised rectangle", [](RZCanvas* c) { c->setCustomizeTouchRect(Rect(0, 0, 10, 10)); },
         Vec2(5, 5), true},
        {"touch drawing off", [](RZCanvas* c) { c->setTouchDrawEnabled(false); }, Vec2(20, 20), false},
        {"node disabled", [](RZCanvas* c) { c->setEnabled(false, false); }, Vec2(20, 20), false},
    };
    for (const Case& k : cases) {
        RZCanvas* c = canvas(60, 40);
        int began = 0;
        c->setOnTouchDrawBegan([&](RZCanvas*, engine::Touch*) { ++began; });
        // Runs after canvas() has switched touch drawing on, so the cases that switch it off have
        // the last word.
        k.set(c);
        // Holds for the refused taps as well, so it says nothing about whether the canvas took the
        // touch.
        ASSERT_TRUE(driver.tap(on(k.tap)));
        EXPECT_EQ(began, k.draws ? 1 : 0) << k.what;
        EXPECT_EQ(readPicture(c).litCount() > 0, k.draws) << k.what;
        c->removeFromParent();
    }
}

TEST_F(RZCanvasTest, ASecondFingerIsRefusedWhileAStrokeRuns) {
    RZCanvas* c = canvas(60, 40);
    using Code = testsupport::Driver::TouchCode;
    driver.touch(Code::BEGAN, 0, on(Vec2(10, 10)));
    driver.flush();
    // The first finger is still down here, and its touch has already been flushed to the canvas.
    driver.touch(Code::BEGAN, 1, on(Vec2(40, 30)));
    driver.flush();
    // The refused finger lifts first, while the stroke of the other one is still open.
    driver.touch(Code::ENDED, 1, on(Vec2(40, 30)));
    driver.touch(Code::ENDED, 0, on(Vec2(10, 10)));
    driver.flush();
    expectCentres(readPicture(c), {{10, 10}}, "only the first finger draws");
    // The same point the second finger was refused at, which shows that the running stroke was the
    // reason and not the place.
    ASSERT_TRUE(driver.tap(on(Vec2(40, 30))));
    expectCentres(readPicture(c), {{10, 10}, {40, 30}}, "the next stroke after the first ended");
}

TEST_F(RZCanvasTest, AStrokeSwitchedOffWhileDrawingStillEnds) {
    RZCanvas* c = canvas(60, 40);
    int ends = 0;
    // Switches drawing off from within the stroke, at its first move, with further moves and the
    // lift still to come.
    c->setOnTouchDrawing([](RZCanvas* self, engine::Touch*) { self->setTouchDrawEnabled(false); });
    c->setOnTouchDrawEnd([&](RZCanvas*, engine::Touch*) { ++ends; });
    ASSERT_TRUE(driver.drag(on(Vec2(10, 10)), on(Vec2(40, 10)), 3));
    // The end callback has to run exactly once, even though the canvas no longer takes touches.
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(c->isTouchDrawing());
    // The pen has to leave its continuous line as well, or the next stroke would carry on from
    // this one.
    EXPECT_FALSE(c->getPen()->isDrawContinuousLine());
    // Taken out before drawing is switched on again, so that nothing can switch it off a second
    // time.
    c->setOnTouchDrawing(nullptr);
    c->setTouchDrawEnabled(true);
    ASSERT_TRUE(driver.tap(on(Vec2(30, 30))));
    EXPECT_EQ(ends, 2) << "the canvas takes strokes again";
}

// A screen that takes the pen away mid-stroke (or from the began callback) and gives one back
// later must get a canvas that draws again, not one that waits for a stroke that never ends.
TEST_F(RZCanvasTest, AStrokeWhosePenIsTakenAwayStillEnds) {
    using Code = testsupport::Driver::TouchCode;
    struct Case {
        const char* what;
        std::function<void(RZCanvas*)> set;
        // Runs after the touch has begun and before the move. The second case needs nothing here,
        // because its began callback has already dropped the pen.
        std::function<void(RZCanvas*)> midStroke;
    };
    const Case cases[] = {
        {"pen dropped between the moves", [](RZCanvas*) {}, [](RZCanvas* c) { c->setPen(nullptr); }},
        {"pen dropped by the began callback",
         [](RZCanvas* c) {
             c->setOnTouchDrawBegan([](RZCanvas* self, engine::Touch*) { self->setPen(nullptr); });
         },
         [](RZCanvas*) {}},
    };
    for (const Case& k : cases) {
        RZCanvas* c = canvas(60, 40);
        k.set(c);
        driver.touch(Code::BEGAN, 0, on(Vec2(10, 10)));
        driver.flush();
        k.midStroke(c);
        // The move and the lift both reach a canvas without a pen, and the stroke must still come
        // to its end.
        driver.touch(Code::MOVED, 0, on(Vec2(30, 10)));
        driver.flush();
        driver.touch(Code::ENDED, 0, on(Vec2(30, 10)));
        driver.flush();
        EXPECT_FALSE(c->isTouchDrawing()) << k.what;

        // Removed before the new pen is set; the second case's callback would take that pen away
        // as well.
        c->setOnTouchDrawBegan(nullptr);
        c->setPen(RZPen::create("pen/dot2.png"));
        ASSERT_TRUE(driver.tap(on(Vec2(40, 30))));
        EXPECT_TRUE(readPicture(c).lit(40, 30)) << k.what << ": the canvas takes strokes again";
        c->removeFromParent();
    }
}

// Leaving the stage takes the touch listener away, so the lift of a stroke in progress never
// arrives; back on stage the canvas must still take strokes, and the cut stroke keeps its paint.
TEST_F(RZCanvasTest, AStrokeCutByLeavingTheStageEndsThere) {
    using Code = testsupport::Driver::TouchCode;
    RZCanvas* c = canvas(60, 40);
    driver.touch(Code::BEGAN, 0, on(Vec2(10, 10)));
    driver.flush();
    driver.touch(Code::MOVED, 0, on(Vec2(30, 10)));
    driver.flush();
    // The scene's reference goes with the removal, so the test holds one until the canvas has been
    // added again.
    c->retain();
    c->removeFromParent();
    // The stroke is over with the removal itself, not at some later touch.
    EXPECT_FALSE(c->isTouchDrawing());
    scene->addChild(c);
    c->release();
    driver.step();
    driver.touch(Code::ENDED, 0, on(Vec2(30, 10)));  // the old lift reaches nobody
    driver.flush();
    // One step from the start at x 10 on the way to 30, so this is paint from the stroke that was
    // cut.
    EXPECT_TRUE(readPicture(c).lit(20, 10));
    ASSERT_TRUE(driver.tap(on(Vec2(40, 30))));
    EXPECT_TRUE(readPicture(c).lit(40, 30)) << "the canvas takes strokes again";
}

TEST_F(RZCanvasTest, UndoPutsThePictureBackByteForByte) {
    RZCanvas* c = canvas(64, 48, "pen/dot6.png", 4);
    std::vector<int> types;
    c->setOnUndoChanged([&](RZCanvas*, CanvasUndoType t) { types.push_back(t); });
    c->setEnableUndo(true, 3);
    // A tinted pen at opacity 180, with stamps 6 wide only 4 apart, gives blended pixels in the
    // overlaps. A restore that blended instead of replacing would change their bytes.
    c->getPen()->setPenColor(Color3B(200, 100, 50));
    c->getPen()->setPenOpacity(180);

    std::vector<Picture> before;  // the picture before each stroke
    std::vector<int> sizesAtBegan;
    // Records the history size just after the first stamp, which shows that the snapshot is taken
    // by then and not at the end of the stroke.
    c->setOnTouchDrawBeganAfter(
        [&](RZCanvas* self, engine::Touch*) { sizesAtBegan.push_back(self->getUndoSize()); });
    // before[i] is read just ahead of stroke i, so it is the picture that undoing that stroke must
    // bring back.
    for (int i = 0; i < 4; ++i) {
        before.push_back(readPicture(c));
        ASSERT_TRUE(driver.drag(on(Vec2(8.f + 12.f * i, 8)), on(Vec2(20.f + 8.f * i, 40)), 5));
    }
    const Picture last = readPicture(c);
    // The limit is 3, so the fourth push throws out the oldest snapshot. The size goes 1, 2, 3 and
    // stays at 3.
    EXPECT_EQ(types, (std::vector<int>{CanvasUndoPushed, CanvasUndoPushed, CanvasUndoPushed,
                                       CanvasUndoPushedDropFirst}));
    EXPECT_EQ(sizesAtBegan, (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(c->getUndoSize(), 3);

    types.clear();
    // Stops at 1, because the snapshot from before the first stroke was the one dropped. The first
    // undo restores before[3] and the last one before[1].
    for (int i = 3; i >= 1; --i) {
        ASSERT_TRUE(c->undo()) << "undo " << i;
        driver.step();  // and the picture stays put through a frame
        EXPECT_TRUE(readPicture(c) == before[static_cast<size_t>(i)]) << "before stroke " << i + 1;
    }
    EXPECT_EQ(types, (std::vector<int>{CanvasUndoUndone, CanvasUndoUndone, CanvasUndoUndone}));
    const Picture oldest = readPicture(c);
    EXPECT_FALSE(c->isUndoAble());
    EXPECT_FALSE(c->undo());
    EXPECT_TRUE(readPicture(c) == oldest) << "an undo with nothing left changes nothing";
    // Guards the comparisons above: they would prove little if the strokes had left the picture
    // unchanged.
    EXPECT_FALSE(oldest == last);

    // The restored picture is still drawn into.
    ASSERT_TRUE(driver.tap(on(Vec2(56, 40))));
    EXPECT_TRUE(readPicture(c).lit(56, 40));

    types.clear();
    // The tap after the undos has pushed a snapshot again, so there is something to clear, and it
    // is reported once.
    c->clearUndo(true);
    EXPECT_EQ(types, std::vector<int>{CanvasUndoCleared});
    EXPECT_EQ(c->getUndoSize(), 0);
    c->setEnableUndo(false, 3);
    EXPECT_FALSE(c->isEnableUndo());
    ASSERT_TRUE(driver.tap(on(Vec2(30, 30))));
    EXPECT_EQ(c->getUndoSize(), 0);
}

TEST_F(RZCanvasTest, UndoKeepsAtLeastOneSnapshotAndRefusesOnesThatDoNotFit) {
    RZCanvas* c = canvas(40, 30);
    // A maximum of 0 still keeps one snapshot.
    c->setEnableUndo(true, 0);
    ASSERT_TRUE(driver.tap(on(Vec2(10, 10))));
    ASSERT_TRUE(driver.tap(on(Vec2(30, 10))));
    EXPECT_EQ(c->getUndoSize(), 1);
    // Two strokes but one snapshot: only the second stroke can be taken back, and the stamp at
    // (10, 10) stays.
    ASSERT_TRUE(c->undo());
    expectCentres(readPicture(c), {{10, 10}}, "the last stroke undone");

    auto* foreign = new engine::Image();
    ASSERT_TRUE(foreign->initWithRawData(nullptr, 10 * 10 * 4, 10, 10));
    // A history can also be handed in from outside. The test keeps neither the vector nor the
    // image after this call.
    c->setEnableUndo(true, 3, new std::vector<engine::Image*>{foreign});
    const Picture now = readPicture(c);
    // A 10 x 10 snapshot does not fit a 40 x 30 canvas. The undo fails, the snapshot is dropped,
    // and picture and render stay as they were.
    EXPECT_FALSE(c->undo());
    EXPECT_EQ(c->getUndoSize(), 0);
    EXPECT_TRUE(readPicture(c) == now);
    EXPECT_EQ(c->getRender()->getTexture()->getPixelsWide(), 40);
}

TEST_F(RZCanvasTest, ResizingKeepsThePictureCentredAndUpright) {
    RZCanvas* c = canvas(40, 30);
    c->setEnableUndo(true, 3);
    std::vector<int> types;
    c->setOnUndoChanged([&](RZCanvas*, CanvasUndoType t) { types.push_back(t); });
    // Two stamps in opposite corners, so a picture that came back flipped or mirrored would not
    // match.
    ASSERT_TRUE(driver.tap(on(Vec2(5, 25))));  // near the top left
    ASSERT_TRUE(driver.tap(on(Vec2(30, 5))));  // near the bottom right
    const Picture small = readPicture(c);
    // Forgets the pushes of the two taps, leaving only what the resizing reports.
    types.clear();

    // Compared as a pointer further down: as long as it is the same, no new render was made.
    engine::RenderTexture* render = c->getRender();
    c->setCanvasSize(40, 30);
    EXPECT_EQ(c->getRender(), render) << "the same size does nothing";
    c->setCanvasSize(0, 30);
    EXPECT_EQ(c->getRender(), render) << "no size is refused";
    EXPECT_EQ(c->getCanvasSize(), engine::Size(40, 30));

    // Grows by 20 both ways, so the old picture moves by half of that, 10: (5, 25) becomes (15,
    // 35) and (30, 5) becomes (40, 15).
    c->setCanvasSize(60, 50);
    EXPECT_EQ(c->getCanvasSize(), engine::Size(60, 50));
    EXPECT_EQ(c->getTouchDrawRect(), Rect(0, 0, 60, 50));
    const Picture large = readPicture(c);
    expectCentres(large, {{15, 35}, {40, 15}}, "grown");
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            ASSERT_TRUE(near(large.at(x + 10, y + 10), small.at(x, y))) << x << "," << y;
    // Snapshots of the old size cannot go back into the new picture.
    EXPECT_EQ(types, std::vector<int>{CanvasUndoCleared});
    EXPECT_FALSE(c->isUndoAble());

    // Cuts off the same margin of 10 that growing added, so the picture must match exactly.
    c->setCanvasSize(40, 30);
    EXPECT_TRUE(readPicture(c) == small) << "shrunk back";
    ASSERT_TRUE(driver.tap(on(Vec2(20, 15))));
    EXPECT_TRUE(readPicture(c).lit(20, 15)) << "the new picture is drawn into";
}

TEST_F(RZCanvasTest, ClearsAreInThePictureAtOnce) {
    RZCanvas* c = canvas(20, 10);
    // Half of 255 falls between two bytes, so the check below compares with a tolerance.
    c->clear(1.f, 0.5f, 0.f, 1.f);
    Picture picture = readPicture(c);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            ASSERT_TRUE(near(picture.at(x, y), Color4B(255, 127, 0, 255))) << describe(picture.at(x, y));

    const std::vector<Color3B> list{Color3B(10, 20, 30), Color3B(40, 50, 60)};
    c->setRandomCanvasColorArray(list);
    c->clearWithRandomColor();
    picture = readPicture(c);
    // Which of the two colours was drawn is open, so the first pixel may be near either, and the
    // loop further down holds the others to it.
    const Color4B first = picture.at(0, 0);
    EXPECT_TRUE(near(first, Color4B(list[0], 255)) || near(first, Color4B(list[1], 255))) << describe(first);
    // Reading twice must give the same picture; the random colour is settled by the clear and not
    // drawn anew at a read.
    EXPECT_TRUE(picture == readPicture(c));
    for (int i = 0; i < picture.width * picture.height * 4; i += 4)
        ASSERT_EQ(std::vector<uint8_t>(picture.rgba.begin() + i, picture.rgba.begin() + i + 4),
                  std::vector<uint8_t>(picture.rgba.begin(), picture.rgba.begin() + 4));

    // A clear followed by an undo in the same handler: the undo wins.
    c->setEnableUndo(true, 2);
    c->pushUndo();
    const Picture kept = readPicture(c);
    c->clear(0, 0, 1, 1);
    ASSERT_TRUE(c->undo());
    // A clear still waiting in the render queue would land in this frame and cover the restored
    // picture.
    driver.step();
    EXPECT_TRUE(readPicture(c) == kept);
}

TEST_F(RZCanvasTest, CopiesHoldTheSamePictureAndSettings) {
    // One even and one odd size. The middle of 41 x 31 is (20.5, 15.5), where a copy drawn around
    // its centre could easily slip by half a pixel.
    for (engine::Size size : {engine::Size(48, 32), engine::Size(41, 31)}) {
        RZCanvas* c = canvas(static_cast<int>(size.width), static_cast<int>(size.height), "pen/dot3.png", 10);
        c->getPen()->setPenColor(Color3B(0, 200, 100));
        ASSERT_TRUE(driver.drag(on(Vec2(5, 4)), on(Vec2(30, 25)), 4));
        // The settings change only after the drag, so the stroke above is drawn without flip,
        // offset or smoothing.
        c->setTouchDrawEnabled(true, false, true, false);
        c->setTouchDrawFlipY(true);
        c->setTouchDrawOffset(Vec2(3, 4), false);
        c->setTouchDrawOutside(true);
        c->setCustomizeTouchRect(Rect(1, 2, 3, 4));
        c->setEnableUndo(true, 5);
        // Gives the original one snapshot. The copy takes over the limit of 5 but starts with an
        // empty history.
        c->pushUndo();
        int calls = 0;
        c->setOnTouchDrawEnd([&](RZCanvas*, engine::Touch*) { ++calls; });

        auto* copy = dynamic_cast<RZCanvas*>(c->clone(true, false));
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(readPicture(copy) == readPicture(c)) << size.width << " wide";
        EXPECT_TRUE(copy->isSmoothMode());
        EXPECT_TRUE(copy->isTouchDrawFlipY());
        EXPECT_EQ(copy->getTouchDrawOffset(), Vec2(3, 4));
        EXPECT_FALSE(copy->isTouchDrawOffsetInNodeSpace());
        EXPECT_TRUE(copy->isTouchDrawOutside());
        EXPECT_EQ(copy->getTouchDrawRect(), Rect(1, 2, 3, 4));
        EXPECT_TRUE(copy->isEnableUndo());
        EXPECT_EQ(copy->getUndoMaxCount(), 5);
        EXPECT_EQ(copy->getUndoSize(), 0);
        ASSERT_NE(copy->getPen(), nullptr);
        // The copy needs a pen of its own with the same settings, attached to the copy and not to
        // the original.
        EXPECT_NE(copy->getPen(), c->getPen());
        EXPECT_EQ(copy->getPen()->getPenColor(), Color3B(0, 200, 100));
        EXPECT_EQ(copy->getPen()->getParent(), copy);

        // The copy draws strokes of its own, with the copied callbacks.
        copy->setPosition(kAt + Vec2(200, 0));
        // Flip and offset are taken back so the tap lands where it points, at (20, 10) of the
        // copy. That is outside the copied rectangle (1, 2, 3, 4), so the stroke also depends on
        // the copied permission to draw outside.
        copy->setTouchDrawEnabled(true);
        copy->setTouchDrawFlipY(false);
        copy->setTouchDrawOffset(Vec2::ZERO, true);
        scene->addChild(copy);
        driver.step();
        ASSERT_TRUE(driver.tap(kAt + Vec2(220, 10)));
        // The counter belongs to the callback set on the original, which the copy has taken over.
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(readPicture(copy).lit(20, 10));
        EXPECT_FALSE(readPicture(c).lit(20, 10));
        c->removeFromParent();
        copy->removeFromParent();
    }
}

TEST_F(RZCanvasTest, ADoublePenCompositesBothBrushes) {
    // No pen from the helper, because the double pen is set by hand below.
    RZCanvas* c = canvas(40, 30, nullptr);
    RZPenDouble* pen = RZPenDouble::create("pen/dot6.png", 255, "pen/red2.png");
    ASSERT_NE(pen, nullptr);
    pen->setDrawStep(10);
    c->setPen(pen);
    bool shown = false;
    c->setOnTouchDrawBeganAfter([&](RZCanvas* self, engine::Touch*) {
        shown = self->getStrokeRender()->isVisible();
        EXPECT_EQ(readPicture(self).litCount(), 0) << "the stroke waits in the stroke render";
        EXPECT_GT(readPicture(self->getStrokeRender()).litCount(), 0);
    });
    ASSERT_TRUE(driver.tap(on(Vec2(20, 15))));
    // Removed because its checks expect an empty canvas, which the drags further down no longer
    // start with.
    c->setOnTouchDrawBeganAfter(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(c->getStrokeRender()->isVisible());
    Picture picture = readPicture(c);
    // 36 is the 6 x 6 brush alone, as the red square lies inside it. Centred on (20, 15), white
    // covers x 17 to 22 and y 12 to 17, and red covers x 19 to 20 and y 14 to 15.
    EXPECT_EQ(picture.litCount(), 36);
    EXPECT_TRUE(near(picture.at(19, 14), Color4B::RED)) << describe(picture.at(19, 14));
    EXPECT_TRUE(near(picture.at(20, 15), Color4B::RED));
    EXPECT_TRUE(near(picture.at(17, 12), Color4B::WHITE)) << describe(picture.at(17, 12));
    EXPECT_TRUE(near(picture.at(22, 17), Color4B::WHITE));
    // Neither pen may hold on to its line render once the stroke is over.
    EXPECT_EQ(pen->getDrawContinuousLineRender(), nullptr);
    EXPECT_EQ(pen->getSecondPen()->getDrawContinuousLineRender(), nullptr);

    // Both pens' pools are reused stroke after stroke.
    ASSERT_TRUE(driver.drag(on(Vec2(5, 5)), on(Vec2(35, 5)), 10));
    // Noted after a full drag; a second one of the same length must find enough sprites in both
    // pools and add none.
    const size_t first = pen->getPenSprites().size(), second = pen->getSecondPen()->getPenSprites().size();
    ASSERT_TRUE(driver.drag(on(Vec2(5, 25)), on(Vec2(35, 25)), 10));
    EXPECT_EQ(pen->getPenSprites().size(), first);
    EXPECT_EQ(pen->getSecondPen()->getPenSprites().size(), second);
}

TEST_F(RZCanvasTest, DrawsWithoutTheRenderQueue) {
    // A static switch for all canvases, set before this one is made; the fixture's TearDown
    // switches it back on.
    RZCanvas::setUseRenderQueueMode(false);
    RZCanvas* c = canvas(60, 30);
    c->setEnableUndo(true, 2);
    c->clear(0, 0, 1, 1);
    ASSERT_TRUE(driver.drag(on(Vec2(10, 15)), on(Vec2(40, 15)), 10));
    Picture picture = readPicture(c);
    // A stamp at x covers the pixels x - 1 and x, and in height 14 and 15, so the two checks take
    // opposite corners of it.
    for (float x : {10.f, 20.f, 30.f, 40.f}) {
        EXPECT_TRUE(near(picture.at(static_cast<int>(x), 15), Color4B::WHITE)) << x;
        EXPECT_TRUE(near(picture.at(static_cast<int>(x) - 1, 14), Color4B::WHITE)) << x;
    }
    // Between two stamps and above the line the blue of the clear has to show through untouched.
    EXPECT_TRUE(near(picture.at(15, 15), Color4B::BLUE));
    EXPECT_TRUE(near(picture.at(10, 20), Color4B::BLUE));
    // Takes back the stroke but not the clear, which came before the snapshot: the stamp at 20
    // turns blue again.
    ASSERT_TRUE(c->undo());
    picture = readPicture(c);
    EXPECT_TRUE(near(picture.at(20, 15), Color4B::BLUE));
}

TEST_F(RZCanvasTest, TheCanvasSpriteCanEraseWhatIsUnderIt) {
    // An opaque red layer below the canvas, so what the sprite takes away can be read from the
    // screen.
    engine::LayerColor* under = engine::LayerColor::create(Color4B::RED, 1363, 768);
    scene->addChild(under, -1);
    RZCanvas* c = canvas(50, 50, "pen/dot6.png");
    // The sprite adds no colour of its own and multiplies what is below by 1 - alpha: an opaque
    // stamp leaves 0, and an empty part of the canvas leaves the red as it is.
    c->getCanvasSprite()->setBlendFunc(
        engine::BlendFunc{engine::blend::ZERO, engine::blend::ONE_MINUS_SRC_ALPHA});
    ASSERT_TRUE(driver.tap(on(Vec2(25, 25))));
    // The screen has to be drawn once more with the stroke in the canvas before its pixels are
    // read.
    driver.step();
    const Color4B wiped = driver.pixelAt(on(Vec2(25, 25)));
    const Color4B kept = driver.pixelAt(on(Vec2(10, 10)));
    // The blending scales the alpha on screen as well, so it is set to 255 here and only the
    // colour is compared.
    EXPECT_TRUE(near(Color4B(wiped.r, wiped.g, wiped.b, 255), Color4B::BLACK)) << describe(wiped);
    EXPECT_TRUE(near(Color4B(kept.r, kept.g, kept.b, 255), Color4B::RED)) << describe(kept);
}

}  // namespace

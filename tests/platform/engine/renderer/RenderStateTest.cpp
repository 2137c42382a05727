#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/renderer/RenderState.h"

using engine::Rect;
using engine::RenderState;
using Box = RenderState::PixelBox;

namespace {

std::string show(const Box& b) {
    return "(" + std::to_string(b.x) + ", " + std::to_string(b.y) + ", " + std::to_string(b.width) + ", " +
           std::to_string(b.height) + ")";
}

}  // namespace

// The box a clip hands GL: whole pixels as before for every box inside the viewport, and for any
// other box one that GL takes (the conversion of a huge or NaN float to an int is undefined).
TEST(RenderStateScissor, BoxesAreWholePixelsCutToTheViewport) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Box screen{0, 0, 1363, 768};
    // No border at a wider frame: the viewport starts left of the frame.
    const Box wide{-100, 0, 1563, 768};
    struct Case {
        const char* what;
        Rect box;
        Box viewport;
        Box expected;
    } cases[] = {
        {"inside: origin and size each dropped toward zero",
         Rect(10.7f, 20.2f, 30.9f, 40.5f),
         screen,
         {10, 20, 30, 40}},
        {"the whole viewport", Rect(0, 0, 1363, 768), screen, {0, 0, 1363, 768}},
        {"past the right and top edges", Rect(1300, 700, 500, 500), screen, {1300, 700, 63, 68}},
        {"left of and below the viewport", Rect(-50, -20, 100, 100), screen, {0, 0, 50, 80}},
        {"a negative origin inside a viewport that has one",
         Rect(-80, 0, 100, 100),
         wide,
         {-80, 0, 100, 100}},
        {"a scroll view of absurd height", Rect(100, 100, 200, 1e30f), screen, {100, 100, 200, 668}},
        {"absurd on every side", Rect(-1e30f, -1e30f, 3e30f, 3e30f), screen, {0, 0, 1363, 768}},
        {"infinitely tall", Rect(100, 100, 200, inf), screen, {100, 100, 200, 668}},
        {"wholly outside", Rect(2000, 2000, 10, 10), screen, {1363, 768, 0, 0}},
        {"NaN height", Rect(100, 100, 200, nan), screen, {0, 0, 0, 0}},
        {"NaN origin", Rect(nan, 100, 200, 200), wide, {-100, 0, 0, 0}},
        {"negative size", Rect(100, 100, -20, 50), screen, {0, 100, 0, 50}},
    };
    for (const Case& c : cases) {
        const Box got = RenderState::scissorPixels(c.box, c.viewport);
        EXPECT_TRUE(got == c.expected) << c.what << ": " << show(got) << " instead of " << show(c.expected);
        EXPECT_GE(got.width, 0) << c.what;
        EXPECT_GE(got.height, 0) << c.what;
    }
}

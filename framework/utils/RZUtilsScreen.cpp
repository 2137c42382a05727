/*
 * Converts between design units and runtime pixels with the scale factors and viewport origin of
 * the director's GL view, read afresh on each call, so that view must exist first.
 */
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "framework/utils/RZUtils.h"

namespace {

const engine::GLView* view() {
    return engine::Director::getInstance()->getOpenGLView();
}

// How many times the viewport origin an alignment adds.
int originFactor(RZAlignment alignment) {
    switch (alignment) {
        case RZAlignmentCenter:
            return 1;
        case RZAlignmentRightTop:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

// With scale 2 and viewport origin 10, x = 5 gives 20 for centre, 30 for right-top and 10 for
// other alignments. The cast drops the fraction.
int RZUtils::design2RuntimeX(int x, RZAlignment alignment) {
    return static_cast<int>(view()->getScaleX() * static_cast<float>(x) +
                            static_cast<float>(originFactor(alignment)) * view()->getViewPortRect().origin.x);
}

int RZUtils::design2RuntimeY(int y, RZAlignment alignment) {
    return static_cast<int>(view()->getScaleY() * static_cast<float>(y) +
                            static_cast<float>(originFactor(alignment)) * view()->getViewPortRect().origin.y);
}

int RZUtils::design2RuntimeW(int w) {
    return static_cast<int>(static_cast<float>(w) * view()->getScaleX());
}

int RZUtils::design2RuntimeH(int h) {
    return static_cast<int>(static_cast<float>(h) * view()->getScaleY());
}

// Keeps the fraction that design2RuntimeW cuts: at scale 1.5 a width of 3 becomes 4, and 4
// converts back to about 2.67.
float RZUtils::runtime2DesignW(int w) {
    return static_cast<float>(w) / view()->getScaleX();
}

float RZUtils::runtime2DesignH(int h) {
    return static_cast<float>(h) / view()->getScaleY();
}

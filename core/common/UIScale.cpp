/*
 * Computes width and height factors independently, so a 2726 by 768 visible area yields 2 and 1.
 */
#include "core/common/UIScale.h"

#include "engine/director/Director.h"

float TO_SCALE_WIDTH = 1.f;
float TO_SCALE_HEIGHT = 1.f;

namespace Common {

void updateUIScale() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    TO_SCALE_WIDTH = visible.width / 1363.f;
    TO_SCALE_HEIGHT = visible.height / 768.f;
}

}  // namespace Common

#include "core/common/UIScale.h"

#include "engine/director/Director.h"

// The factors themselves live with the start-up (core/app/ScaleFactors.cpp).

namespace Common {

void updateUIScale() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    TO_SCALE_WIDTH = visible.width / 1363.f;
    TO_SCALE_HEIGHT = visible.height / 768.f;
}

}  // namespace Common

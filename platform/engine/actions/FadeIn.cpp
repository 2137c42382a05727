/*
 * Fixes FadeTo's end opacity at 255; the fading itself is inherited.
 */
#include "engine/actions/FadeIn.h"

#include "engine/actions/FadeOut.h"

namespace engine {

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn();
    action->initWithOpacity(duration, 255);
    action->autorelease();
    return action;
}

FadeIn* FadeIn::clone() const {
    return create(_duration);
}
FadeTo* FadeIn::reverse() const {
    // Starts from whatever opacity the target has then, not necessarily 255.
    return FadeOut::create(_duration);
}

}  // namespace engine

/*
 * Fixes FadeTo's end opacity at 0, rebuilding copies and reverses from the duration alone.
 */
#include "engine/actions/FadeOut.h"

#include "engine/actions/FadeIn.h"

namespace engine {

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut();
    action->initWithOpacity(duration, 0);
    action->autorelease();
    return action;
}

FadeOut* FadeOut::clone() const {
    // A fresh action, carrying over no progress.
    return create(_duration);
}
FadeTo* FadeOut::reverse() const {
    return FadeIn::create(_duration);
}

}  // namespace engine

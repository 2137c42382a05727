/*
 * Draws a sprite and its subtree with a subtracting blend equation by queueing one command that
 * sets it before their draws and another that puts Add back after them.
 */
#include "framework/sprites/RZSpriteBlendEquation.h"

#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"

RZSpriteBlendEquation* RZSpriteBlendEquation::create(const char* file) {
    return createLoaded(new RZSpriteBlendEquation(), file);
}

void RZSpriteBlendEquation::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
                                  uint32_t parentFlags) {
    if (!renderer || !isVisible()) {
        RZSprite::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The two commands bracket the subtree's draws in the queue; both run at the sprite's global z.
    _beforeVisitCommand.init(_globalZOrder, [this] { onBeforeVisitScissor(); });
    // The queue is given the address of a member, so the sprite has to stay alive until the
    // renderer has run the command.
    renderer->addCommand(&_beforeVisitCommand);
    RZSprite::visit(renderer, parentTransform, parentFlags);
    _afterVisitCommand.init(_globalZOrder, [this] { onAfterVisitScissor(); });
    renderer->addCommand(&_afterVisitCommand);
}

// Reads the mode when the command runs, not during visit. Any other mode leaves the equation as it
// is, and the closing command then resets nothing.
void RZSpriteBlendEquation::onBeforeVisitScissor() {
    using engine::RenderState;
    if (_blendMode == kBlendSubtract)
        RenderState::setBlendEquation(RenderState::BlendEquation::Subtract);
    else if (_blendMode == kBlendReverseSubtract)
        RenderState::setBlendEquation(RenderState::BlendEquation::ReverseSubtract);
}

void RZSpriteBlendEquation::onAfterVisitScissor() {
    if (_blendMode == kBlendSubtract || _blendMode == kBlendReverseSubtract)
        engine::RenderState::setBlendEquation(engine::RenderState::BlendEquation::Add);
}

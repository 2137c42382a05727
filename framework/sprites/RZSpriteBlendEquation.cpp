#include "framework/sprites/RZSpriteBlendEquation.h"

#include <GLES2/gl2.h>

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
    renderer->addCommand(&_beforeVisitCommand);
    RZSprite::visit(renderer, parentTransform, parentFlags);
    _afterVisitCommand.init(_globalZOrder, [this] { onAfterVisitScissor(); });
    renderer->addCommand(&_afterVisitCommand);
}

void RZSpriteBlendEquation::onBeforeVisitScissor() {
    if (_blendMode == kBlendSubtract)
        glBlendEquation(GL_FUNC_SUBTRACT);
    else if (_blendMode == kBlendReverseSubtract)
        glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
}

void RZSpriteBlendEquation::onAfterVisitScissor() {
    if (_blendMode == kBlendSubtract || _blendMode == kBlendReverseSubtract) glBlendEquation(GL_FUNC_ADD);
}

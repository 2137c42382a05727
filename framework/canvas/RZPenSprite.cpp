/*
 * Makes brush sprites and draws them in one of two ways, depending on the canvas's render-queue
 * mode. Both factories pick the shader program before handing the sprite out, and draw then either
 * defers to the engine sprite or issues the quad at once.
 */
#include "framework/canvas/RZPenSprite.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/RenderState.h"
#include "engine/textures/Texture2D.h"
#include "framework/canvas/RZCanvas.h"

using engine::GLProgram;

RZPenSprite* RZPenSprite::create(const std::string& file) {
    auto* sprite = new RZPenSprite();
    if (sprite->initWithFile(file)) {
        sprite->useImmediateProgramWhenNeeded();
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

RZPenSprite* RZPenSprite::createWithTexture(engine::Texture2D* texture) {
    auto* sprite = new RZPenSprite();
    if (sprite->initWithTexture(texture)) {
        sprite->useImmediateProgramWhenNeeded();
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

void RZPenSprite::useImmediateProgramWhenNeeded() {
    // The mode is read here once, at creation, but on every call in draw, so it should be settled
    // before brushes are made.
    if (RZCanvas::isUseRenderQueueMode()) return;
    GLProgram* program = GLProgram::getNamed(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    if (program) setProgramState(engine::ProgramState::getOrCreate(program));
}

void RZPenSprite::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) {
    if (RZCanvas::isUseRenderQueueMode()) {
        engine::Sprite::draw(renderer, transform, flags);
        return;
    }
    engine::ProgramState* state = getProgramState();
    if (!_texture || !state) return;
    // Has to precede the quad: it binds the program with this transform, and the vertices in _quad
    // are still in node space.
    state->apply(transform);
    engine::RenderState::drawQuadNow(_quad, _texture->getName(), _blendFunc);
}

#include "framework/canvas/RZPenSprite.h"

#include <GLES2/gl2.h>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLState.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/ProgramState.h"
#include "engine/textures/Texture2D.h"
#include "framework/canvas/RZCanvas.h"

using engine::GLProgram;
using engine::GLState;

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
    if (RZCanvas::isUseRenderQueueMode()) return;
    GLProgram* program =
        engine::ProgramCache::getInstance()->get(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    if (program) setProgramState(engine::ProgramState::getOrCreate(program));
}

void RZPenSprite::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) {
    if (RZCanvas::isUseRenderQueueMode()) {
        engine::Sprite::draw(renderer, transform, flags);
        return;
    }
    engine::ProgramState* state = getProgramState();
    if (!_texture || !state) return;
    state->apply(transform);
    GLState::enableVertexAttribs(GLState::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GLState::bindTexture2D(_texture->getName());
    GLState::blendFunc(_blendFunc.src, _blendFunc.dst);
    // Client-side vertices: no buffer may be bound while they are read.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const auto* base = reinterpret_cast<const char*>(&_quad);
    const GLsizei stride = sizeof(engine::V3F_C4B_T2F);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride, base + 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 12);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride, base + 16);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

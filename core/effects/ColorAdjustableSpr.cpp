/*
 * Draws a sprite through a shared shader program whose three uniforms hold its colour shift. Both
 * factories load the picture first and then attach the program through initGLProgram, and a
 * failure in either step gives null. The setters keep the value in a field for the getters and
 * pass it on to the sprite's program state.
 */
#include "core/effects/ColorAdjustableSpr.h"

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/renderer/ProgramState.h"
#include "framework/sprites/RZSpriteShader.h"

namespace {

// Deletes the sprite when init fails, else hands it to the autorelease pool. The callers do the
// new themselves, as the constructor is protected and out of reach here.
template <typename Init>
ColorAdjustableSpr* made(ColorAdjustableSpr* sprite, Init init) {
    if (!init(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

}  // namespace

ColorAdjustableSpr* ColorAdjustableSpr::create(const char* file, bool premultiplied) {
    if (!file) return nullptr;
    return made(new ColorAdjustableSpr(), [&](ColorAdjustableSpr* s) {
        return s->RZSprite::initWithFile(file, premultiplied) && s->initGLProgram();
    });
}

ColorAdjustableSpr* ColorAdjustableSpr::createWithTexture(engine::Texture2D* texture) {
    if (!texture) return nullptr;
    return made(new ColorAdjustableSpr(),
                [&](ColorAdjustableSpr* s) { return s->initWithTexture(texture) && s->initGLProgram(); });
}

// The shader path doubles as the cache key, so the file is read only when no program is registered
// under it. An unreadable or empty file makes the whole creation fail.
bool ColorAdjustableSpr::initGLProgram() {
    engine::GLProgram* program = RZSpriteShader::getShader(kShaderFile);
    if (!program) {
        const std::string source = engine::FileUtils::getInstance()->getStringFromFile(kShaderFile);
        if (source.empty()) {
            engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "ColorAdjustableSpr",
                             (std::string("cannot read ") + kShaderFile).c_str());
            return false;
        }
        program = RZSpriteShader::addShader(kShaderFile, source);
        if (!program) return false;
    }
    // The program has to be set before the values, since the setters write to the current program
    // state.
    setProgram(program);
    setHue(0.f);
    setSat(0.f);
    setL(0.f);
    return true;
}

// Without a program state only the field changes, and the value isn't sent later.
void ColorAdjustableSpr::setHue(float hue) {
    _hue = hue;
    if (engine::ProgramState* state = getProgramState()) state->setUniformFloat("uH", hue);
}

void ColorAdjustableSpr::setSat(float sat) {
    _sat = sat;
    if (engine::ProgramState* state = getProgramState()) state->setUniformFloat("uS", sat);
}

void ColorAdjustableSpr::setL(float l) {
    _l = l;
    if (engine::ProgramState* state = getProgramState()) state->setUniformFloat("uL", l);
}

/*
 * Loads a particle system from a file and, on request, sounds the effect named after that file
 * once loading has succeeded.
 */
#include "core/helpers/ParticleSystemQuadEx.h"

#include "core/sound/Common.h"

ParticleSystemQuadEx* ParticleSystemQuadEx::create(const char* plist, bool withSound) {
    if (!plist) return nullptr;
    auto* system = new ParticleSystemQuadEx();
    if (!system->initWithFile(plist)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    if (withSound) playSoundEffect(plist);
    return system;
}

void ParticleSystemQuadEx::playSoundEffect(const char* path) {
    if (!path) return;
    const std::string text(path);
    const size_t slash = text.rfind('/');
    const size_t dot = text.rfind('.');
    // The last dot must follow the last slash: in "a.b/c" it belongs to the folder, so nothing is
    // played.
    if (slash == std::string::npos || dot == std::string::npos || dot < slash) return;
    const std::string key = "Effect:" + text.substr(slash + 1, dot - slash - 1);
    if (Common::sound.hasSoundKey(key)) Common::sound.play(key);
}

#pragma once

#include <string>

#include "engine/particles/ParticleSystemQuad.h"

// A particle system that can sound its own effect: the sound key "Effect:" + the file's base name
// ("particles/correct01.plist" sounds "Effect:correct01"), when the sound table has it.
class ParticleSystemQuadEx : public engine::ParticleSystemQuad {
public:
    // Null when the file cannot be read; autoreleased otherwise.
    static ParticleSystemQuadEx* create(const char* plist, bool withSound);
    // Nothing for a path without a folder or an extension, or a key the table lacks.
    static void playSoundEffect(const char* path);

    ~ParticleSystemQuadEx() override = default;

protected:
    ParticleSystemQuadEx() = default;
};

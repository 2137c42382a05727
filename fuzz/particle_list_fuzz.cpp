// Particle lists: the settings, the embedded or named texture, and a few steps of the system.
#include <cstddef>
#include <cstdint>

#include "FuzzHost.h"
#include "MemoryFileUtils.h"
#include "engine/particles/ParticleSystemQuad.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzhost::quietLogs();
    fuzzhost::bootEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20) || !fuzzhost::bootEngine()) return 0;
    MemoryFileUtils* files = MemoryFileUtils::install();
    // Beside the fixtures, so a list naming one of their pictures finds it.
    const std::string name = fuzzhost::fixturesDir() + "/label/input.plist";
    files->setFile(name, data, size);
    if (engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::create(name)) {
        // Bounded, whatever the list asks for: a hostile maximum costs time, not findings.
        if (system->getTotalParticles() <= 2000)
            for (int i = 0; i < 4; ++i) system->update(0.25f);
    }
    fuzzhost::afterInput();
    return 0;
}

// Texture atlas text, both dialects; pages resolve against the skeleton fixtures.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzHost.h"
#include "skeleton/Atlas.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzhost::quietLogs();
    fuzzhost::bootEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The 1 MiB cap also keeps the size within int for the cast below.
    if (size > (1u << 20)) return 0;
    static const std::string dir = fuzzhost::fixturesDir() + "/skeleton/";
    spAtlas* atlas =
        spAtlas_create(reinterpret_cast<const char*>(data), static_cast<int>(size), dir.c_str(), nullptr);
    if (atlas) spAtlas_findRegion(atlas, "head");
    // Runs for a null atlas as well. It comes before afterInput, so the texture sweep follows the
    // atlas's disposal.
    spAtlas_dispose(atlas);
    fuzzhost::afterInput();
    return 0;
}

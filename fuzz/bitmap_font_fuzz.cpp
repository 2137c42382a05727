// Bitmap font descriptions (.fnt text).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzHost.h"
#include "engine/label/BMFontConfiguration.h"

// Only text is parsed here, so the engine is not booted and afterInput skips the texture cache.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzhost::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    engine::BMFontConfiguration config;
    std::string error;
    // The input goes in with its length, so zero bytes reach the parser too.
    config.parse(std::string(reinterpret_cast<const char*>(data), size), &error);
    fuzzhost::afterInput();
    return 0;
}

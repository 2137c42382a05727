// XML property lists (particle lists, sprite sheets), read through the file layer.
#include <cstddef>
#include <cstdint>

#include "FuzzHost.h"
#include "MemoryFileUtils.h"
#include "engine/value/Value.h"

namespace {

// Reads each value as integer, float and string whatever its type, then descends into maps and
// vectors. The sum only gives the reads a result.
size_t touch(const engine::Value& v, int depth) {
    size_t n = static_cast<size_t>(v.asInt()) + static_cast<size_t>(v.asFloat() > 0.f) + v.asString().size();
    // Bounds the recursion: containers down to depth 64 are opened, and a value at depth 65 is
    // still read but its children are not.
    if (depth > 64) return n;
    if (v.getType() == engine::Value::Type::MAP)
        for (const auto& kv : v.asValueMap()) n += touch(kv.second, depth + 1);
    if (v.getType() == engine::Value::Type::VECTOR)
        for (const auto& item : v.asValueVector()) n += touch(item, depth + 1);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzhost::quietLogs();
    // Reading lists needs the file layer but no scene or GL, so the engine is not booted.
    MemoryFileUtils::install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    MemoryFileUtils* files = MemoryFileUtils::install();
    files->setFile("fuzz/input.plist", data, size);
    // The same bytes are read as a map and as a vector, since the root of a list may be either.
    engine::ValueMap map = files->getValueMapFromFile("fuzz/input.plist");
    engine::ValueVector list = files->getValueVectorFromFile("fuzz/input.plist");
    volatile size_t sink = touch(engine::Value(map), 0) + touch(engine::Value(list), 0);
    (void)sink;
    fuzzhost::afterInput();
    return 0;
}

// The JSON item tree under every layout, skeleton and timeline reader.
#include <cstddef>
#include <cstdint>

#include "FuzzHost.h"
#include "engine/json/Json.h"

namespace {

// Touches every item the way the readers do.
size_t walk(Json* item, int depth) {
    // Adds up something from each field, so that the reads have a result. The sum has no meaning
    // of its own, and negative integers simply wrap in size_t.
    size_t n = 0;
    for (Json* c = item ? item->child : nullptr; c; c = c->next) {
        n += static_cast<size_t>(c->valueInt) + static_cast<size_t>(c->valueFloat > 0.f);
        // The lookup goes through the parent by name, so with duplicate names it need not return c
        // itself.
        if (c->name) n += Json_getItem(item, c->name) != nullptr;
        if (c->valueString) n += c->valueString[0] != 0;
        n += walk(c, depth + 1);
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzhost::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Json* root = Json_createWithLength(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (root) {
        // Storing the sum in a volatile keeps the walk from being optimized away.
        volatile size_t sink = walk(root, 0);
        (void)sink;
        // The typed getters run on whatever the root is, with defaults for missing keys.
        Json_getString(root, "name", "");
        Json_getInt(root, "x", 0);
        Json_getFloat(root, "y", 0.f);
    }
    Json_dispose(root);
    fuzzhost::afterInput();
    return 0;
}

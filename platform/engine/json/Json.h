#pragma once

#include <memory>

// The JSON item tree read by the skeleton runtime and the layout layers: a parsed document as a tree
// of items linked child -> next, in document order. Parsing is done by RapidJSON; this is only the
// small C-style API that the callers walk.
//
// Thread-safe: no shared state, so preloader workers may parse at the same time.

enum JsonType {
    Json_False = 0,
    Json_True = 1,
    Json_NULL = 2,
    Json_Number = 3,
    Json_String = 4,
    Json_Array = 5,
    Json_Object = 6,
};

struct Json {
    Json* next = nullptr;
    Json* child = nullptr;
    int type = Json_NULL;
    int size = 0;                       // number of children of an array or object
    const char* name = nullptr;         // key inside an object, else null
    const char* valueString = nullptr;  // string items only
    int valueInt = 0;                   // numbers (truncated) and booleans (1 / 0)
    float valueFloat = 0.f;
};

// Root item, or null with the reason in Json_getError (per thread) and one log line. The whole
// document (items, names, texts) is one allocation owned by the root.
Json* Json_create(const char* text);
// Same for text that is not NUL-terminated.
Json* Json_createWithLength(const char* text, int length);
// Only ever the root that Json_create gave; null is ignored.
void Json_dispose(Json* root);
// Owns a root that Json_create gave and disposes it when it goes.
struct JsonDisposer {
    void operator()(Json* root) const { Json_dispose(root); }
};
using JsonDocument = std::unique_ptr<Json, JsonDisposer>;
// Last parse error of this thread; a successful parse clears it to an empty text.
const char* Json_getError();

// First child whose name matches `key` ignoring letter case; null when absent.
Json* Json_getItem(Json* object, const char* key);
// Typed getters with a default for an absent key. Numbers give their value (int truncated), true
// gives 1, false and null give 0, strings give 0 to the number getters; a present item that is not a
// string gives the default to Json_getString.
const char* Json_getString(Json* object, const char* key, const char* defaultValue);
int Json_getInt(Json* object, const char* key, int defaultValue);
float Json_getFloat(Json* object, const char* key, float defaultValue);

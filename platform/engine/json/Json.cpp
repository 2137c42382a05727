/*
 * Parses JSON text into a tree of linked Json items and looks members up in it. RapidJSON's reader
 * streams events into TreeBuilder, which collects items and texts by index; build then lays them
 * out in one malloc block with the root first, so disposing of a document is a single free. A
 * failed parse returns null and leaves its reason in a per-thread string, which the next
 * successful parse on that thread clears. The getters scan the child list and leave the tree
 * unchanged.
 */
#include "engine/json/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace {

// Deeper documents are refused rather than walked: no asset comes near this, and it keeps a
// hostile file from costing unbounded memory per level.
constexpr size_t kMaxDepth = 512;
// Offset 0 is a real text position, so the largest value marks an item without a name or string.
constexpr uint32_t kNoText = UINT32_MAX;

thread_local std::string t_lastError;

// Casting an out-of-range double to int is undefined, so it is clamped first: 3e9 gives INT_MAX,
// while 2.9 is cut to 2.
int narrowInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT_MAX;
    if (d <= -2147483648.0) return INT_MIN;
    return static_cast<int>(d);
}

// Keeps large numbers finite: 1e300 becomes FLT_MAX.
float narrowFloat(double d) {
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

// Items are collected by index while RapidJSON streams the document, then laid out in one block:
// the items first (the root at the start, so the block is freed through the root), then every
// name and string text.
struct PendingItem {
    int type;
    int size = 0;
    // Links are indices, not pointers, because the vector moves its items as it grows; -1 means
    // none.
    int child = -1;
    int next = -1;
    uint32_t name = kNoText;
    uint32_t text = kNoText;
    int valueInt = 0;
    float valueFloat = 0.f;
};

// RapidJSON calls these handlers in document order, and a false answer stops the parse. `_open` is
// the stack of containers still being filled.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
public:
    bool tooDeep = false;

    // Layout files run about one item per 20 bytes and a third of their bytes are names and texts;
    // reserving that much up front saves most of the regrowing.
    void reserveFor(size_t textLength) {
        // For 2000 bytes this reserves 116 items and 682 text bytes; both can still grow.
        _items.reserve(textLength / 20 + 16);
        _texts.reserve(textLength / 3 + 16);
    }

    bool Null() { return add(Json_NULL) >= 0; }
    bool Bool(bool b) {
        int i = add(b ? Json_True : Json_False);
        _items[i].valueInt = b ? 1 : 0;
        _items[i].valueFloat = b ? 1.f : 0.f;
        return true;
    }
    bool Int(int v) { return number(v); }
    bool Uint(unsigned v) { return number(v); }
    // Going through double, 5000000000 ends as INT_MAX in valueInt and about 5e9 in valueFloat.
    bool Int64(int64_t v) { return number(static_cast<double>(v)); }
    bool Uint64(uint64_t v) { return number(static_cast<double>(v)); }
    bool Double(double v) { return number(v); }
    bool String(const char* s, rapidjson::SizeType length, bool) {
        int i = add(Json_String);
        _items[i].text = storeText(s, length);
        return true;
    }
    bool Key(const char* s, rapidjson::SizeType length, bool) {
        // Kept until the next add, which is the value belonging to this key.
        _pendingName = storeText(s, length);
        return true;
    }
    bool StartObject() { return open(Json_Object); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(Json_Array); }
    bool EndArray(rapidjson::SizeType) { return close(); }

    Json* build() const {
        if (_items.empty()) return nullptr;
        // Items go first because malloc's alignment suits them, while texts may start at any byte.
        size_t itemBytes = _items.size() * sizeof(Json);
        char* block = static_cast<char*>(std::malloc(itemBytes + _texts.size()));
        if (!block) return nullptr;
        Json* out = reinterpret_cast<Json*>(block);
        char* texts = block + itemBytes;
        if (!_texts.empty()) std::memcpy(texts, _texts.data(), _texts.size());
        // The block is raw memory, so the items are constructed in place before being filled.
        // Indices can become pointers now because the addresses are final.
        for (size_t i = 0; i < _items.size(); ++i) new (&out[i]) Json();
        for (size_t i = 0; i < _items.size(); ++i) {
            const PendingItem& p = _items[i];
            Json& j = out[i];
            j.type = p.type;
            j.size = p.size;
            j.child = p.child >= 0 ? &out[p.child] : nullptr;
            j.next = p.next >= 0 ? &out[p.next] : nullptr;
            j.name = p.name != kNoText ? texts + p.name : nullptr;
            j.valueString = p.text != kNoText ? texts + p.text : nullptr;
            j.valueInt = p.valueInt;
            j.valueFloat = p.valueFloat;
        }
        return out;
    }

private:
    struct Open {
        int item;
        // -1 until the first child arrives; afterwards it lets a sibling be linked without walking
        // the list.
        int lastChild;
    };

    bool number(double d) {
        int i = add(Json_Number);
        _items[i].valueInt = narrowInt(d);
        _items[i].valueFloat = narrowFloat(d);
        return true;
    }

    int add(int type) {
        int index = static_cast<int>(_items.size());
        // This may move the vector, so references into it are taken only afterwards.
        _items.push_back(PendingItem{type});
        if (!_open.empty()) {
            Open& parent = _open.back();
            PendingItem& p = _items[parent.item];
            // Array elements and the root stay without a name.
            if (p.type == Json_Object) _items[index].name = _pendingName;
            if (parent.lastChild < 0) {
                p.child = index;
            } else {
                _items[parent.lastChild].next = index;
            }
            parent.lastChild = index;
            ++p.size;
        }
        _pendingName = kNoText;
        return index;
    }

    bool open(int type) {
        // With 512 containers open, the 513th is refused.
        if (_open.size() >= kMaxDepth) {
            tooDeep = true;
            return false;
        }
        int index = add(type);
        _open.push_back({index, -1});
        return true;
    }

    bool close() {
        _open.pop_back();
        return true;
    }

    uint32_t storeText(const char* s, size_t length) {
        // An offset stays right when the string moves. Storing "ab" and then "c" gives 0 and 3,
        // counting the terminating zero.
        uint32_t offset = static_cast<uint32_t>(_texts.size());
        _texts.append(s, length);
        _texts.push_back('\0');
        return offset;
    }

    std::vector<PendingItem> _items;
    std::vector<Open> _open;
    std::string _texts;
    uint32_t _pendingName = kNoText;
};

Json* fail(std::string reason) {
    t_lastError = std::move(reason);
    engine::log("JSON: %s", t_lastError.c_str());
    return nullptr;
}

// Folds ASCII letters only, whatever the locale; other UTF-8 bytes must match exactly.
bool sameIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

}  // namespace

Json* Json_create(const char* text) {
    if (!text) return fail("no text to parse");
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(INT_MAX)) return fail("text too long");
    return Json_createWithLength(text, static_cast<int>(length));
}

Json* Json_createWithLength(const char* text, int length) {
    if (!text || length < 0) return fail("no text to parse");
    rapidjson::MemoryStream stream(text, static_cast<size_t>(length));
    TreeBuilder builder;
    builder.reserveFor(static_cast<size_t>(length));
    rapidjson::Reader reader;
    // The iterative parser tracks nesting on its own heap stack, so deep input does not use up the
    // call stack.
    rapidjson::ParseResult result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, builder);
    if (result.IsError()) {
        // A handler's refusal reaches the result only as a general termination code, so the flag
        // supplies the real reason.
        if (builder.tooDeep) {
            return fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels at offset " +
                        std::to_string(result.Offset()));
        }
        return fail(std::string(rapidjson::GetParseError_En(result.Code())) + " at offset " +
                    std::to_string(result.Offset()));
    }
    Json* root = builder.build();
    if (!root) return fail("out of memory");
    t_lastError.clear();
    return root;
}

void Json_dispose(Json* root) {
    // Every item and text of a document lives in the block that starts with its root.
    std::free(root);
}

// The pointer is good until the next parse on this thread changes the string.
const char* Json_getError() {
    return t_lastError.c_str();
}

Json* Json_getItem(Json* object, const char* key) {
    if (!object || !key) return nullptr;
    // The first match in document order wins: if "Name" comes before "name", either key finds
    // "Name".
    for (Json* c = object->child; c; c = c->next) {
        if (c->name && sameIgnoringCase(c->name, key)) return c;
    }
    return nullptr;
}

const char* Json_getString(Json* object, const char* key, const char* defaultValue) {
    Json* item = Json_getItem(object, key);
    // The text lies in the document's block, so it must not be used after Json_dispose.
    return item && item->type == Json_String ? item->valueString : defaultValue;
}

int Json_getInt(Json* object, const char* key, int defaultValue) {
    Json* item = Json_getItem(object, key);
    // The type is not checked: a string or null gives 0 and true gives 1. The default is used only
    // when no item is found.
    return item ? item->valueInt : defaultValue;
}

float Json_getFloat(Json* object, const char* key, float defaultValue) {
    Json* item = Json_getItem(object, key);
    return item ? item->valueFloat : defaultValue;
}

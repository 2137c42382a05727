/*
 * Converts progress values between the key-value store's text and ints, flags and lists. Reads
 * fetch the text and parse it strictly; empty text counts as absent and quietly gives the default
 * or an empty list, while unusable text gives the fallback. Single numbers and list entries go
 * through the same integer parser, so they accept the same forms. Plain reads do not repair the
 * store; the ranged integer read does, by writing its clamped value back.
 */
#include "core/day/ProgressStore.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/store/KeyValueStore.h"

namespace {

engine::KeyValueStore* store() {
    return engine::KeyValueStore::getInstance();
}

void logBadValue(const char* key, const std::string& text, const char* kind) {
    engine::logPrint(engine::LogPriority::Warn, "GameManager",
                     "stored \"%s\" is not %s (\"%s\"); using the default", key, kind, text.c_str());
}

}  // namespace

// The digits are checked by hand because strtol alone would skip leading spaces and read "12a" as
// 12. "+7" gives 7, a lone "-" is refused, and out is left untouched on failure.
bool ProgressStore::parseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    size_t start = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (start == text.size()) return false;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number. The int limits catch values such as 3000000000 where long is wider
    // than int.
    errno = 0;
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

int ProgressStore::readInt(const char* key, int defaultValue) {
    std::string text = store()->getStringForKey(key);
    if (text.empty()) return defaultValue;
    int value = 0;
    if (parseInt(text, value)) return value;
    logBadValue(key, text, "a whole number");
    return defaultValue;
}

// With limits 0 to 89, a stored 120 is returned and stored as 89. The default passes through the
// same check, so one outside the limits is clamped and stored too.
int ProgressStore::readInt(const char* key, int defaultValue, int low, int high) {
    const int value = readInt(key, defaultValue);
    if (value >= low && value <= high) return value;
    const int clamped = value < low ? low : high;
    engine::logPrint(engine::LogPriority::Warn, "GameManager",
                     "stored \"%s\" is %d, outside %d to %d; clamped to %d", key, value, low, high, clamped);
    writeInt(key, clamped);
    return clamped;
}

bool ProgressStore::readBool(const char* key, bool defaultValue) {
    std::string text = store()->getStringForKey(key);
    if (text.empty()) return defaultValue;
    // The match is exact: "True" or "1" counts as unreadable and gives the default.
    if (text == "true") return true;
    if (text == "false") return false;
    logBadValue(key, text, "true or false");
    return defaultValue;
}

void ProgressStore::writeInt(const char* key, int value) {
    store()->setIntegerForKey(key, value);
    store()->flush();
}

void ProgressStore::beginTransaction() {
    store()->begin();
}

void ProgressStore::commitTransaction() {
    store()->commit();
}

void ProgressStore::writeBool(const char* key, bool value) {
    store()->setBoolForKey(key, value);
    store()->flush();
}

// With fallback 7, 8, 9 the text "4,,x" gives 4, 8, 9 and sets bad. A trailing comma counts as one
// more, unreadable entry.
std::vector<int> ProgressStore::parseList(const std::string& text, const std::vector<int>& fallback,
                                          bool& bad) {
    std::vector<int> list;
    bad = false;
    if (text.empty()) return list;
    size_t from = 0;
    while (true) {
        size_t comma = text.find(',', from);
        std::string entry = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        int value = 0;
        if (!parseInt(entry, value)) {
            // A bad entry is replaced rather than dropped, so the entries after it keep their
            // positions.
            value = list.size() < fallback.size() ? fallback[list.size()] : 0;
            bad = true;
        }
        list.push_back(value);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return list;
}

std::vector<int> ProgressStore::readList(const char* key, const std::vector<int>& fallback, bool& bad) {
    return parseList(store()->getStringForKey(key), fallback, bad);
}

std::vector<int> ProgressStore::readList(const char* key, const std::vector<int>& fallback) {
    bool bad = false;
    std::vector<int> list = readList(key, fallback, bad);
    if (bad) logBadValue(key, store()->getStringForKey(key), "a list of whole numbers");
    return list;
}

// An empty list is stored as empty text, which later reads the same as an absent key.
void ProgressStore::writeList(const char* key, const std::vector<int>& list) {
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(list[i]);
    }
    store()->setStringForKey(key, text);
    store()->flush();
}

// Changes the list in place and stores nothing; the caller has to write it back.
bool ProgressStore::clampEach(std::vector<int>& list, int low, int high) {
    bool outside = false;
    for (int& v : list) {
        if (v >= low && v <= high) continue;
        v = v < low ? low : high;
        outside = true;
    }
    return outside;
}

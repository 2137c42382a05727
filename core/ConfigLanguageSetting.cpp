/*
 * Keeps the current language as a number and a name, and mirrors the number in the key-value
 * store. The first instance() call reads the store through queryUsedLanguage, which falls back to
 * the device language; setCurLanguage goes the other way, from caller to store to fields. Both
 * derive the name with calcLanguageName, so number and name change together, and the built-in
 * tables compare that name to decide on a rebuild.
 */
#include "core/ConfigLanguageSetting.h"

#include "engine/base/Log.h"
#include "engine/store/KeyValueStore.h"

namespace {

constexpr const char* kLanguageKey = "LanguageType";

// Accepts an optional '-' and one to ten digits: "-12" passes, while "-", "+5" and eleven digits
// fail.
bool isPlainNumber(const std::string& text) {
    const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == sign || text.size() > sign + 10) return false;
    for (size_t i = sign; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// A stored value that is no number reads as whatever its leading digits give (launch sets the
// language again at once); the line says so, with the size rather than the text, which may be huge.
void reportUnreadableValue(engine::KeyValueStore* store) {
    const std::string text = store->getStringForKey(kLanguageKey, "");
    // Empty text also stands for a missing key, which is a normal state and gets no warning.
    if (text.empty() || isPlainNumber(text)) return;
    engine::logPrint(engine::LogPriority::Warn, "ConfigLanguageSetting",
                     "stored \"%s\" is not a language number (%zu bytes); it is read as %d", kLanguageKey,
                     text.size(), store->getIntegerForKey(kLanguageKey, -1));
}

}  // namespace

ConfigLanguageSetting* ConfigLanguageSetting::s_pInstance = nullptr;

ConfigLanguageSetting* ConfigLanguageSetting::instance() {
    if (s_pInstance == nullptr) {
        s_pInstance = new ConfigLanguageSetting();
        s_pInstance->queryUsedLanguage();
    }
    return s_pInstance;
}

// The next instance() reads the store afresh; pointers handed out earlier dangle after this.
void ConfigLanguageSetting::release() {
    delete s_pInstance;
    s_pInstance = nullptr;
}

int ConfigLanguageSetting::queryUsedLanguage() {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    reportUnreadableValue(store);
    int value = store->getIntegerForKey(kLanguageKey, -1);
    if (value == -1) value = engine::KeyValueStore::getDeviceLanguage();
    curLanguage = value;
    curLanguageName = calcLanguageName(value);
    return value;
}

// Values that share a name share tables: going from 6 to 40 stays "Default", so no table is
// rebuilt.
std::string ConfigLanguageSetting::calcLanguageName(int value) {
    switch (value) {
        case 0:
            return "English";
        case 1:
            return "Chinese";
        case 2:
            return "French";
        case 3:
            return "Italian";
        case 4:
            return "German";
        case 5:
            return "Spanish";
        case 7:
            return "Russian";
        case 8:
            return "Korean";
        case 9:
            return "Japanese";
        case 10:
            return "Hungarian";
        case 11:
            return "Portuguese";
        case 12:
            return "Arabic";
        default:
            return "Default";
    }
}

void ConfigLanguageSetting::setCurLanguage(int value) {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setIntegerForKey(kLanguageKey, value);
    store->flush();
    curLanguage = value;
    curLanguageName = calcLanguageName(value);
}

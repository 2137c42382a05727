#include "core/ConfigLanguageSetting.h"

#include "engine/store/KeyValueStore.h"

namespace {

constexpr const char* kLanguageKey = "LanguageType";

}  // namespace

ConfigLanguageSetting* ConfigLanguageSetting::s_pInstance = nullptr;

ConfigLanguageSetting* ConfigLanguageSetting::instance() {
    if (s_pInstance == nullptr) {
        s_pInstance = new ConfigLanguageSetting();
        s_pInstance->queryUsedLanguage();
    }
    return s_pInstance;
}

void ConfigLanguageSetting::release() {
    delete s_pInstance;
    s_pInstance = nullptr;
}

int ConfigLanguageSetting::queryUsedLanguage() {
    int value = engine::KeyValueStore::getInstance()->getIntegerForKey(kLanguageKey, -1);
    if (value == -1) value = engine::KeyValueStore::getDeviceLanguage();
    curLanguage = value;
    curLanguageName = calcLanguageName(value);
    return value;
}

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

#pragma once

#include <string>

// The current language, by the engine's language value and by name. Every built-in table is built
// for the current name and rebuilt on its next use after the name changes. Persisted as the
// integer "LanguageType"; absent or -1 follows the device language. Engine thread only.
class ConfigLanguageSetting {
public:
    // The first call creates the setting and reads the stored language.
    static ConfigLanguageSetting* instance();
    static void release();

    // Reads "LanguageType" (the device language when -1 or absent), adopts it and returns it.
    int queryUsedLanguage();

    // "English", "Chinese", ... ; "Default" for 6 and every value without a name of its own.
    static std::string calcLanguageName(int value);

    int getCurLanguage() const { return curLanguage; }
    std::string getCurLanguageName() const { return curLanguageName; }

    // Stores the language at once and adopts it. Tables notice on their next use.
    void setCurLanguage(int value);

private:
    ConfigLanguageSetting() = default;

    static ConfigLanguageSetting* s_pInstance;

    std::string curLanguageName;
    int curLanguage = 0;
};

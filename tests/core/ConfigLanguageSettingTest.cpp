#include <gtest/gtest.h>

#include "LanguageFixture.h"

class ConfigLanguage : public LanguageFixture {};

TEST_F(ConfigLanguage, StoredValueOrDeviceLanguageGivesTheName) {
    struct Case {
        bool stored;
        int value;
        int device;
        int expected;
        const char* name;
    } cases[] = {
        {false, 0, 0, 0, "English"},                               // nothing stored: the device's
        {false, 0, 9, 9, "Japanese"}, {true, -1, 4, 4, "German"},  // -1 stored also means the device's
        {true, 1, 0, 1, "Chinese"},   {true, 6, 0, 6, "Default"},   {true, 12, 0, 12, "Arabic"},
        {true, 13, 0, 13, "Default"}, {true, -7, 0, -7, "Default"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        engine::KeyValueStore::setDeviceLanguage(c.device);
        if (c.stored) engine::KeyValueStore::getInstance()->setIntegerForKey("LanguageType", c.value);
        ConfigLanguageSetting* setting = ConfigLanguageSetting::instance();
        EXPECT_EQ(setting->getCurLanguage(), c.expected) << c.name;
        EXPECT_EQ(setting->getCurLanguageName(), c.name);
    }
}

TEST_F(ConfigLanguage, NamesOfEveryValue) {
    const char* names[] = {"English", "Chinese", "French",   "Italian",   "German",     "Spanish", "Default",
                           "Russian", "Korean",  "Japanese", "Hungarian", "Portuguese", "Arabic"};
    for (int v = 0; v < 13; ++v) EXPECT_EQ(ConfigLanguageSetting::calcLanguageName(v), names[v]) << v;
}

TEST_F(ConfigLanguage, SetLanguageIsStoredAtOnceAndSurvivesARestart) {
    engine::KeyValueStore::setDeviceLanguage(0);
    ConfigLanguageSetting::instance()->setCurLanguage(1);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Chinese");

    // A new process: the store reopened from its file, the setting made again.
    ConfigLanguageSetting::release();
    engine::KeyValueStore::setDatabaseFolder(_folder);
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey("LanguageType", -1), 1);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 1);
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguageName(), "Chinese");
}

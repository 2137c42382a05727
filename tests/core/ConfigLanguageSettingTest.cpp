/*
 * Checks how the current language is chosen, named and kept. The value comes from the integer
 * stored under "LanguageType", or from the device when nothing or -1 is stored, and is then turned
 * into a name. The setting is one shared object, so a test that needs a fresh reading releases it
 * first, either directly or through the fixture.
 */
#include <gtest/gtest.h>

#include "LanguageFixture.h"
#include "engine/base/Log.h"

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
        // Called by hand to give each case an empty store and a new setting. The framework's own
        // SetUp and TearDown wrap the loop, so every folder made is also removed.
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
    // The position is the language value: 4 is "German". Value 6 shares "Default" with the values
    // outside 0 to 12.
    const char* names[] = {"English", "Chinese", "French",   "Italian",   "German",     "Spanish", "Default",
                           "Russian", "Korean",  "Japanese", "Hungarian", "Portuguese", "Arabic"};
    for (int v = 0; v < 13; ++v) EXPECT_EQ(ConfigLanguageSetting::calcLanguageName(v), names[v]) << v;
}

TEST_F(ConfigLanguage, SetLanguageIsStoredAtOnceAndSurvivesARestart) {
    // The device says 0, so the 1 read after the restart can only come from the store.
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

// A damaged or planted value reads as its leading digits, as the store reads every integer; it is
// said once, by size, never echoed.
TEST_F(ConfigLanguage, AStoredValueThatIsNoNumberIsLoggedOnceBySize) {
    // Reading stops at the first character that is no digit, so "1x" gives 1 and "zh" gives 0,
    // while the long row of sevens is held at the largest 32-bit int. For "-1" the 1 is the
    // fixture's device language.
    struct Case {
        std::string stored;
        int expected;
        size_t lines;
    } cases[] = {
        {"3", 3, 0},
        {"-1", 1, 0},  // the device's language
        {std::string(10 * 1024 * 1024, '7'), 2147483647, 1},
        {"1x", 1, 1},
        {"zh", 0, 1},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        engine::KeyValueStore::getInstance()->setStringForKey("LanguageType", c.stored);
        // Capture starts after the value is stored, so only messages from reading it are counted.
        engine::LogSink::setCapture(true);
        const int value = ConfigLanguageSetting::instance()->getCurLanguage();
        const std::vector<engine::LogRecord> lines = engine::LogSink::takeRecords();
        engine::LogSink::setCapture(false);
        EXPECT_EQ(value, c.expected) << c.stored.size();
        ASSERT_EQ(lines.size(), c.lines) << c.stored.substr(0, 20);
        if (c.lines) {
            EXPECT_NE(lines[0].message.find("LanguageType"), std::string::npos) << lines[0].message;
            EXPECT_NE(lines[0].message.find(std::to_string(c.stored.size()) + " bytes"), std::string::npos);
            // The longest stored value has over ten million bytes, so this limit fails if the
            // message quotes it.
            EXPECT_LT(lines[0].message.size(), 200u);
        }
    }
}

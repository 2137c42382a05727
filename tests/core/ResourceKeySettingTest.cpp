/*
 * Checks which resource key is used: a usable configured key is taken as it is, and a missing,
 * empty or non-printable one gives way to the built-in key. A missing setting is silent, while a
 * refused one leaves a single log record that tells the reason but not the key. The same outcomes
 * are then checked through the environment variable.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/ResourceKeySetting.h"
#include "engine/base/Log.h"

namespace {

bool anyRecordContains(const std::vector<engine::LogRecord>& records, const std::string& text) {
    for (const auto& r : records) {
        if (r.message.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

TEST(ResourceKeySetting, RefusedSettingsFallBackToTheDefaultWithoutLoggingTheKey) {
    const std::string builtIn = ResourceKeySetting::defaultKey();
    EXPECT_EQ(builtIn.size(), 32u);

    // The refused keys that aren't empty contain the word "secret", so a record that quoted one
    // would be found.
    struct Case {
        const char* configured;
        std::string expected;
        const char* logged;  // null: nothing is logged
    } cases[] = {
        {nullptr, builtIn, nullptr},
        {"Zz9Yy8Xx7Ww6Vv5Uu4Tt3Ss2Rr1Qq0Pp", "Zz9Yy8Xx7Ww6Vv5Uu4Tt3Ss2Rr1Qq0Pp", nullptr},
        {"", builtIn, "empty"},
        {"s\xC3\xA9same-secret", builtIn, "not printable ASCII"},
        {"line\nsecret", builtIn, "not printable ASCII"},
    };
    for (const Case& c : cases) {
        engine::LogSink::setCapture(true);
        EXPECT_EQ(ResourceKeySetting::resolve(c.configured), c.expected);
        const auto records = engine::LogSink::takeRecords();
        engine::LogSink::setCapture(false);
        if (c.logged == nullptr) {
            EXPECT_TRUE(records.empty()) << (c.configured ? c.configured : "(null)");
        } else {
            // Must stop on a wrong count, because the first record is read next.
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].tag, "RZUtils");
            EXPECT_NE(records[0].message.find(c.logged), std::string::npos) << records[0].message;
            EXPECT_FALSE(anyRecordContains(records, "secret"));
        }
        // Runs for each case, since falling back must not put the built-in key in the log either.
        EXPECT_FALSE(anyRecordContains(records, builtIn));
    }
}

TEST(ResourceKeySetting, ReadsTheEnvironmentVariable) {
    // The last argument lets setenv replace a value that the process already has.
    ASSERT_EQ(setenv(ResourceKeySetting::kEnvironmentVariable, "EnvKey-0123456789", 1), 0);
    EXPECT_EQ(ResourceKeySetting::read(), "EnvKey-0123456789");
    ASSERT_EQ(setenv(ResourceKeySetting::kEnvironmentVariable, "", 1), 0);
    EXPECT_EQ(ResourceKeySetting::read(), ResourceKeySetting::defaultKey());
    // Also leaves the variable unset for the tests that run later in this process.
    ASSERT_EQ(unsetenv(ResourceKeySetting::kEnvironmentVariable), 0);
    EXPECT_EQ(ResourceKeySetting::read(), ResourceKeySetting::defaultKey());
}

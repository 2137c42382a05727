/*
 * Isolates language tests from each other's stored values and removes the temporary folder
 * afterwards. A test may also call TearDown and then SetUp itself to start afresh.
 */
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/ConfigLanguageSetting.h"
#include "engine/files/FileUtils.h"
#include "engine/store/KeyValueStore.h"

// A fresh key-value store in a folder of its own, and no language setting made yet.
class LanguageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/mirel_language_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _folder = std::string(pattern) + "/";
        engine::KeyValueStore::setDatabaseFolder(_folder);
        engine::KeyValueStore::setDeviceLanguage(1);
        ConfigLanguageSetting::release();
    }

    void TearDown() override {
        ConfigLanguageSetting::release();
        // The store is pointed elsewhere before its files go; rmdir needs an empty folder.
        engine::KeyValueStore::setDatabaseFolder("");
        for (const std::string& name : engine::FileUtils::getInstance()->listFiles(_folder)) {
            std::remove((_folder + name).c_str());
        }
        rmdir(_folder.c_str());
    }

    std::string _folder;
};

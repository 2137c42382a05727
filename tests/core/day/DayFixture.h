#pragma once

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <stdlib.h>

#include <map>

#include <memory>
#include <string>
#include <vector>

#include "core/day/GameManager.h"
#include "core/day/ProgressStore.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/store/KeyValueStore.h"
#include "host/RecordingBridgeTransport.h"
#include "support/Driver.h"

// A clean engine with an empty store, no game manager yet, and the bridge recorded.
class DayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        _driver = std::make_unique<testsupport::Driver>();
        if (!_driver->ready()) GTEST_SKIP() << "no headless GL";
        _searchPaths = engine::FileUtils::getInstance()->getSearchPaths();
        usePack(true);
        GameManager::destroy();
        engine::BridgeTransport::install(&_bridge);
        engine::LogSink::setCapture(true);
        engine::LogSink::takeRecords();
    }

    void TearDown() override {
        GameManager::destroy();
        engine::LogSink::setCapture(false);
        engine::FileUtils::getInstance()->setSearchPaths(_searchPaths);
        engine::BridgeTransport::install(nullptr);
        _driver.reset();
    }

    // With the pack the day's people are made from their resources; without it every one of them
    // fails to load (a log line each) and the day is built all the same.
    void usePack(bool on) {
        std::vector<std::string> paths = _searchPaths;
#ifdef MIREL_PACK_DIR
        if (on) paths.insert(paths.begin(), std::string(MIREL_PACK_DIR) + "/");
#endif
        engine::FileUtils::getInstance()->setSearchPaths(paths);
    }
    static bool havePack() {
#ifdef MIREL_PACK_DIR
        return true;
#else
        return false;
#endif
    }

    static GameManager* manager() {
        return GameManager::getInstance();
    }
    static engine::KeyValueStore* store() {
        return engine::KeyValueStore::getInstance();
    }
    static std::string stored(const char* key) {
        return store()->getStringForKey(key, "<absent>");
    }

    // What a second connection to the database file reads: the value reached the disk.
    static std::string storedOnDisk(const char* key) {
        engine::KeyValueStore other(store()->getDatabasePath());
        return other.getStringForKey(key, "<absent>");
    }

    // Every key and value the store holds, read straight from its database file.
    static std::map<std::string, std::string> storedKeys() {
        std::map<std::string, std::string> all;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(store()->getDatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* select = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT key, value FROM data", -1, &select, nullptr) == SQLITE_OK) {
                while (sqlite3_step(select) == SQLITE_ROW) {
                    all[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] =
                        reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
                }
            }
            sqlite3_finalize(select);
        }
        sqlite3_close(db);
        return all;
    }

    static size_t logLinesAbout(const std::string& needle) {
        return engine::LogSink::countContaining(needle, "GameManager");
    }

    std::vector<std::string> analyticsEvents() const {
        std::vector<std::string> names;
        for (const auto& call : _bridge.callsOf(43)) names.push_back(call.text);
        return names;
    }

    static std::vector<int> list(const char* key) {
        return ProgressStore::readList(key);
    }

    std::unique_ptr<testsupport::Driver> _driver;
    std::vector<std::string> _searchPaths;
    engine::RecordingBridgeTransport _bridge;
};

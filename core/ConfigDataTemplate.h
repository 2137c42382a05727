#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ConfigLanguageSetting.h"

// The holder of one built-in table of rows of type T, keyed by text. Rows are built on first use
// and again on the first use after the language name has changed; T::buildRows(languageName)
// supplies them in build order. The table owns its rows: a row pointer stays valid until the next
// rebuild. Engine thread only.
template <typename T>
class ConfigDataTemplate {
public:
    // std::string orders by unsigned bytes, so capitals come before small letters and a key comes
    // before the keys it is a prefix of.
    using Map = std::map<std::string, T*>;

    // The row stored under `key`, or null. A key not found leaves an entry without a row, which
    // every reader treats as absent.
    static T* Tem(std::string key) {
        InitData();
        T*& row = state().mapdata[key];
        return row;
    }

    // The rows whose key followed by ':' begins with the prefix followed by ':' (whole ':' fields
    // only), in key order. The returned list is shared and refilled by the next Lis of this table.
    static std::vector<T*>& Lis(std::string prefix) {
        InitData();
        State& s = state();
        s.arr.clear();
        if (prefix.empty() || prefix.back() != ':') prefix += ':';
        for (const auto& entry : s.mapdata) {
            if (entry.second == nullptr) continue;
            const std::string& key = entry.first;
            // key + ':' starts with prefix: the key supplies all but possibly the last ':'.
            if (key.size() + 1 < prefix.size()) continue;
            if (key.compare(0, prefix.size() - 1, prefix, 0, prefix.size() - 1) != 0) continue;
            const char next = key.size() + 1 == prefix.size() ? ':' : key[prefix.size() - 1];
            if (next == ':') s.arr.push_back(entry.second);
        }
        return s.arr;
    }

    // Builds the rows when they are missing or were built for another language name. Readers
    // that walk the map themselves call it first.
    static void InitData() {
        State& s = state();
        const std::string language = ConfigLanguageSetting::instance()->getCurLanguageName();
        if (language != s.lastLoadLanguage) s.isInstance = false;
        if (s.isInstance) return;
        clearRows(s);
        s.lastLoadLanguage = language;
        s.isInstance = true;
        for (T& row : T::buildRows(language)) {
            auto found = s.mapdata.find(row.key);
            if (found != s.mapdata.end()) continue;  // the first row of a key stands
            std::string key = row.key;
            s.mapdata.emplace(std::move(key), new T(std::move(row)));
        }
    }

    // The whole table; entries without a row count as absent.
    static const Map& mapdata() {
        InitData();
        return state().mapdata;
    }

private:
    struct State {
        Map mapdata;
        std::vector<T*> arr;
        std::string lastLoadLanguage = "None";
        bool isInstance = false;
    };

    // Made on first use, so a table read from another static initialiser finds it ready.
    static State& state() {
        static State* s = new State();  // never destroyed: rows may be read during exit
        return *s;
    }

    static void clearRows(State& s) {
        for (auto& entry : s.mapdata) delete entry.second;
        s.mapdata.clear();
        s.arr.clear();
    }
};

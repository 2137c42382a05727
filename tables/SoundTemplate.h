#pragma once

#include <string>
#include <vector>

// One row of the sound table: the files that can sound for a sound key and how they are played.
struct SoundTemplate {
    std::string key;        // group, ':', item ("Common:button2")
    std::string files;      // one or more paths joined by ':'; empty when the row has no file
    std::string rule;       // how one of several files is picked
    float volume = 1.0f;    // 0 to 1
    float duration = 0.0f;  // seconds; 0 plays to the end, above 0 stops it and keeps the key busy
    float delay = 0.0f;     // seconds between request and start
    bool loop = false;
    std::string blockers;  // sound keys joined by ','; while one of them sounds this key does not start

    // Every row in build order. The table is the same for every language.
    static std::vector<SoundTemplate> buildRows(const std::string& languageName);
};

#pragma once

#include <string>
#include <vector>

// One building of the town: its repair games and characters and the looks it has.
struct BuildingTemplate {
    std::string key;      // building number "1" to "12"
    std::string gameIds;  // game numbers joined by ','
    bool needCheck = false;
    std::string modelIds;    // character numbers joined by ','
    int goodStateCount = 1;  // number of repaired looks, at least 1
    bool haveBadState = false;

    // Every row in build order. The table is the same for every language.
    static std::vector<BuildingTemplate> buildRows(const std::string& languageName);
};

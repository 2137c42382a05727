#pragma once

#include <string>
#include <vector>

// The cooldowns of one repair game for the daily game selection.
struct GameTemplate {
    std::string key;  // game number "1" to "12"
    int cd = 0;       // the saved cooldown a game starts with
    int resetCd = 0;  // the cooldown it gets again after it was picked for a day
    std::string remark;

    // Every row in build order. The table is the same for every language.
    static std::vector<GameTemplate> buildRows(const std::string& languageName);
};

/*
 * Returns twelve fixed game rows; only games 5 and 6 start with a cooldown above zero, namely 2.
 */
#include "tables/GameTemplate.h"

std::vector<GameTemplate> GameTemplate::buildRows(const std::string& /*languageName*/) {
    return {
        {"1", 0, 1, ""}, {"2", 0, 1, ""},  {"3", 0, 2, ""},  {"4", 0, 1, ""},
        {"5", 2, 1, ""}, {"6", 2, 2, ""},  {"7", 0, 1, ""},  {"8", 0, 1, ""},
        {"9", 0, 1, ""}, {"10", 0, 1, ""}, {"11", 0, 1, ""}, {"12", 0, 1, ""},
    };
}

/*
 * Translates between screen numbers and names through one table, with a computed "P" name or a
 * parsed number for whatever the table lacks.
 */
#include "core/scenes/CommonGameNames.h"

#include <cstdlib>
#include <map>

#include "framework/utils/RZUtils.h"

namespace Common {

namespace {

std::map<GameNumber, std::string>& gameNames() {
    static std::map<GameNumber, std::string> names;
    static bool filled = false;
    // The table is filled on the first call and reused afterwards.
    if (!filled) {
        filled = true;
        names[0] = "Map";
        for (int n = 1; n <= 12; ++n) names[n] = RZUtils::stringAddInt("P", n, 3);
        names[13] = "Book";
        names[14] = "Cloth";
        names[15] = "Welcome";
    }
    return names;
}

}  // namespace

std::string getGameName(GameNumber number) {
    const std::map<GameNumber, std::string>& names = gameNames();
    auto it = names.find(number);
    return it != names.end() ? it->second : RZUtils::stringAddInt("P", number, 3);
}

GameNumber getGameNumber(const std::string& name) {
    // The table goes first because parsing would fail on words: "Book" gives 13 here, while "ook"
    // would parse to 0.
    for (const auto& [number, text] : gameNames())
        if (text == name) return number;
    // An empty name has no first character to skip.
    if (name.empty()) return 0;
    return std::atoi(name.c_str() + 1);
}

}  // namespace Common

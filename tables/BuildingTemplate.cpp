/*
 * Builds the fixed table of twelve buildings afresh on each call, leaving the id lists as
 * comma-joined text.
 */
#include "tables/BuildingTemplate.h"

std::vector<BuildingTemplate> BuildingTemplate::buildRows(const std::string& /*languageName*/) {
    // Columns follow the struct's member order: building 7 has game 1, needCheck set, character 3,
    // two repaired looks and a bad one.
    return {
        {"1", "9,10,11", true, "3,5,6", 1, false},
        {"2", "9,10,11", true, "3,5,6", 1, false},
        {"3", "7", false, "2", 1, true},
        {"4", "9,10,11", true, "3,5,6", 1, false},
        {"5", "6", false, "9", 1, true},
        {"6", "3", false, "13", 1, true},
        {"7", "1", true, "3", 2, true},
        {"8", "2", true, "5", 2, true},
        {"9", "4", false, "4", 1, true},
        {"10", "8", false, "7", 1, true},
        {"11", "5", false, "12", 2, true},
        {"12", "12", false, "1", 1, false},
    };
}

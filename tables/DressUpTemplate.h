#pragma once

#include <string>
#include <vector>

// One row of the dress-up table: the image one item of one category puts into one skeleton slot
// of one of the hero's figures (F front, S side).
struct DressUpTemplate {
    std::string key;     // "Vimsy", figure, category, item number, slot, joined by ':'
    std::string slot;    // the skeleton slot that takes the image
    std::string folder;  // folder of the image, ending in '/'
    std::string image;   // file name without ".png"

    // Every row in build order. The table is the same for every language.
    static std::vector<DressUpTemplate> buildRows(const std::string& languageName);
};

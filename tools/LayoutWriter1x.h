#pragma once

#include <string>

#include "tools/PictureSet.h"
#include "tools/ScreenSource.h"

// Writes a screen as a first-generation layout file ("widgetTree" with "options" per node, and
// the animations as per-node frame lists that move, turn, scale and fade).
class LayoutWriter1x {
public:
    // False with the reason (naming the node) when the source uses what this generation lacks.
    static bool write(const ScreenSource& screen, const PictureSet& pictures, std::string* out,
                      std::string* error);
};

#pragma once

#include <string>

#include "tools/PictureSet.h"
#include "tools/ScreenSource.h"

// Writes a screen as a second-generation layout file, the way the studio exports one: every node
// item with all its shared options, the kind's own members, and one timeline per animated
// property of a node, with the named animations as frame ranges.
class LayoutWriter2x {
public:
    // `pictures` gives the size of a picture a sized node shows when the source gives none.
    // False with the reason (naming the node) when the source asks for what this generation
    // cannot hold.
    static bool write(const ScreenSource& screen, const PictureSet& pictures, std::string* out,
                      std::string* error);
};

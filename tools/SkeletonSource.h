#pragma once

#include <string>
#include <vector>

#include "tools/PictureLook.h"

// One skeleton's compact source (resources/skeletons/*.json): bones, slots with their region,
// mesh or bounding-box attachments, skins, events and named animations written as simple motions
// (turn, move, scale, colour, blink, attachment swap, events at times) with their lengths. It
// expands into the skeleton JSON the runtime reads, and the regions its atlas pages must hold.
// See the README's resources part for the keys.
class SkeletonSource {
public:
    // A region of the atlas and the picture that stands for it.
    struct Region {
        std::string name;
        int width = 0, height = 0;
        PictureLook look;
        // A page of its own (its file beside the skeleton's), for a picture that the game swaps
        // whole at run time through the texture cache; empty: packed with the others.
        std::string page;
    };

    // False with one message naming the source (and the bone, slot or animation) when faulty.
    bool load(const std::string& text, const std::string& sourceName, std::string* error);

    const std::string& sourceName() const { return _sourceName; }
    const std::string& file() const { return _file; }            // the skeleton JSON's pack path
    const std::string& atlasFile() const { return _atlasFile; }  // the same path ending in .atlas
    const std::string& json() const { return _json; }
    const std::vector<Region>& regions() const { return _regions; }
    // The named animations and their lengths in seconds, in name order.
    const std::vector<std::pair<std::string, double>>& animations() const { return _animations; }
    // Every skin, "default" first.
    const std::vector<std::string>& skins() const { return _skins; }

private:
    std::string _sourceName, _file, _atlasFile, _json;
    std::vector<Region> _regions;
    std::vector<std::pair<std::string, double>> _animations;
    std::vector<std::string> _skins;
};

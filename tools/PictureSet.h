#pragma once

#include <map>
#include <string>
#include <vector>

#include "rapidjson/document.h"
#include "tools/PictureLook.h"

// Every generated picture of the pack, whoever declares it: the manifest, a picture file of a
// feature, or a screen or skeleton source beside the node that shows it. The same file declared
// twice must be declared the same way, so two sources never fight over one picture.
class PictureSet {
public:
    struct Entry {
        std::string file;
        int width = 0, height = 0;
        PictureLook look;
        std::string origin;  // the source that declared it first, for messages
    };

    // A picture entry: {"file", "size": [w, h] (or "width" and "height"), and its look: "shape",
    // "color", "label" (flat), or "layers" (see PictureLook)}. The size falls back to `defaultW` x
    // `defaultH` (when those are above zero); a flat look's colour to a stable one made from the
    // label, its label to the file's own name.
    static bool parse(const rapidjson::Value& entry, int defaultW, int defaultH, const std::string& origin,
                      Entry* desc, std::string* error);

    // False (with the reason) for a bad entry or one that differs from an earlier entry of the file.
    bool add(const Entry& desc, std::string* error);

    const Entry* find(const std::string& file) const;
    // In file order, so the pack is made the same way every time.
    const std::map<std::string, Entry>& all() const { return _specs; }

private:
    std::map<std::string, Entry> _specs;
};

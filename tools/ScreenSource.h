#pragma once

#include <map>
#include <string>
#include <vector>

#include "rapidjson/document.h"
#include "tools/PictureSet.h"

// One screen's compact source (resources/screens/*.json), read and expanded: repeats unrolled,
// pictures declared beside their nodes collected, every node given its action tag and every
// animation its frame range. The layout writers of both generations work from this.
//
// Positions, sizes and the rest are the studio's own values, written once with defaults for
// everything left out; see the README's resources part for the keys.
class ScreenSource {
public:
    struct Reference {
        std::string node;  // the node's name, for messages
        std::string file;  // a pack path
        // "picture", "sprite frame", "sheet", "sheet page", "skeleton", "skeleton atlas",
        // "particle list", "layout", "font", "bitmap font", "tile map"; or a name inside the file:
        // "skeleton animation", "skeleton skin", "layout animation"
        std::string what;
        std::string name;  // the animation or skin, for the last three
    };

    // One key frame of one node: its frame within the layout's whole timeline and the key object.
    struct Key {
        int frame = 0;
        const rapidjson::Value* value = nullptr;
    };
    struct NodeKeys {
        const rapidjson::Value* node = nullptr;
        std::vector<Key> keys;
    };
    struct Animation {
        std::string name;
        int start = 0, end = 0;  // frames; the first generation's animations all start at 0
        bool loop = false;
        double unitTime = 0.1;  // seconds per frame, first generation only
        std::vector<NodeKeys> nodes;
    };

    // False with one message naming the source (and the node) when the source is faulty.
    bool load(const std::string& text, const std::string& sourceName, std::string* error);

    const std::string& sourceName() const { return _sourceName; }
    const std::string& file() const { return _file; }  // the layout's pack path
    int generation() const { return _generation; }
    const std::string& name() const { return _name; }
    const rapidjson::Value& root() const { return _root; }  // the root item (its children in "children")
    double speed() const { return _speed; }
    const std::vector<Animation>& animations() const { return _animations; }
    const std::vector<PictureSet::Entry>& pictures() const { return _pictures; }
    const std::vector<Reference>& references() const { return _references; }
    // How many nodes (the root aside) have this name.
    int countNamed(const std::string& name) const;
    // Unique per node in document order; 0 for the root.
    int actionTag(const rapidjson::Value* node) const;
    // Sprite sheets (pack paths of .plist files beside the layout; each page is the same name in
    // .png) whose frames the first generation's pictures name.
    const std::vector<std::string>& sheets() const { return _sheets; }
    // "packPictures": true packs the pictures this screen shows into sheets at build time, but the
    // full-screen backgrounds and the files of "packPictures": {"except": [...]} (pictures whose
    // texture the game's code hands to other nodes whole; "folder/*" names every file under it).
    bool packsPictures() const { return _packs; }
    const std::vector<std::string>& keptLoose() const { return _keptLoose; }
    // The font a text node uses when it names none ("" for the system font).
    const std::string& defaultFont() const { return _font; }

    // The kinds a node may have, as written in sources.
    static bool isKind(const std::string& kind);
    // A node's kind with its default filled in ("layer" for the root, "sprite" otherwise).
    static std::string kindOf(const rapidjson::Value& node);

private:
    bool readNode(rapidjson::Value& node, bool isRoot, std::string* error);
    bool takePicture(rapidjson::Value& holder, const char* key, const rapidjson::Value& node,
                     std::string* error);
    bool readAnimations(std::string* error);
    bool addKeys(Animation& animation, const rapidjson::Value* node, const rapidjson::Value& keys,
                 std::string* error);

    rapidjson::Document _doc;
    rapidjson::Value _root;
    std::string _sourceName, _file, _name, _font;
    int _generation = 2;
    double _speed = 1.0;
    int _nextTag = 0;
    std::map<const rapidjson::Value*, int> _tags;
    std::vector<const rapidjson::Value*> _order;  // every node but the root, in document order
    std::vector<Animation> _animations;
    std::vector<PictureSet::Entry> _pictures;
    std::vector<Reference> _references;
    std::vector<std::string> _sheets;
    bool _packs = false;
    std::vector<std::string> _keptLoose;
};

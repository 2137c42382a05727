/*
 * Reads the JSON text of one screen into a node tree, a list of animations and the lists of
 * pictures and files that the screen needs. Loading goes in a fixed order: top-level settings and
 * sheets, the root, the expanded nodes, the separate pictures, then action tags and animations.
 * Reading a node also rewrites it, putting a plain path where a picture was declared in place.
 * Tags, node order and key frames refer to JSON values by address, so they are made after the tree
 * is complete and hold only while this object's values stay unmoved.
 */
#include "tools/ScreenSource.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "tools/PackJson.h"
#include "tools/SourceRepeat.h"

using rapidjson::Value;

namespace {

// A kind missing from this list makes the whole source fail, in readNode.
const char* const kKinds[] = {"layer",    "node",     "sprite", "image", "button", "label",  "bmlabel",
                              "skeleton", "particle", "scroll", "list",  "page",   "layout", "map"};

// The keys a node may carry, whatever its kind. A new key must be added here before a source can
// use it, since readNode stops at the first one it does not find.
const char* const kNodeKeys[] = {
    "name",     "kind",     "ctype",     "children", "keys",     "pos",        "size",       "anchor",
    "scale",    "rotation", "skew",      "z",        "tag",      "actionTag",  "visible",    "clip",
    "color",    "alpha",    "flipX",     "flipY",    "callback", "user",       "editorOnly", "layoutOnly",
    "picture",  "pressed",  "disabled",  "enabled",  "text",     "font",       "fontSize",   "textColor",
    "align",    "valign",   "outline",   "shadow",   "slice9",   "background", "gradient",   "backAlpha",
    "skeleton", "skin",     "animation", "loop",     "autoPlay", "particle",   "blend",      "direction",
    "inner",    "layout",   "speed",     "bmfont",   "map"};

// The members of a single key frame, checked in addKeys both for keys listed under an animation
// and for keys written inside a node.
const char* const kKeyKeys[] = {"at", "pos",    "scale", "rotation", "skew", "alpha", "color", "visible",
                                "z",  "anchor", "event", "picture",  "ease", "tween", "inner"};

const char* const kTopKeys[] = {"file",       "generation", "name",     "font",   "root",        "nodes",
                                "animations", "speed",      "pictures", "sheets", "packPictures"};

// Stops at the first member that is not in `keys` and hands its name back in `bad` for the
// caller's message; `bad` is untouched on success.
bool known(const Value& object, const char* const* keys, size_t count, std::string* bad) {
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        if (std::none_of(keys, keys + count, [&](const char* k) { return it->name == k; })) {
            *bad = it->name.GetString();
            return false;
        }
    }
    return true;
}

// "ui/Shop.json" gives "Shop"; load uses it to name a screen that has no "name".
std::string stemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Gives "" for a missing name or one that is not a text, so error messages can use it on nodes
// that have not passed their checks yet.
std::string nameOf(const Value& node) {
    auto it = node.FindMember("name");
    return it != node.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
}

// The same layout name gives the same tags on every build; different screens start far apart, so
// the tags of a nested layout do not meet the tags of the screen around it.
int tagBase(const std::string& file) {
    // FNV-1a over the bytes of the path. The cast to an unsigned byte keeps characters above 127
    // from being sign-extended, which would make the result depend on the platform's char.
    uint32_t h = 2166136261u;
    for (char c : file) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    // The result is a multiple of 1000 from 1000000 to 9999000. With h % 9000 equal to 234 the
    // base is 1234000, and the first node without a tag of its own gets 1234001.
    return static_cast<int>(1000 + h % 9000) * 1000;
}

}  // namespace

bool ScreenSource::isKind(const std::string& kind) {
    return std::any_of(std::begin(kKinds), std::end(kKinds), [&](const char* k) { return kind == k; });
}

// Without a text under "kind" the answer is "sprite", whichever node is passed. The root's default
// of "layer" is applied in readNode, which knows that it is reading the root.
std::string ScreenSource::kindOf(const Value& node) {
    auto it = node.FindMember("kind");
    return it != node.MemberEnd() && it->value.IsString() ? it->value.GetString() : "sprite";
}

// Walks the whole node list and compares names, so it gives 0 before load has filled that list.
int ScreenSource::countNamed(const std::string& name) const {
    return static_cast<int>(std::count_if(_order.begin(), _order.end(),
                                          [&](const Value* node) { return nameOf(*node) == name; }));
}

// The lookup is by address: pass a node reached through root() or the animations. A copy of a node
// is not found and gives 0, as the root does.
int ScreenSource::actionTag(const Value* node) const {
    auto it = _tags.find(node);
    return it == _tags.end() ? 0 : it->second;
}

// Handles one picture member of `holder`, which is the node itself or one of its key frames;
// `node` supplies the name and size in both cases. A missing member is fine. A picture object is
// collected and replaced by its file path, so code after this meets a plain text either way.
bool ScreenSource::takePicture(Value& holder, const char* key, const Value& node, std::string* error) {
    auto it = holder.FindMember(key);
    if (it == holder.MemberEnd()) return true;
    if (it->value.IsObject()) {
        // This relies on load having read "sheets" before any node.
        if (!_sheets.empty()) return *error = "a screen on sprite sheets shows the sheets' frames", false;
        double w = 0, h = 0;
        // The node's size is the picture's default size, so a picture declared on a 200 x 80 node
        // without a size of its own becomes 200 x 80.
        PackJson::getPair(node, "size", &w, &h, false, error);
        PictureSet::Entry desc;
        if (!PictureSet::parse(it->value, static_cast<int>(w), static_cast<int>(h), _sourceName, &desc,
                               error))
            return false;
        // Added without looking for duplicates; two declarations of one file are compared in
        // PictureSet::add.
        _pictures.push_back(desc);
        // Passing the allocator makes the value copy the text, which is needed because `desc` ends
        // with this block.
        it->value.SetString(desc.file.c_str(), static_cast<rapidjson::SizeType>(desc.file.size()),
                            _doc.GetAllocator());
    }
    if (!it->value.IsString())
        return *error = std::string("\"") + key + "\" is neither a path nor a picture", false;
    // An empty path means no picture, so it stays in the tree but asks for no file.
    if (it->value.GetStringLength() > 0)
        _references.push_back(
            {nameOf(node), it->value.GetString(), _sheets.empty() ? "picture" : "sprite frame", ""});
    return true;
}

// Checks one node, notes the files it refers to and then does the same for its children. Names of
// animations are not looked up here, because the "animations" list is read only after the whole
// tree.
bool ScreenSource::readNode(Value& node, bool isRoot, std::string* error) {
    std::string bad;
    if (!known(node, kNodeKeys, std::size(kNodeKeys), &bad))
        return *error = "unknown key \"" + bad + "\"", false;
    // These types are checked before kindOf and nameOf run, since those treat a value of another
    // type as missing and would hide the mistake behind a default.
    for (const char* key : {"kind", "ctype", "name"})
        if (node.HasMember(key) && !node[key].IsString())
            return *error = std::string("\"") + key + "\" is not a text", false;
    const std::string kind = isRoot ? PackJson::getString(node, "kind", "layer", error) : kindOf(node);
    if (!isKind(kind)) return *error = "unknown kind \"" + kind + "\"", false;
    if (isRoot && kind != "layer" && kind != "node") return *error = "the root is a layer or a node", false;
    if (!isRoot && nameOf(node).empty()) return *error = "a node has no name", false;
    for (const char* key : {"picture", "pressed", "disabled"})
        if (!takePicture(node, key, node, error)) return false;
    const struct {
        const char* key;
        const char* what;
    } kFiles[] = {{"skeleton", "skeleton"}, {"particle", "particle list"}, {"layout", "layout"},
                  {"font", "font"},         {"bmfont", "bitmap font"},     {"map", "tile map"}};
    // A bad value met in this loop does not stop it; the reason stays in `error` until the check
    // ahead of the children.
    for (const auto& f : kFiles) {
        const std::string path = PackJson::getString(node, f.key, "", error);
        if (!path.empty()) {
            _references.push_back({nameOf(node), path, f.what, ""});
            if (std::strcmp(f.key, "skeleton") == 0) {
                std::string atlas = path;
                // The atlas is expected beside the skeleton under the same name: "ui/hero.json"
                // also asks for "ui/hero.atlas". A path with another ending adds no atlas
                // reference.
                if (atlas.size() > 5 && atlas.compare(atlas.size() - 5, 5, ".json") == 0) {
                    atlas.replace(atlas.size() - 5, 5, ".atlas");
                    _references.push_back({nameOf(node), atlas, "skeleton atlas", ""});
                }
                // What the node starts with must be in the skeleton, or it shows nothing moving.
                const std::string animation = PackJson::getString(node, "animation", "", error);
                const std::string skin = PackJson::getString(node, "skin", "", error);
                if (!animation.empty())
                    _references.push_back({nameOf(node), path, "skeleton animation", animation});
                if (!skin.empty()) _references.push_back({nameOf(node), path, "skeleton skin", skin});
            }
        }
    }
    // Maps an animation's name to this node's key frames in it. Only the shape, the pictures and
    // the inner animations are handled here; the members of each key and the animation names are
    // checked later, in addKeys and readAnimations.
    if (auto keys = node.FindMember("keys"); keys != node.MemberEnd()) {
        if (!keys->value.IsObject()) return *error = "\"keys\" is not an object of animation names", false;
        for (auto a = keys->value.MemberBegin(); a != keys->value.MemberEnd(); ++a) {
            if (!a->value.IsArray()) return *error = "the keys of an animation are not a list", false;
            for (Value& key : a->value.GetArray()) {
                if (!key.IsObject()) return *error = "a key is not an object", false;
                if (!takePicture(key, "picture", node, error)) return false;
                // A key that starts an animation of a nested layout can only mean something on a
                // node that names that layout, so the reference pairs the node's "layout" file
                // with the animation's name.
                auto inner = key.FindMember("inner");
                if (inner != key.MemberEnd() && inner->value.IsObject() &&
                    inner->value.HasMember("animation")) {
                    const std::string layout = PackJson::getString(node, "layout", "", error);
                    const std::string animation = PackJson::getString(inner->value, "animation", "", error);
                    if (layout.empty())
                        return *error = "an \"inner\" key belongs to a nested layout node", false;
                    _references.push_back({nameOf(node), layout, "layout animation", animation});
                }
            }
        }
    }
    // Reasons left by the reads above must be caught before the children, or a child would be
    // blamed for its parent's mistake.
    if (!error->empty()) return false;
    if (auto kids = node.FindMember("children"); kids != node.MemberEnd()) {
        if (isRoot) return *error = "the root's children are the source's \"nodes\"", false;
        for (Value& child : kids->value.GetArray()) {
            if (!readNode(child, false, error)) {
                // The prefix is added once, by the parent of the faulty node. Outer levels see it
                // and pass the message on, so it names the innermost node and not the whole chain.
                if (error->find("node \"") != 0) *error = "node \"" + nameOf(child) + "\": " + *error;
                return false;
            }
        }
    }
    return true;
}

// Runs the steps in an order they depend on: sheets before nodes, because they decide what a
// picture path means; nodes before tags, because tags are kept by address; tags and node order
// before animations, because keys are matched to nodes by name.
bool ScreenSource::load(const std::string& text, const std::string& sourceName, std::string* error) {
    _sourceName = sourceName;
    std::string why;
    // Messages are gathered in `why` and reach `error` only through here, so the source's name is
    // put in front exactly once.
    const auto failed = [&](const std::string& what) {
        *error = sourceName + ": " + what;
        return false;
    };
    if (!PackJson::parse(text, &_doc, &why)) return failed(why);
    if (!_doc.IsObject()) return failed("not a JSON object");
    std::string bad;
    if (!known(_doc, kTopKeys, std::size(kTopKeys), &bad)) return failed("unknown key \"" + bad + "\"");
    _file = PackJson::getString(_doc, "file", "", &why);
    _generation = PackJson::getInt(_doc, "generation", 2, &why);
    _font = PackJson::getString(_doc, "font", "", &why);
    _speed = PackJson::getNumber(_doc, "speed", 1.0, &why);
    if (!why.empty()) return failed(why);
    if (_file.empty()) return failed("no \"file\" names the layout to write");
    if (_generation != 1 && _generation != 2) return failed("\"generation\" is 1 or 2");
    _name = PackJson::getString(_doc, "name", stemOf(_file), &why);
    if (!_font.empty()) _references.push_back({"(the screen's font)", _font, "font", ""});
    if (auto sheets = _doc.FindMember("sheets"); sheets != _doc.MemberEnd()) {
        if (_generation != 1) return failed("\"sheets\" belong to the first generation");
        if (!sheets->value.IsArray()) return failed("\"sheets\" is a list of property lists");
        for (const Value& sheet : sheets->value.GetArray()) {
            const std::string plist = sheet.IsString() ? sheet.GetString() : "";
            // For "ui/shop/Shop.csb" the folder is "ui/shop/", slash included. Without a slash,
            // rfind gives npos, adding 1 wraps to 0 and the folder is empty.
            const std::string folder = _file.substr(0, _file.rfind('/') + 1);
            // "ui/shop/a.plist" passes, while "ui/shop/x/a.plist" fails on the further slash. The
            // length of at least 7 asks for a character before the ending, and an item that is not
            // a text arrives as "" and fails here too.
            if (plist.size() < 7 || plist.compare(plist.size() - 6, 6, ".plist") != 0 ||
                plist.compare(0, folder.size(), folder) != 0 ||
                plist.find('/', folder.size()) != std::string::npos)
                return failed("a sheet is a .plist in the layout's own folder: " + plist);
            _sheets.push_back(plist);
            _references.push_back({"(the screen's sheets)", plist, "sheet", ""});
            _references.push_back(
                {"(the screen's sheets)", plist.substr(0, plist.size() - 6) + ".png", "sheet page", ""});
        }
    }

    if (auto packs = _doc.FindMember("packPictures"); packs != _doc.MemberEnd()) {
        const Value& v = packs->value;
        // The object form counts only when "except" is its single member; with anything beside it
        // the value falls through to the error below.
        const Value* except =
            v.IsObject() && v.MemberCount() == 1 && v.HasMember("except") ? &v["except"] : nullptr;
        if (v.IsBool()) {
            _packs = v.GetBool();
        } else if (except && except->IsArray()) {
            // Listing exceptions turns packing on by itself.
            _packs = true;
            for (const Value& file : except->GetArray()) {
                if (!file.IsString()) return failed("\"packPictures\": \"except\" lists picture files");
                _keptLoose.push_back(file.GetString());
            }
        } else {
            return failed("\"packPictures\" is true, false or {\"except\": [files]}");
        }
    }

    auto& alloc = _doc.GetAllocator();
    if (auto r = _doc.FindMember("root"); r != _doc.MemberEnd()) {
        if (!r->value.IsObject()) return failed("\"root\" is not an object");
        // A deep copy, so the name, size and children added below do not change "root" inside the
        // document. It uses the document's allocator, so its memory lives as long as `_doc`.
        _root.CopyFrom(r->value, alloc);
    } else {
        _root.SetObject();
    }
    if (!_root.HasMember("name")) _root.AddMember("name", Value(_name.c_str(), alloc), alloc);
    if (!_root.HasMember("size")) {
        Value size(rapidjson::kArrayType);
        size.PushBack(1363, alloc).PushBack(768, alloc);
        _root.AddMember("size", size, alloc);
    }
    // The root is read before it gets its children, because readNode refuses a root that already
    // has some.
    if (!readNode(_root, true, &why)) return failed("root: " + why);
    Value nodes(rapidjson::kArrayType);
    // Repeats are unrolled first, so each copy is checked, collected and tagged as a node of its
    // own. Without "nodes" the array stays empty and the screen is a bare root.
    if (auto n = _doc.FindMember("nodes");
        n != _doc.MemberEnd() && !SourceRepeat::expand(n->value, &nodes, alloc, &why))
        return failed(why);
    for (Value& node : nodes.GetArray()) {
        if (!readNode(node, false, &why)) {
            if (why.find("node \"") != 0) why = "node \"" + nameOf(node) + "\": " + why;
            return failed(why);
        }
    }
    // AddMember moves the array and leaves `nodes` null, so from here the nodes are reached
    // through `_root`.
    _root.AddMember("children", nodes, alloc);

    if (auto p = _doc.FindMember("pictures"); p != _doc.MemberEnd()) {
        Value pictures(rapidjson::kArrayType);
        if (!SourceRepeat::expand(p->value, &pictures, alloc, &why)) return failed(why);
        for (const Value& entry : pictures.GetArray()) {
            PictureSet::Entry desc;
            // There is no node to take a size from here: an entry without one stays 0 x 0, which
            // PictureSet::add refuses.
            if (!PictureSet::parse(entry, 0, 0, sourceName, &desc, &why)) return failed(why);
            _pictures.push_back(desc);
        }
    }

    // The tree is complete: from here on its values stay where they are, so they can be pointed at.
    _tags.clear();
    _order.clear();
    const int base = tagBase(_file);
    std::set<int> taken;
    // Lists each parent before its children and siblings in source order. The lambda receives
    // itself as `self` because it cannot name itself while its own type is still being deduced.
    const auto walk = [&](const Value& parent, auto&& self) -> void {
        auto kids = parent.FindMember("children");
        if (kids == parent.MemberEnd()) return;
        for (const Value& child : kids->value.GetArray()) {
            _order.push_back(&child);
            self(child, self);
        }
    };
    walk(_root, walk);
    for (const Value* node : _order) {
        int tag = PackJson::getInt(*node, "actionTag", 0, &why);
        // A tag of 0 counts as not given. `_tags` grows by one per node, so the number follows the
        // node's place in the order: with base 1234000 the third node gets 1234003, even if the
        // first two brought their own tags.
        if (tag == 0) tag = base + static_cast<int>(_tags.size()) + 1;
        // Written and generated tags share one set, so a written tag that equals a generated one
        // is caught as well.
        if (!taken.insert(tag).second)
            return failed("node \"" + nameOf(*node) + "\": action tag " + std::to_string(tag) +
                          " is used twice");
        _tags[node] = tag;
    }
    if (!why.empty()) return failed(why);
    if (!readAnimations(&why)) return failed(why);
    return true;
}

// Adds one node's keys to an animation, which must already have its start. The key values are
// pointed at, not copied. Each call appends a new entry, so a node with keys both in the animation
// and inside itself appears twice.
bool ScreenSource::addKeys(Animation& animation, const Value* node, const Value& keys, std::string* error) {
    if (!keys.IsArray()) return *error = "the keys of \"" + nameOf(*node) + "\" are not a list", false;
    NodeKeys entry;
    entry.node = node;
    for (const Value& key : keys.GetArray()) {
        std::string bad;
        if (!key.IsObject()) return *error = "a key of \"" + nameOf(*node) + "\" is not an object", false;
        if (!known(key, kKeyKeys, std::size(kKeyKeys), &bad))
            return *error = "a key of \"" + nameOf(*node) + "\" has an unknown member \"" + bad + "\"", false;
        auto at = key.FindMember("at");
        // "at" must be a whole number; 1.5 and -1 are both refused.
        if (at == key.MemberEnd() || !at->value.IsInt() || at->value.GetInt() < 0)
            return *error = "a key of \"" + nameOf(*node) + "\" needs \"at\", a frame from 0", false;
        // "at" counts from the animation's own start: 10 in an animation starting at 31 is stored
        // as frame 41.
        entry.keys.push_back({animation.start + at->value.GetInt(), &key});
    }
    // Sources may list keys in any order. The stable sort leaves keys of the same frame in the
    // order they were written.
    std::stable_sort(entry.keys.begin(), entry.keys.end(),
                     [](const Key& a, const Key& b) { return a.frame < b.frame; });
    animation.nodes.push_back(entry);
    return true;
}

// Works in three passes: the "animations" list with the keys given there by node name, then the
// keys written inside nodes, and last the ends, which can be settled only when every key is known.
bool ScreenSource::readAnimations(std::string* error) {
    _animations.clear();
    auto list = _doc.FindMember("animations");
    std::string why;
    int nextStart = 0;
    std::set<std::string> names;
    if (list != _doc.MemberEnd()) {
        if (!list->value.IsArray()) return *error = "\"animations\" is not a list", false;
        for (const Value& a : list->value.GetArray()) {
            static const char* const kAnimKeys[] = {"name", "start",    "length", "end",
                                                    "loop", "unitTime", "keys"};
            std::string bad;
            if (!a.IsObject()) return *error = "an animation is not an object", false;
            if (!known(a, kAnimKeys, std::size(kAnimKeys), &bad))
                return *error = "an animation has an unknown key \"" + bad + "\"", false;
            Animation anim;
            anim.name = PackJson::getString(a, "name", "", &why);
            if (anim.name.empty() || !names.insert(anim.name).second)
                return *error = "every animation needs a name of its own", false;
            // In the second generation animations share one timeline and follow each other by
            // default. In the first, "start" is not read.
            anim.start = _generation == 1 ? 0 : PackJson::getInt(a, "start", nextStart, &why);
            anim.end = PackJson::getInt(a, "end", -1, &why);
            const int length = PackJson::getInt(a, "length", -1, &why);
            anim.loop = PackJson::getBool(a, "loop", false, &why);
            anim.unitTime = PackJson::getNumber(a, "unitTime", 0.1, &why);
            if (!why.empty()) return *error = "animation \"" + anim.name + "\": " + why, false;
            if (length >= 0 && anim.end >= 0)
                return *error = "animation \"" + anim.name + "\": \"length\" or \"end\", not both", false;
            // The end is the last frame itself: start 31 with length 30 ends at 61.
            if (length >= 0) anim.end = anim.start + length;
            // With neither "length" nor "end" the end is still -1, so this also catches a missing
            // range. A first-generation animation may pass with -1 and gets its end from its last
            // key.
            if (_generation == 2 && anim.end < anim.start)
                return *error =
                           "animation \"" + anim.name + "\" needs a \"length\" or an \"end\" from its start",
                       false;
            if (anim.unitTime <= 0)
                return *error = "animation \"" + anim.name + "\": \"unitTime\" must be above 0", false;
            if (_generation == 2 && (a.HasMember("loop") || a.HasMember("unitTime")))
                return *error = "animation \"" + anim.name +
                                "\": \"loop\" and \"unitTime\" belong to the first generation",
                       false;
            if (auto keys = a.FindMember("keys"); keys != a.MemberEnd()) {
                if (!keys->value.IsObject())
                    return *error = "animation \"" + anim.name + "\": \"keys\" is not an object", false;
                for (auto k = keys->value.MemberBegin(); k != keys->value.MemberEnd(); ++k) {
                    // The search goes on after a match to make sure the name is unique. Names may
                    // repeat in a screen as long as no animation addresses keys by them.
                    const Value* found = nullptr;
                    for (const Value* node : _order) {
                        if (nameOf(*node) != k->name.GetString()) continue;
                        if (found)
                            return *error = "animation \"" + anim.name + "\": node name \"" +
                                            k->name.GetString() +
                                            "\" is used more than once; give the keys inside the node",
                                   false;
                        found = node;
                    }
                    if (!found)
                        return *error =
                                   "animation \"" + anim.name + "\": no node \"" + k->name.GetString() + "\"",
                               false;
                    if (!addKeys(anim, found, k->value, error))
                        return *error = "animation \"" + anim.name + "\": " + *error, false;
                }
            }
            _animations.push_back(std::move(anim));
            // The next default start is the frame after the furthest end so far. After 0..60, an
            // animation placed at 10..15 leaves it at 61.
            nextStart = std::max(nextStart, _animations.back().end + 1);
        }
    }
    // Keys written inside the nodes.
    for (const Value* node : _order) {
        // No type check is needed here, since readNode has already refused "keys" that are not an
        // object.
        auto keys = node->FindMember("keys");
        if (keys == node->MemberEnd()) continue;
        for (auto k = keys->value.MemberBegin(); k != keys->value.MemberEnd(); ++k) {
            // The list of animations is complete by now, so a node may name any of them and the
            // iterator stays valid while keys are added.
            auto anim = std::find_if(_animations.begin(), _animations.end(),
                                     [&](const Animation& a) { return a.name == k->name.GetString(); });
            if (anim == _animations.end())
                return *error = "node \"" + nameOf(*node) + "\": animation \"" + k->name.GetString() +
                                "\" is not in \"animations\"",
                       false;
            if (!addKeys(*anim, node, k->value, error))
                return *error = "animation \"" + anim->name + "\": " + *error, false;
        }
    }
    for (Animation& anim : _animations) {
        // Starting from the animation's own start gives one without keys a last frame too. A
        // first-generation animation with keys at 0, 12 and 20 and no end given ends at 20.
        int last = anim.start;
        for (const NodeKeys& n : anim.nodes)
            for (const Key& k : n.keys) last = std::max(last, k.frame);
        if (anim.end < 0) anim.end = last;
        // Both numbers are frames of the whole timeline, in the message as well: "at": 31 in an
        // animation of 31..61 is reported as frame 62.
        if (last > anim.end)
            return *error = "animation \"" + anim.name + "\" has a key at frame " + std::to_string(last) +
                            ", after its end " + std::to_string(anim.end),
                   false;
    }
    return true;
}

/*
 * Expands a short JSON description of a skeleton into the full skeleton JSON, and collects the
 * atlas regions, skins and animation lengths that go with it. load parses the text, unrolls
 * repeated entries in place and passes the document to an Expander, which walks it in a fixed
 * order: bones, slots, skins, events, animations. The steps write to one shared buffer and record
 * names that later steps check against. The first fault ends the walk through one shared error
 * string, and the JSON is handed over only when the whole walk succeeded.
 */
#include "tools/SkeletonSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "tools/PackJson.h"
#include "tools/SourceRepeat.h"

using rapidjson::Value;

namespace {

using Writer = PackJson::Writer;

// Catches misspelt keys, which would otherwise never be looked up and so pass in silence. Walking
// the members needs a JSON object, so callers test for that first. bad receives the first key that
// is not in the list.
bool known(const Value& object, std::initializer_list<const char*> keys, std::string* bad) {
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it->name == k; })) {
            *bad = it->name.GetString();
            return false;
        }
    }
    return true;
}

void num(Writer& w, const char* key, double value) {
    w.Key(key);
    PackJson::number(w, value);
}

void text(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str());
}

// "rrggbbaa" from a text of that form or from [r, g, b, a] (0..255); false when neither.
bool hexColor(const Value& v, std::string* out) {
    if (v.IsString()) {
        const std::string s = v.GetString();
        if (s.size() != 8 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
        *out = s;
        return true;
    }
    if (!v.IsArray() || v.Size() != 4) return false;
    // Room for eight digits and the terminating zero. The range check below keeps a channel to two
    // digits: [255, 128, 0, 255] becomes "ff8000ff".
    char buffer[9];
    int c[4];
    for (unsigned i = 0; i < 4; ++i) {
        if (!v[i].IsInt() || v[i].GetInt() < 0 || v[i].GetInt() > 255) return false;
        c[i] = v[i].GetInt();
    }
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x%02x", c[0], c[1], c[2], c[3]);
    *out = buffer;
    return true;
}

struct Attachment {
    std::string key;     // the name slots and skins use
    std::string region;  // the atlas region (equal to key unless renamed)
    // Points into the parsed document, so an Attachment is usable only while the document lives
    // and its lists are left alone.
    const Value* desc = nullptr;
    const char* type = "region";  // "region", "mesh", "boundingbox"
};

// One Expander serves one run: the buffer, the name lists and the regions fill up as it goes and
// are not cleared. The error string belongs to the caller and must be empty at the start, because
// many of the checks take any text in it as a fault.
class Expander {
public:
    Expander(const Value& doc, std::string* error) : _doc(doc), _error(*error) {}

    bool run(std::string* json, std::vector<SkeletonSource::Region>* regions,
             std::vector<std::pair<std::string, double>>* animations);

private:
    // Keeps a message that is already there, so when a typed read failed first and a later check
    // fails as a result, the user sees the first cause. The result is false so that callers can
    // return it directly.
    bool fail(const std::string& why) {
        if (_error.empty()) _error = why;
        return false;
    }
    // A fault a typed read left in the error, put in its place.
    bool failAt(const std::string& where) {
        _error = where + ": " + _error;
        return false;
    }
    bool readAttachment(const Value& holder, const std::string& key, const std::string& region,
                        Attachment* out, const std::string& where);
    bool writeAttachment(const Attachment& a);
    bool writeBones();
    bool writeSlots();
    bool writeSkins();
    bool writeEvents();
    bool writeAnimation(const std::string& name, const Value& desc, double* length);

    const Value& _doc;
    std::string& _error;
    rapidjson::StringBuffer _buffer;
    // Declared after _buffer, so the buffer it writes to is constructed first and destroyed last.
    Writer _w{_buffer};
    std::vector<std::string> _bones;
    struct Slot {
        std::string name, bone, attachment;
    };
    // Keeps what each slot shows at rest, which skins take as their default key and blinks return
    // to.
    std::vector<Slot> _slots;
    // Held by region name, so a picture shared by several attachments reaches the atlas once, and
    // in name order.
    std::map<std::string, SkeletonSource::Region> _regions;
    std::set<std::string> _events;
};

// Checks one attachment and notes where its description lies; a region or mesh also registers the
// picture it needs in _regions. Writing is left to writeAttachment, which relies on the form found
// here. key is what slots and swaps call the attachment and region is what the atlas calls its
// picture; the callers pass different names only for the named skins.
bool Expander::readAttachment(const Value& holder, const std::string& key, const std::string& region,
                              Attachment* out, const std::string& where) {
    out->key = key;
    out->region = region;
    // Counts the forms instead of stopping at the first, so an entry with both "region" and "mesh"
    // is refused as well as an entry with neither.
    int forms = 0;
    for (const char* form : {"region", "mesh", "box"}) {
        auto it = holder.FindMember(form);
        if (it == holder.MemberEnd()) continue;
        ++forms;
        out->desc = &it->value;
        out->type = form[0] == 'r' ? "region" : form[0] == 'm' ? "mesh" : "boundingbox";
    }
    if (forms != 1) return fail(where + ": an attachment is one of \"region\", \"mesh\" or \"box\"");
    if (std::string(out->type) == "boundingbox") {
        const Value& v = *out->desc;
        // Corners are x, y pairs, so the count must be even, and three corners need six numbers. A
        // box draws nothing and returns before a region is registered, so a skeleton made of boxes
        // alone fails at the end of run.
        if (!v.IsArray() || v.Size() < 6 || v.Size() % 2 != 0 ||
            !std::all_of(v.Begin(), v.End(), [](const Value& n) { return n.IsNumber(); }))
            return fail(where + ": \"box\" is a list of at least three x, y corners");
        return true;
    }
    const Value& desc = *out->desc;
    if (!desc.IsObject()) return fail(where + ": \"" + out->type + "\" is an object");
    std::string bad;
    for (auto it = desc.MemberBegin(); it != desc.MemberEnd(); ++it) {
        const std::string key = it->name.GetString();
        if (!PictureLook::isLookKey(key) && key != "size" && key != "pos" && key != "rotation" &&
            key != "scale" && key != "page")
            return fail(where + ": unknown key \"" + key + "\"");
    }
    SkeletonSource::Region r;
    r.name = region;
    r.page = PackJson::getString(desc, "page", "", &_error);
    double w = 0, h = 0;
    PackJson::getPair(desc, "size", &w, &h, false, &_error);
    r.width = static_cast<int>(w);
    r.height = static_cast<int>(h);
    // The typed reads above report through _error, so it is looked at before the size check could
    // blame a missing size for another fault.
    if (!_error.empty()) return failAt(where);
    if (r.width < 1 || r.height < 1) return fail(where + ": a region or mesh needs a \"size\"");
    std::string why;
    if (!r.look.parse(desc, region, PackPicture::Shape::RoundRect, region, &why))
        return fail(where + ": " + why);
    if (!r.look.layered() && !PackPicture::isDrawableColor(r.look.color()))
        return fail(where + ": a colour channel is outside 1..255");
    // Several attachments may share a region, but then size, look and page must agree, as the
    // atlas holds one picture per name. Position, rotation and scale are not compared, because
    // they belong to the attachment. A repeat leaves the first entry in place, since emplace does
    // nothing for a key already there.
    auto found = _regions.find(region);
    if (found != _regions.end() && (found->second.width != r.width || found->second.height != r.height ||
                                    found->second.look != r.look || found->second.page != r.page))
        return fail(where + ": region " + region + " is drawn two ways");
    _regions.emplace(region, r);
    return true;
}

// Writes the attachment as one member of the slot object that the caller has open, and relies on
// readAttachment having accepted it. A false result means that _error holds a message, to which
// the caller adds the place.
bool Expander::writeAttachment(const Attachment& a) {
    Writer& w = _w;
    w.Key(a.key.c_str());
    w.StartObject();
    const std::string type = a.type;
    if (type != "region") text(w, "type", type);
    // The atlas name is needed only where it differs from the key, as in a named skin. A box has
    // no picture and so no name.
    if (a.region != a.key && type != "boundingbox") text(w, "name", a.region);
    if (type == "boundingbox") {
        w.Key("vertices");
        w.StartArray();
        for (const Value& n : a.desc->GetArray()) PackJson::number(w, n.GetDouble());
        w.EndArray();
        w.EndObject();
        return true;
    }
    const Value& desc = *a.desc;
    double x = 0, y = 0, sx = 1, sy = 1, width = 0, height = 0;
    PackJson::getPair(desc, "pos", &x, &y, false, &_error);
    PackJson::getPair(desc, "scale", &sx, &sy, true, &_error);
    PackJson::getPair(desc, "size", &width, &height, false, &_error);
    const double rotation = PackJson::getNumber(desc, "rotation", 0, &_error);
    if (type == "region") {
        num(w, "x", x);
        num(w, "y", y);
        if (rotation != 0) num(w, "rotation", rotation);
        if (sx != 1) num(w, "scaleX", sx);
        if (sy != 1) num(w, "scaleY", sy);
        num(w, "width", width);
        num(w, "height", height);
    } else {
        // A quad over the region, centred on the position, so it can be deformed later.
        const double l = x - width * sx / 2, r = x + width * sx / 2, b = y - height * sy / 2,
                     t = y + height * sy / 2;
        num(w, "width", width);
        num(w, "height", height);
        w.Key("vertices");
        w.StartArray();
        // Corners run from bottom left through bottom right and top right to top left. Position
        // 10, 20 and size 40 by 20 at scale 1 give l = -10, r = 30, b = 10 and t = 30, so the list
        // is -10, 10, 30, 10, 30, 30, -10, 30. The scale is already in the corners, so none is
        // written for a mesh.
        for (double v : {l, b, r, b, r, t, l, t}) PackJson::number(w, v);
        w.EndArray();
        w.Key("uvs");
        w.StartArray();
        // One u, v pair per corner, in the same order as the vertices. v grows downwards, so the
        // bottom corners have 1 and the top ones 0. Changing the corner order means changing this
        // list as well.
        for (int v : {0, 1, 1, 1, 1, 0, 0, 0}) w.Int(v);
        w.EndArray();
        w.Key("triangles");
        w.StartArray();
        // Two triangles that share the diagonal from corner 0 to corner 2.
        for (int v : {0, 1, 2, 0, 2, 3}) w.Int(v);
        w.EndArray();
        num(w, "hull", 4);
    }
    w.EndObject();
    return _error.empty();
}

// Writes the root and then the listed bones in their own order. _bones starts with the root, so a
// bone without "parent" hangs from it. The names recorded here are what slots and motions are
// checked against.
bool Expander::writeBones() {
    Writer& w = _w;
    w.Key("bones");
    w.StartArray();
    w.StartObject();
    text(w, "name", "root");
    w.EndObject();
    _bones.push_back("root");
    auto list = _doc.FindMember("bones");
    if (list == _doc.MemberEnd()) {
        w.EndArray();
        return true;
    }
    if (!list->value.IsArray()) return fail("\"bones\" is a list");
    for (const Value& b : list->value.GetArray()) {
        std::string bad;
        if (!b.IsObject()) return fail("a bone is an object");
        const std::string name = PackJson::getString(b, "name", "", &_error);
        if (name.empty()) return fail("a bone has no name");
        const std::string where = "bone \"" + name + "\"";
        if (!known(b,
                   {"name", "parent", "length", "pos", "rotation", "scale", "inheritScale", "inheritRotation",
                    "flipX", "flipY"},
                   &bad))
            return fail(where + ": unknown key \"" + bad + "\"");
        if (name == "root") return fail("the root bone is made by the builder; list the others");
        if (std::count(_bones.begin(), _bones.end(), name)) return fail(where + " is listed twice");
        const std::string parent = PackJson::getString(b, "parent", "root", &_error);
        // Only bones already recorded count, so a parent stands before its children in the output
        // and a loop of parents cannot form. A bone cannot name itself either.
        if (!std::count(_bones.begin(), _bones.end(), parent))
            return fail(where + ": parent \"" + parent + "\" is not listed before it");
        double x = 0, y = 0, sx = 1, sy = 1;
        PackJson::getPair(b, "pos", &x, &y, false, &_error);
        PackJson::getPair(b, "scale", &sx, &sy, true, &_error);
        const double length = PackJson::getNumber(b, "length", 0, &_error);
        const double rotation = PackJson::getNumber(b, "rotation", 0, &_error);
        const bool inheritScale = PackJson::getBool(b, "inheritScale", true, &_error);
        const bool inheritRotation = PackJson::getBool(b, "inheritRotation", true, &_error);
        const bool flipX = PackJson::getBool(b, "flipX", false, &_error);
        const bool flipY = PackJson::getBool(b, "flipY", false, &_error);
        if (!_error.empty()) return failAt(where);
        _bones.push_back(name);
        w.StartObject();
        text(w, "name", name);
        text(w, "parent", parent);
        // Only values that differ from the defaults are written: a bone with just a name and "pos"
        // [10, 0] becomes its name, parent "root" and x 10.
        if (length != 0) num(w, "length", length);
        if (x != 0) num(w, "x", x);
        if (y != 0) num(w, "y", y);
        if (rotation != 0) num(w, "rotation", rotation);
        if (sx != 1) num(w, "scaleX", sx);
        if (sy != 1) num(w, "scaleY", sy);
        // The comma operator keeps both calls under the if. With a semicolon between them the
        // value would be written even when its key is not.
        if (!inheritScale) w.Key("inheritScale"), w.Bool(false);
        if (!inheritRotation) w.Key("inheritRotation"), w.Bool(false);
        if (flipX) w.Key("flipX"), w.Bool(true);
        if (flipY) w.Key("flipY"), w.Bool(true);
        w.EndObject();
    }
    w.EndArray();
    return true;
}

// Needs the names from writeBones. It also checks the shape of the slot entries, which writeSkins
// then walks again without repeating those checks.
bool Expander::writeSlots() {
    Writer& w = _w;
    w.Key("slots");
    w.StartArray();
    auto list = _doc.FindMember("slots");
    if (list != _doc.MemberEnd()) {
        if (!list->value.IsArray()) return fail("\"slots\" is a list");
        for (const Value& s : list->value.GetArray()) {
            std::string bad;
            if (!s.IsObject()) return fail("a slot is an object");
            const std::string name = PackJson::getString(s, "name", "", &_error);
            if (name.empty()) return fail("a slot has no name");
            const std::string where = "slot \"" + name + "\"";
            if (!known(s,
                       {"name", "bone", "attachment", "color", "additive", "region", "mesh", "box",
                        "attachments"},
                       &bad))
                return fail(where + ": unknown key \"" + bad + "\"");
            if (std::any_of(_slots.begin(), _slots.end(), [&](const Slot& o) { return o.name == name; }))
                return fail(where + " is listed twice");
            const std::string bone = PackJson::getString(s, "bone", "root", &_error);
            if (!std::count(_bones.begin(), _bones.end(), bone))
                return fail(where + ": no bone \"" + bone + "\"");
            // A slot with a form of its own shows it under the slot's name unless "attachment"
            // says otherwise: a slot "head" with a "region" shows "head". A slot without one shows
            // nothing unless "attachment" names something.
            const bool drawn = s.HasMember("region") || s.HasMember("mesh") || s.HasMember("box");
            const std::string attachment = PackJson::getString(s, "attachment", drawn ? name : "", &_error);
            const bool additive = PackJson::getBool(s, "additive", false, &_error);
            if (!_error.empty()) return failAt(where);
            w.StartObject();
            text(w, "name", name);
            text(w, "bone", bone);
            if (auto c = s.FindMember("color"); c != s.MemberEnd()) {
                std::string hex;
                if (!hexColor(c->value, &hex))
                    return fail(where + ": \"color\" is \"rrggbbaa\" or [r, g, b, a]");
                text(w, "color", hex);
            }
            if (!attachment.empty()) text(w, "attachment", attachment);
            if (additive) w.Key("additive"), w.Bool(true);
            w.EndObject();
            _slots.push_back({name, bone, attachment});
        }
    }
    w.EndArray();
    return true;
}

// Writes the default skin from the slots' own attachments, then the named skins. The attachments
// are read only here, so this step also fills _regions for the atlas.
bool Expander::writeSkins() {
    Writer& w = _w;
    w.Key("skins");
    w.StartObject();
    w.Key("default");
    w.StartObject();
    auto list = _doc.FindMember("slots");
    if (list != _doc.MemberEnd()) {
        for (const Value& s : list->value.GetArray()) {
            // writeSlots has already refused a slot without a name, so the member exists, and it
            // recorded each slot it accepted, so the search below finds one.
            const std::string name = s["name"].GetString();
            const std::string where = "slot \"" + name + "\"";
            std::vector<Attachment> attachments;
            const Slot& slot =
                *std::find_if(_slots.begin(), _slots.end(), [&](const Slot& o) { return o.name == name; });
            if (s.HasMember("region") || s.HasMember("mesh") || s.HasMember("box")) {
                Attachment a;
                if (!readAttachment(s, slot.attachment, slot.attachment, &a, where)) return false;
                attachments.push_back(a);
            }
            if (auto more = s.FindMember("attachments"); more != s.MemberEnd()) {
                if (!more->value.IsObject())
                    return fail(where + ": \"attachments\" maps names to attachments");
                for (auto it = more->value.MemberBegin(); it != more->value.MemberEnd(); ++it) {
                    Attachment a;
                    const std::string key = it->name.GetString();
                    // When readAttachment fails it has left a more exact message, which fail
                    // keeps. The general text below shows only for a value that is not an object.
                    if (!it->value.IsObject() ||
                        !readAttachment(it->value, key, key, &a, where + " attachment \"" + key + "\""))
                        return fail(where + ": attachment \"" + key + "\" is not an attachment");
                    if (key == slot.attachment)
                        return fail(where + ": attachment \"" + key + "\" is given twice");
                    attachments.push_back(a);
                }
            }
            if (attachments.empty()) continue;
            w.Key(name.c_str());
            w.StartObject();
            for (const Attachment& a : attachments)
                if (!writeAttachment(a)) return failAt(where);
            w.EndObject();
        }
    }
    w.EndObject();
    auto skins = _doc.FindMember("skins");
    if (skins != _doc.MemberEnd()) {
        if (!skins->value.IsObject()) return fail("\"skins\" maps skin names to slots");
        for (auto skin = skins->value.MemberBegin(); skin != skins->value.MemberEnd(); ++skin) {
            const std::string skinName = skin->name.GetString();
            if (skinName == "default") return fail("the default skin is the slots' own attachments");
            if (!skin->value.IsObject())
                return fail("skin \"" + skinName + "\" maps slot names to attachments");
            w.Key(skinName.c_str());
            w.StartObject();
            for (auto entry = skin->value.MemberBegin(); entry != skin->value.MemberEnd(); ++entry) {
                const std::string slotName = entry->name.GetString();
                const std::string where = "skin \"" + skinName + "\" slot \"" + slotName + "\"";
                auto slot = std::find_if(_slots.begin(), _slots.end(),
                                         [&](const Slot& o) { return o.name == slotName; });
                if (slot == _slots.end()) return fail(where + ": no such slot");
                const Value& v = entry->value;
                std::string bad;
                if (!v.IsObject() || !known(v, {"as", "name", "region", "mesh", "box"}, &bad))
                    return fail(where + ": unknown key \"" + bad + "\"");
                // The skin dresses the attachment the slot shows, under a region of its own.
                const std::string key = PackJson::getString(v, "as", slot->attachment, &_error);
                // With a slot that shows "head" and a skin "winter", the key is "head" and the
                // region "head_winter", which writeAttachment adds as "name". The key does not
                // change with the skin, so slots and swaps use the same name whichever skin is on.
                // Giving "name" lets two skins share one region.
                const std::string region = PackJson::getString(v, "name", key + "_" + skinName, &_error);
                if (key.empty())
                    return fail(where + ": the slot shows nothing; name the attachment with \"as\"");
                Attachment a;
                if (!readAttachment(v, key, region, &a, where)) return false;
                w.Key(slotName.c_str());
                w.StartObject();
                if (!writeAttachment(a)) return failAt(where);
                w.EndObject();
            }
            w.EndObject();
        }
    }
    w.EndObject();
    return true;
}

// Writes the events' own values and records their names, which writeAnimation needs to accept an
// event motion. A value that is not given is left out, not written as 0 or an empty text.
bool Expander::writeEvents() {
    Writer& w = _w;
    w.Key("events");
    w.StartObject();
    auto events = _doc.FindMember("events");
    if (events != _doc.MemberEnd()) {
        if (!events->value.IsObject()) return fail("\"events\" maps event names to their values");
        for (auto e = events->value.MemberBegin(); e != events->value.MemberEnd(); ++e) {
            const std::string name = e->name.GetString();
            std::string bad;
            if (!e->value.IsObject() || !known(e->value, {"int", "float", "string"}, &bad))
                return fail("event \"" + name + "\": values are \"int\", \"float\" and \"string\"");
            _events.insert(name);
            w.Key(name.c_str());
            w.StartObject();
            if (e->value.HasMember("int")) num(w, "int", PackJson::getInt(e->value, "int", 0, &_error));
            if (e->value.HasMember("float"))
                num(w, "float", PackJson::getNumber(e->value, "float", 0, &_error));
            if (e->value.HasMember("string"))
                text(w, "string", PackJson::getString(e->value, "string", "", &_error));
            w.EndObject();
        }
    }
    w.EndObject();
    return _error.empty();
}

// One key of a motion: its time, value and curve.
struct MotionKey {
    double time = 0;
    // Null in a blink, whose keys carry their attachment names in the track instead.
    const Value* value = nullptr;
    // Null when no curve is given, which writeCurve treats like "linear".
    const Value* curve = nullptr;
};

// Works in three stages: it reads the motions into tracks, stretches them to the written length,
// then writes them. The tracks are needed because motions may stand in the source in any order,
// while the JSON groups them by target and then by type.
bool Expander::writeAnimation(const std::string& name, const Value& desc, double* lengthOut) {
    const std::string where = "animation \"" + name + "\"";
    std::string bad;
    if (!desc.IsObject() || !known(desc, {"length", "motions"}, &bad))
        return fail(where + ": unknown key \"" + bad + "\"");
    const double length = PackJson::getNumber(desc, "length", 0, &_error);
    if (!_error.empty() || length <= 0) return fail(where + " needs a \"length\" in seconds above 0");
    *lengthOut = length;

    // Timelines by target: bone -> type -> keys, slot -> type -> keys.
    struct Track {
        std::string target, type;
        std::vector<MotionKey> keys;
        std::vector<std::string> names;  // attachment names (a blink's keys), parallel to keys when set
    };
    std::vector<Track> bones, slots;
    struct EventKey {
        double time;
        std::string name;
        const Value* motion;
        // The place of this time among the motion's sorted times. It picks the matching entry
        // where the event's values are given as a list.
        int index;
    };
    std::vector<EventKey> events;
    rapidjson::Document scratch;  // values made up here (a blink's names)
    auto motions = desc.FindMember("motions");
    if (motions == desc.MemberEnd() || !motions->value.IsArray())
        return fail(where + " needs a list of \"motions\"");
    for (const Value& m : motions->value.GetArray()) {
        if (!m.IsObject()) return fail(where + ": a motion is an object");
        const char* kinds[] = {"turn", "move", "scale", "color", "swap", "blink", "event"};
        const char* kind = nullptr;
        // A second match turns kind into an empty text, so both no match (null) and several
        // (empty) are caught by the check below.
        for (const char* k : kinds)
            if (m.HasMember(k)) kind = kind ? "" : k;
        if (!kind || !*kind)
            return fail(where +
                        ": a motion is one of \"turn\", \"move\", \"scale\", \"color\", \"swap\", "
                        "\"blink\" or \"event\"");
        const std::string k = kind;
        // The kind's own key holds the target: {"turn": "arm"} turns the bone "arm".
        const std::string target = PackJson::getString(m, kind, "", &_error);
        const std::string mwhere = where + " " + k + " \"" + target + "\"";
        if (!known(m,
                   {kind, "values", "keys", "from", "to", "curve", "at", "for", "with", "int", "float",
                    "string"},
                   &bad))
            return fail(mwhere + ": unknown key \"" + bad + "\"");
        std::vector<double> times;
        if (k == "event" || k == "blink") {
            auto at = m.FindMember("at");
            if (at == m.MemberEnd()) return fail(mwhere + " needs \"at\", a time or a list of times");
            if (at->value.IsNumber())
                times.push_back(at->value.GetDouble());
            else if (at->value.IsArray())
                for (const Value& t : at->value.GetArray()) {
                    if (!t.IsNumber()) return fail(mwhere + ": \"at\" holds times");
                    times.push_back(t.GetDouble());
                }
            else
                return fail(mwhere + ": \"at\" is a time or a list of times");
            // Sorted so that the blink keys come out in time order and the overlap check can
            // compare neighbours. Both ends count as inside: 0 and the length itself pass.
            std::sort(times.begin(), times.end());
            for (double t : times)
                if (t < 0 || t > length) return fail(mwhere + ": a time lies outside the length");
        }
        if (k == "event") {
            if (!_events.count(target)) return fail(mwhere + ": no such event in \"events\"");
            for (size_t i = 0; i < times.size(); ++i)
                events.push_back({times[i], target, &m, static_cast<int>(i)});
            continue;
        }
        const bool onSlot = k == "color" || k == "swap" || k == "blink";
        if (onSlot
                ? std::none_of(_slots.begin(), _slots.end(), [&](const Slot& s) { return s.name == target; })
                : !std::count(_bones.begin(), _bones.end(), target))
            return fail(mwhere + ": no such " + (onSlot ? "slot" : "bone"));
        // A swap and a blink both become an "attachment" timeline, so the check below lets a slot
        // have one of them per animation, not both. Two timelines of one type would give the
        // target the same JSON key twice.
        const std::string type = k == "turn"    ? "rotate"
                                 : k == "move"  ? "translate"
                                 : k == "scale" ? "scale"
                                 : k == "color" ? "color"
                                                : "attachment";
        std::vector<Track>& tracks = onSlot ? slots : bones;
        if (std::any_of(tracks.begin(), tracks.end(),
                        [&](const Track& t) { return t.target == target && t.type == type; }))
            return fail(mwhere + ": one motion of a kind per " + (onSlot ? "slot" : "bone") +
                        " and animation");
        Track track{target, type, {}, {}};
        const Value* curve = m.HasMember("curve") ? &m["curve"] : nullptr;
        if (k == "blink") {
            const double hold = PackJson::getNumber(m, "for", 0.1, &_error);
            // Shut with another attachment of the slot (closed eyes), or shown as nothing.
            const std::string with = PackJson::getString(m, "with", "", &_error);
            const std::string shown = std::find_if(_slots.begin(), _slots.end(), [&](const Slot& s) {
                                          return s.name == target;
                                      })->attachment;
            // The slot starts with its own attachment. With length 2, "at" 1 and "for" 0.1, the
            // keys are 0 shown, 1 shut and 1.1 shown again. A blink at 1.95 opens again at 2,
            // because the min holds it to the length.
            track.keys.push_back({0, nullptr, nullptr});
            track.names.push_back(shown);
            for (double t : times) {
                track.keys.push_back({t, nullptr, nullptr});
                track.names.push_back(with);
                track.keys.push_back({std::min(length, t + hold), nullptr, nullptr});
                track.names.push_back(shown);
            }
            // The times are sorted, so only the hold can break the order: blinks at 1 and 1.05
            // with a hold of 0.1 put 1.1 before 1.05 and fail. Equal times pass, as when a blink
            // starts at 0.
            for (size_t i = 1; i < track.keys.size(); ++i)
                if (track.keys[i].time < track.keys[i - 1].time) return fail(mwhere + ": the blinks overlap");
        } else if (auto values = m.FindMember("values"); values != m.MemberEnd()) {
            if (!values->value.IsArray() || values->value.Empty())
                return fail(mwhere + ": \"values\" is a list");
            const double from = PackJson::getNumber(m, "from", 0, &_error);
            const double to = PackJson::getNumber(m, "to", length, &_error);
            const size_t n = values->value.Size();
            if (from < 0 || to > length || to < from)
                return fail(mwhere + ": \"from\" and \"to\" lie within the length");
            // The first value lands on "from" and the last on "to", with even steps between: three
            // values over 0 to 2 get the times 0, 1 and 2. A single value sits at "from", which
            // also avoids a division by n - 1 = 0.
            for (size_t i = 0; i < n; ++i) {
                const double t =
                    n == 1 ? from : from + (to - from) * static_cast<double>(i) / static_cast<double>(n - 1);
                track.keys.push_back({t, &values->value[static_cast<rapidjson::SizeType>(i)], curve});
            }
        } else if (auto keys = m.FindMember("keys"); keys != m.MemberEnd()) {
            if (!keys->value.IsArray() || keys->value.Empty())
                return fail(mwhere + ": \"keys\" is a list of [time, value]");
            double last = -1;
            for (const Value& key : keys->value.GetArray()) {
                if (!key.IsArray() || key.Size() < 2 || key.Size() > 3 || !key[0].IsNumber())
                    return fail(mwhere + ": a key is [time, value] or [time, value, curve]");
                const double t = key[0].GetDouble();
                if (t < 0 || t > length) return fail(mwhere + ": a key lies outside the length");
                if (t <= last) return fail(mwhere + ": keys go forward in time");
                last = t;
                // A third element replaces the motion's curve for this key alone. Whether the
                // value suits the kind of motion is checked later, when the track is written.
                track.keys.push_back({t, &key[1], key.Size() == 3 ? &key[2] : curve});
            }
        } else {
            return fail(mwhere + " needs \"values\" or \"keys\"");
        }
        if (!_error.empty()) return failAt(mwhere);
        tracks.push_back(std::move(track));
    }

    // The runtime's length is its last key; a still hold on the root makes it the written one.
    double last = 0;
    // keys.back() needs at least one key per track. A blink has its key at 0, and empty lists of
    // values or keys were refused above.
    for (const auto* tracks : {&bones, &slots})
        for (const Track& t : *tracks) last = std::max(last, t.keys.back().time);
    for (const EventKey& e : events) last = std::max(last, e.time);
    // Declared outside the block below because the added root keys point to it until they are
    // written.
    rapidjson::Value zero(0);
    if (last < length) {
        auto root = std::find_if(bones.begin(), bones.end(),
                                 [](const Track& t) { return t.target == "root" && t.type == "rotate"; });
        // With length 2 and the last key at 1.5, a root without a turn gets angle 0 at times 0 and
        // 2. A root that already turns repeats its own last angle at 2 instead, so its pose holds
        // and does not jump back. Its keys stay in order, as none of them lies later than last.
        if (root == bones.end()) {
            bones.insert(bones.begin(),
                         Track{"root", "rotate", {{0, &zero, nullptr}, {length, &zero, nullptr}}, {}});
        } else {
            root->keys.push_back({length, root->keys.back().value, nullptr});
        }
    }

    Writer& w = _w;
    const auto writeCurve = [&](const MotionKey& key, bool isLast, const std::string& kwhere) {
        // The last key has no key after it to ease towards, so its curve is dropped without being
        // checked.
        if (isLast || !key.curve) return true;
        const Value& c = *key.curve;
        if (c.IsString() && std::string(c.GetString()) == "stepped") {
            text(w, "curve", "stepped");
            return true;
        }
        if (c.IsString() && std::string(c.GetString()) == "linear") return true;
        if (c.IsArray() && c.Size() == 4 &&
            std::all_of(c.Begin(), c.End(), [](const Value& n) { return n.IsNumber(); })) {
            w.Key("curve");
            w.StartArray();
            for (const Value& n : c.GetArray()) PackJson::number(w, n.GetDouble());
            w.EndArray();
            return true;
        }
        return fail(kwhere + ": \"curve\" is \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2]");
    };
    // Writes one group, bones or slots. A target must appear as a single JSON object, so the
    // targets are gathered first, in order of first use: turn arm, move leg, scale arm gives arm
    // with rotate and scale, then leg with translate.
    const auto writeTracks = [&](const std::vector<Track>& tracks, const char* group) {
        if (tracks.empty()) return true;
        std::vector<std::string> targets;
        for (const Track& t : tracks)
            if (!std::count(targets.begin(), targets.end(), t.target)) targets.push_back(t.target);
        w.Key(group);
        w.StartObject();
        for (const std::string& target : targets) {
            w.Key(target.c_str());
            w.StartObject();
            for (const Track& t : tracks) {
                if (t.target != target) continue;
                const std::string kwhere = where + " " + t.type + " of \"" + target + "\"";
                w.Key(t.type.c_str());
                w.StartArray();
                for (size_t i = 0; i < t.keys.size(); ++i) {
                    const MotionKey& key = t.keys[i];
                    w.StartObject();
                    num(w, "time", key.time);
                    // Null for a blink. Only the attachment branch can meet that, and there the
                    // text comes from names, so the pointer is not followed.
                    const Value* v = key.value;
                    if (t.type == "rotate") {
                        if (!v->IsNumber()) return fail(kwhere + ": a turn's values are angles");
                        num(w, "angle", v->GetDouble());
                    } else if (t.type == "translate" || t.type == "scale") {
                        double x = 0, y = 0;
                        if (t.type == "scale" && v->IsNumber()) {
                            x = y = v->GetDouble();
                        } else if (v->IsArray() && v->Size() == 2 && (*v)[0].IsNumber() &&
                                   (*v)[1].IsNumber()) {
                            x = (*v)[0].GetDouble();
                            y = (*v)[1].GetDouble();
                        } else {
                            return fail(kwhere + ": values are [x, y]" +
                                        (t.type == "scale" ? " or one number" : ""));
                        }
                        num(w, "x", x);
                        num(w, "y", y);
                    } else if (t.type == "color") {
                        std::string hex;
                        if (!hexColor(*v, &hex))
                            return fail(kwhere + ": values are \"rrggbbaa\" or [r, g, b, a]");
                        text(w, "color", hex);
                    } else {
                        std::string attachment;
                        if (!t.names.empty()) {
                            attachment = t.names[i];
                        } else if (v->IsString()) {
                            attachment = v->GetString();
                        } else if (!v->IsNull()) {
                            return fail(kwhere + ": values are attachment names or null");
                        }
                        w.Key("name");
                        // An empty name means that the slot shows nothing, which the JSON says
                        // with null. A blink without "with" takes this way while shut.
                        if (attachment.empty()) {
                            w.Null();
                        } else {
                            w.String(attachment.c_str());
                        }
                    }
                    if (!writeCurve(key, i + 1 == t.keys.size(), kwhere)) return false;
                    w.EndObject();
                }
                w.EndArray();
            }
            w.EndObject();
        }
        w.EndObject();
        return true;
    };
    w.Key(name.c_str());
    w.StartObject();
    if (!writeTracks(bones, "bones") || !writeTracks(slots, "slots")) return false;
    if (!events.empty()) {
        // Stable, so events at the same time keep the order in which the source lists them.
        std::stable_sort(events.begin(), events.end(),
                         [](const EventKey& a, const EventKey& b) { return a.time < b.time; });
        w.Key("events");
        w.StartArray();
        for (const EventKey& e : events) {
            w.StartObject();
            num(w, "time", e.time);
            text(w, "name", e.name);
            // A value per time ("string": ["left", "right"]) or one for every time.
            for (const char* key : {"int", "float", "string"}) {
                auto v = e.motion->FindMember(key);
                if (v == e.motion->MemberEnd()) continue;
                const Value* value = &v->value;
                if (value->IsArray()) {
                    // With "at" [0.5, 1] and "string" ["left", "right"], the event at 1 has index
                    // 1 and takes "right". Values left over are ignored, while too few are a
                    // fault.
                    if (value->Size() <= static_cast<unsigned>(e.index))
                        return fail(where + " event \"" + e.name + "\": fewer values than times");
                    value = &(*value)[static_cast<rapidjson::SizeType>(e.index)];
                }
                const bool ok = key[0] == 's'   ? value->IsString()
                                : key[0] == 'i' ? value->IsInt()
                                                : value->IsNumber();
                if (!ok) return fail(where + " event \"" + e.name + "\": \"" + key + "\" has the wrong type");
                w.Key(key);
                if (key[0] == 's') {
                    w.String(value->GetString());
                } else {
                    PackJson::number(w, value->GetDouble());
                }
            }
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
    return true;
}

// json and regions are filled only on success. animations may already hold entries when a later
// animation fails, so nothing should be read from it after false.
bool Expander::run(std::string* json, std::vector<SkeletonSource::Region>* regions,
                   std::vector<std::pair<std::string, double>>* animations) {
    std::string bad;
    if (!known(_doc, {"file", "size", "bones", "slots", "skins", "events", "animations"}, &bad))
        return fail("unknown key \"" + bad + "\"");
    PackJson::setUp(&_w);
    double width = 0, height = 0;
    PackJson::getPair(_doc, "size", &width, &height, false, &_error);
    if (!_error.empty()) return false;
    _w.StartObject();
    _w.Key("skeleton");
    _w.StartObject();
    num(_w, "width", width);
    num(_w, "height", height);
    _w.EndObject();
    // The order matters: slots name bones, skins look up slots, and the animations below need the
    // bones, slots and events. The first step that fails stops the rest.
    if (!writeBones() || !writeSlots() || !writeSkins() || !writeEvents()) return false;
    _w.Key("animations");
    _w.StartObject();
    if (auto list = _doc.FindMember("animations"); list != _doc.MemberEnd()) {
        if (!list->value.IsObject()) return fail("\"animations\" maps names to animations");
        for (auto a = list->value.MemberBegin(); a != list->value.MemberEnd(); ++a) {
            double length = 0;
            if (!writeAnimation(a->name.GetString(), a->value, &length)) return false;
            animations->emplace_back(a->name.GetString(), length);
        }
    }
    _w.EndObject();
    _w.EndObject();
    if (_regions.empty()) return fail("no slot shows a region or mesh, so the atlas would be empty");
    for (const auto& r : _regions) regions->push_back(r.second);
    *json = std::string(_buffer.GetString(), _buffer.GetSize()) + "\n";
    std::sort(animations->begin(), animations->end());
    return true;
}

}  // namespace

bool SkeletonSource::load(const std::string& text, const std::string& sourceName, std::string* error) {
    _sourceName = sourceName;
    rapidjson::Document doc;
    std::string why;
    if (!PackJson::parse(text, &doc, &why) || !doc.IsObject()) {
        *error = sourceName + ": " + (why.empty() ? "not a JSON object" : why);
        return false;
    }
    _file = PackJson::getString(doc, "file", "", &why);
    // Six characters is the shortest name with something before ".json". "hero.json" leads to
    // "hero.atlas" below.
    if (_file.size() < 6 || _file.compare(_file.size() - 5, 5, ".json") != 0) {
        *error = sourceName + ": \"file\" names the skeleton's .json in the pack";
        return false;
    }
    _atlasFile = _file.substr(0, _file.size() - 5) + ".atlas";
    // Bones, slots and motions may be written once for many, as in screens.
    auto& alloc = doc.GetAllocator();
    // Replaces a list with its unrolled form. A member that is absent or not a list passes
    // untouched, and the Expander then reports a wrong type.
    const auto unroll = [&](Value& holder, const char* key, const std::string& where) {
        auto it = holder.FindMember(key);
        if (it == holder.MemberEnd() || !it->value.IsArray()) return true;
        Value expanded(rapidjson::kArrayType);
        if (!SourceRepeat::expand(it->value, &expanded, alloc, &why)) {
            why = where + ": " + why;
            return false;
        }
        // Assignment in rapidjson moves the value, so expanded is null afterwards and must not be
        // used again.
        it->value = expanded;
        return true;
    };
    // The && stops at the first list that fails, so why still names that one when the error is put
    // together below.
    bool unrolled = unroll(doc, "bones", "bones") && unroll(doc, "slots", "slots");
    if (auto animations = doc.FindMember("animations");
        unrolled && animations != doc.MemberEnd() && animations->value.IsObject()) {
        for (auto a = animations->value.MemberBegin(); unrolled && a != animations->value.MemberEnd(); ++a)
            if (a->value.IsObject())
                unrolled =
                    unroll(a->value, "motions", "animation \"" + std::string(a->name.GetString()) + "\"");
    }
    if (!unrolled) {
        *error = sourceName + ": " + why;
        return false;
    }
    _skins = {"default"};
    if (auto skins = doc.FindMember("skins"); skins != doc.MemberEnd() && skins->value.IsObject())
        for (auto skin = skins->value.MemberBegin(); skin != skins->value.MemberEnd(); ++skin)
            _skins.push_back(skin->name.GetString());
    // Keeps references to doc and why, so both must outlive it. The unrolling has to be finished
    // by now, because the Expander reads the lists as they stand and holds pointers into them.
    Expander expander(doc, &why);
    if (!expander.run(&_json, &_regions, &_animations)) {
        *error = sourceName + ": " + why;
        return false;
    }
    return true;
}

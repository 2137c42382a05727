/*
 * Turns a parsed screen into the second-generation JSON format. `writeNode` puts out the members
 * common to all nodes, hands over to `kindMembers` for those of the node's kind, then calls itself
 * for the children. The animations do not follow the tree: `writeTimelines` regroups their keys by
 * node and property on one shared frame axis, and a list of names with start and end frames marks
 * each animation's part of it. Everything streams into one buffer, so an error in the shared
 * Context does not undo what is written; `write` checks it last and then drops the buffer.
 */
#include "tools/LayoutWriter2x.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "tools/LayoutEase.h"
#include "tools/PackJson.h"

using rapidjson::Value;

namespace {

using Writer = PackJson::Writer;

struct Context {
    const ScreenSource& screen;
    const PictureSet& pictures;
    Writer& w;
    std::string error;
};

// The root never uses the table: it is a layer or, for the kind "node", a single node. A "layer"
// further down becomes a panel instead, so the two cases must be told apart.
const char* ctypeOf(const std::string& kind, bool isRoot) {
    static const std::map<std::string, const char*> kTypes = {
        {"layer", "PanelObjectData"},        {"node", "SingleNodeObjectData"},
        {"sprite", "SpriteObjectData"},      {"image", "ImageViewObjectData"},
        {"button", "ButtonObjectData"},      {"label", "TextObjectData"},
        {"bmlabel", "TextBMFontObjectData"}, {"skeleton", "TQSpineObjectData"},
        {"particle", "ParticleObjectData"},  {"scroll", "ScrollViewObjectData"},
        {"list", "ListViewObjectData"},      {"page", "PageViewObjectData"},
        {"layout", "ProjectNodeObjectData"}, {"map", "GameMapObjectData"}};
    if (isRoot) return kind == "node" ? "SingleNodeObjectData" : "LayerObjectData";
    auto it = kTypes.find(kind);
    return it == kTypes.end() ? nullptr : it->second;
}

bool anchoredAtCentre(const std::string& kind) {
    return kind == "sprite" || kind == "image" || kind == "button" || kind == "label" || kind == "bmlabel" ||
           kind == "skeleton" || kind == "particle";
}

// The halves of a pair are named differently from place to place (X and Y, ScaleX and ScaleY,
// Width and Height), so the caller passes the member names too.
void xy(Writer& w, const char* key, const char* a, double x, const char* b, double y) {
    w.Key(key);
    w.StartObject();
    w.Key(a);
    PackJson::number(w, x);
    w.Key(b);
    PackJson::number(w, y);
    w.EndObject();
}

// `rgb` must hold three values. Each caller passes 255 for `alpha`; the real opacity, where there
// is one, goes into a member of its own such as "Alpha" or "BackColorAlpha".
void color(Writer& w, const char* key, const int rgb[3], int alpha) {
    w.Key(key);
    w.StartObject();
    w.Key("A");
    w.Int(alpha);
    w.Key("R");
    w.Int(rgb[0]);
    w.Key("G");
    w.Int(rgb[1]);
    w.Key("B");
    w.Int(rgb[2]);
    w.EndObject();
}

void fileData(Writer& w, const char* key, const std::string& path) {
    w.Key(key);
    w.StartObject();
    w.Key("Type");
    w.String("Normal");
    w.Key("Path");
    w.String(path.c_str());
    w.Key("Plist");
    w.String("");
    w.EndObject();
}

void text(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str());
}

void boolean(Writer& w, const char* key, bool value) {
    w.Key(key);
    w.Bool(value);
}

void num(Writer& w, const char* key, double value) {
    w.Key(key);
    PackJson::number(w, value);
}

// The node's size: its own, or else the size of the picture it shows.
bool sizeOf(const Context& c, const Value& node, double* width, double* height) {
    std::string ignored;
    // A "size" in the source settles the matter without a look at the picture. With neither a size
    // nor a known picture the result is false, and `kindMembers` then writes no "Size" at all
    // instead of 0 by 0.
    if (node.HasMember("size")) return PackJson::getPair(node, "size", width, height, false, &ignored);
    const std::string picture = PackJson::getString(node, "picture", "", &ignored);
    if (const PictureSet::Entry* desc = c.pictures.find(picture)) {
        *width = desc->width;
        *height = desc->height;
        return true;
    }
    return false;
}

// Writes nothing for a node without "slice9". All four numbers are checked before the first key
// goes out, so v[0] to v[3] can be read as doubles without further tests.
void slice9(Context& c, const Value& node) {
    auto it = node.FindMember("slice9");
    if (it == node.MemberEnd()) return;
    const Value& v = it->value;
    if (!v.IsArray() || v.Size() != 4 ||
        !std::all_of(v.Begin(), v.End(), [](const Value& n) { return n.IsNumber(); })) {
        c.error = "\"slice9\" is not [x, y, width, height]";
        return;
    }
    boolean(c.w, "Scale9Enable", true);
    num(c.w, "Scale9OriginX", v[0].GetDouble());
    num(c.w, "Scale9OriginY", v[1].GetDouble());
    num(c.w, "Scale9Width", v[2].GetDouble());
    num(c.w, "Scale9Height", v[3].GetDouble());
}

// The pair is written even when the source has none, as Src 1 and Dst 771.
void blend(Context& c, const Value& node) {
    double src = 1, dst = 771;
    PackJson::getPair(node, "blend", &src, &dst, false, &c.error);
    c.w.Key("BlendFunc");
    c.w.StartObject();
    num(c.w, "Src", src);
    num(c.w, "Dst", dst);
    c.w.EndObject();
}

// Shared by the layer, scroll, list and page kinds. A plain colour takes precedence over a
// gradient, and "ComboBoxIndex" tells which was used, 1 or 2; with neither, no fill is written and
// "backAlpha" has no effect. The picture and its slices do not depend on the fill.
void background(Context& c, const Value& node) {
    Writer& w = c.w;
    // A first channel still at -1 after getColor means that the node has no "background". Starting
    // from a real colour would make a missing one look like a fill.
    int single[3] = {-1, -1, -1};
    PackJson::getColor(node, "background", single, &c.error);
    auto gradient = node.FindMember("gradient");
    const int alpha = PackJson::getInt(node, "backAlpha", 255, &c.error);
    if (single[0] >= 0) {
        num(w, "ComboBoxIndex", 1);
        color(w, "SingleColor", single, 255);
        num(w, "BackColorAlpha", alpha);
    } else if (gradient != node.MemberEnd()) {
        int from[3] = {255, 255, 255}, to[3] = {255, 255, 255};
        double vx = 0, vy = -1;
        if (!gradient->value.IsObject()) {
            c.error = "\"gradient\" is {\"from\": [r, g, b], \"to\": [r, g, b], \"vector\": [x, y]}";
            return;
        }
        PackJson::getColor(gradient->value, "from", from, &c.error);
        PackJson::getColor(gradient->value, "to", to, &c.error);
        PackJson::getPair(gradient->value, "vector", &vx, &vy, false, &c.error);
        num(w, "ComboBoxIndex", 2);
        color(w, "FirstColor", from, 255);
        color(w, "EndColor", to, 255);
        xy(w, "ColorVector", "ScaleX", vx, "ScaleY", vy);
        num(w, "BackColorAlpha", alpha);
    }
    const std::string picture = PackJson::getString(node, "picture", "", &c.error);
    if (!picture.empty()) fileData(w, "FileData", picture);
    slice9(c, node);
}

void writeNode(Context& c, const Value& node, bool isRoot);

// `writeNode` calls this while the node's object is open, and only if there is no error so far. A
// plain "node" matches no branch and adds nothing to the common members.
void kindMembers(Context& c, const Value& node, const std::string& kind) {
    Writer& w = c.w;
    std::string& e = c.error;
    double width = 0, height = 0;
    const bool sized = sizeOf(c, node, &width, &height);
    const std::string picture = PackJson::getString(node, "picture", "", &e);
    if (kind == "layer" || kind == "scroll" || kind == "list" || kind == "page") {
        if (sized) xy(w, "Size", "X", width, "Y", height);
        if (PackJson::getBool(node, "clip", false, &e)) boolean(w, "ClipAble", true);
        background(c, node);
        if (kind != "layer") {
            const std::string direction =
                PackJson::getString(node, "direction", kind == "list" ? "vertical" : "horizontal", &e);
            if (direction != "vertical" && direction != "horizontal")
                e = "\"direction\" is \"vertical\" or \"horizontal\"";
            text(w, kind == "scroll" ? "ScrollDirectionType" : "DirectionType",
                 direction == "vertical" ? "Vertical" : "Horizontal");
            // Only a scroll node has "InnerNodeSize"; without "inner" in the source the key is
            // left out rather than written as 0 by 0.
            if (kind == "scroll" && node.HasMember("inner")) {
                double iw = 0, ih = 0;
                PackJson::getPair(node, "inner", &iw, &ih, false, &e);
                xy(w, "InnerNodeSize", "Width", iw, "Height", ih);
            }
        }
    } else if (kind == "sprite" || kind == "image") {
        if (!picture.empty()) fileData(w, "FileData", picture);
        // An image differs from a sprite by having a size and slices; for a sprite the size is
        // left out even if the source gives one.
        if (kind == "image" && sized) xy(w, "Size", "X", width, "Y", height);
        if (kind == "image") slice9(c, node);
        if (PackJson::getBool(node, "flipX", false, &e)) boolean(w, "FlipX", true);
        if (PackJson::getBool(node, "flipY", false, &e)) boolean(w, "FlipY", true);
        blend(c, node);
    } else if (kind == "button") {
        if (sized) xy(w, "Size", "X", width, "Y", height);
        slice9(c, node);
        if (!picture.empty()) fileData(w, "NormalFileData", picture);
        const std::string pressed = PackJson::getString(node, "pressed", "", &e);
        if (!pressed.empty()) fileData(w, "PressedFileData", pressed);
        const std::string disabled = PackJson::getString(node, "disabled", "", &e);
        if (!disabled.empty()) fileData(w, "DisabledFileData", disabled);
        text(w, "ButtonText", PackJson::getString(node, "text", "", &e));
        const std::string font = PackJson::getString(node, "font", c.screen.defaultFont(), &e);
        if (!font.empty()) fileData(w, "FontResource", font);
        num(w, "FontSize", PackJson::getInt(node, "fontSize", 20, &e));
        int rgb[3] = {65, 65, 70};
        PackJson::getColor(node, "textColor", rgb, &e);
        color(w, "TextColor", rgb, 255);
        boolean(w, "DisplayState", PackJson::getBool(node, "enabled", true, &e));
    } else if (kind == "label") {
        const std::string font = PackJson::getString(node, "font", c.screen.defaultFont(), &e);
        if (!font.empty()) fileData(w, "FontResource", font);
        num(w, "FontSize", PackJson::getInt(node, "fontSize", 20, &e));
        text(w, "LabelText", PackJson::getString(node, "text", "", &e));
        // Tests the source and not `sized`, which is also true for a size taken from a picture; a
        // label without a "size" of its own must not be marked as custom sized.
        if (node.HasMember("size")) {
            boolean(w, "IsCustomSize", true);
            xy(w, "Size", "X", width, "Y", height);
        }
        // The studio leaves the key out for left and top, and the reader takes any other text for
        // the far side, so only these two words are ever written.
        const std::string align = PackJson::getString(node, "align", "center", &e);
        const std::string valign = PackJson::getString(node, "valign", "center", &e);
        if (align == "center")
            text(w, "HorizontalAlignmentType", "HT_Center");
        else if (align == "right")
            text(w, "HorizontalAlignmentType", "HT_Right");
        else if (align != "left")
            e = "\"align\" is \"left\", \"center\" or \"right\"";
        if (valign == "center")
            text(w, "VerticalAlignmentType", "VT_Center");
        else if (valign == "bottom")
            text(w, "VerticalAlignmentType", "VT_Bottom");
        else if (valign != "top")
            e = "\"valign\" is \"top\", \"center\" or \"bottom\"";
        // An empty object is enough to switch the outline on: it gives black with size 1.
        if (auto o = node.FindMember("outline"); o != node.MemberEnd()) {
            int rgb[3] = {0, 0, 0};
            if (!o->value.IsObject()) {
                e = "\"outline\" is {\"color\": [r, g, b], \"size\": n}";
                return;
            }
            PackJson::getColor(o->value, "color", rgb, &e);
            boolean(w, "OutlineEnabled", true);
            color(w, "OutlineColor", rgb, 255);
            num(w, "OutlineSize", PackJson::getInt(o->value, "size", 1, &e));
        }
        // In the same way an empty object gives a black shadow offset by (2, -2). A value that is
        // not an object ends the label early, with the error set.
        if (auto s = node.FindMember("shadow"); s != node.MemberEnd()) {
            int rgb[3] = {0, 0, 0};
            double dx = 2, dy = -2;
            if (!s->value.IsObject()) {
                e = "\"shadow\" is {\"color\": [r, g, b], \"offset\": [x, y]}";
                return;
            }
            PackJson::getColor(s->value, "color", rgb, &e);
            PackJson::getPair(s->value, "offset", &dx, &dy, false, &e);
            boolean(w, "ShadowEnabled", true);
            color(w, "ShadowColor", rgb, 255);
            num(w, "ShadowOffsetX", dx);
            num(w, "ShadowOffsetY", dy);
        }
    } else if (kind == "bmlabel") {
        // Here and in the kinds below, a missing file name sets the error and the empty path is
        // still written, which is of no account because the document is dropped.
        const std::string font = PackJson::getString(node, "bmfont", "", &e);
        if (font.empty()) e = "a bitmap-font label needs \"bmfont\"";
        fileData(w, "LabelBMFontFile_CNB", font);
        text(w, "LabelText", PackJson::getString(node, "text", "", &e));
    } else if (kind == "skeleton") {
        const std::string json = PackJson::getString(node, "skeleton", "", &e);
        if (json.empty()) e = "a skeleton node needs \"skeleton\" (its JSON file)";
        fileData(w, "JsonFile", json);
        text(w, "Skin", PackJson::getString(node, "skin", "", &e));
        text(w, "Animation", PackJson::getString(node, "animation", "", &e));
        boolean(w, "Loop", PackJson::getBool(node, "loop", true, &e));
        boolean(w, "AutoPlay", PackJson::getBool(node, "autoPlay", true, &e));
    } else if (kind == "particle") {
        const std::string list = PackJson::getString(node, "particle", "", &e);
        if (list.empty()) e = "a particle node needs \"particle\" (its property list)";
        fileData(w, "FileData", list);
        blend(c, node);
    } else if (kind == "map") {
        const std::string file = PackJson::getString(node, "map", "", &e);
        if (file.empty()) e = "a tile map node needs \"map\"";
        fileData(w, "FileData", file);
    } else if (kind == "layout") {
        const std::string file = PackJson::getString(node, "layout", "", &e);
        if (file.empty()) e = "a nested layout node needs \"layout\"";
        fileData(w, "FileData", file);
        num(w, "InnerActionSpeed", PackJson::getNumber(node, "speed", 1.0, &e));
    }
}

// Writes one node and everything under it as a single object. `node` must refer to the value
// inside the parsed screen and not to a copy, because `actionTag` is asked by its address.
void writeNode(Context& c, const Value& node, bool isRoot) {
    Writer& w = c.w;
    std::string& e = c.error;
    const std::string kind =
        isRoot ? PackJson::getString(node, "kind", "layer", &e) : ScreenSource::kindOf(node);
    const std::string name = PackJson::getString(node, "name", "", &e);
    const auto fail = [&](const std::string& why) {
        if (e.empty()) e = why;
    };
    if (node.HasMember("z")) fail("\"z\" is first-generation only; the second orders children as written");
    const char* ctype = node.HasMember("ctype") ? node["ctype"].GetString() : ctypeOf(kind, isRoot);
    w.StartObject();
    text(w, "ctype", ctype);
    text(w, "Name", name);
    num(w, "Tag", PackJson::getInt(node, "tag", 0, &e));
    // The root has the fixed tag 0. The others get the number by which the timelines refer to
    // them, so both places must take it from `actionTag`.
    num(w, "ActionTag", isRoot ? 0 : c.screen.actionTag(&node));
    const double centre = anchoredAtCentre(kind) ? 0.5 : 0.0;
    double ax = centre, ay = centre, x = 0, y = 0, sx = 1, sy = 1;
    PackJson::getPair(node, "anchor", &ax, &ay, false, &e);
    PackJson::getPair(node, "pos", &x, &y, false, &e);
    PackJson::getPair(node, "scale", &sx, &sy, true, &e);
    const double rotation = PackJson::getNumber(node, "rotation", 0, &e);
    // Both skews start as the rotation, so a plain rotation of 30 is written as 30 in all three
    // members. With "skew": [10, 0] they become 10 and 0, while "Rotation" keeps the node's own
    // value.
    double kx = rotation, ky = rotation;
    PackJson::getPair(node, "skew", &kx, &ky, false, &e);
    xy(w, "AnchorPoint", "ScaleX", ax, "ScaleY", ay);
    xy(w, "Position", "X", x, "Y", y);
    xy(w, "Scale", "ScaleX", sx, "ScaleY", sy);
    num(w, "Rotation", rotation);
    num(w, "RotationSkewX", kx);
    num(w, "RotationSkewY", ky);
    int rgb[3] = {255, 255, 255};
    PackJson::getColor(node, "color", rgb, &e);
    color(w, "CColor", rgb, 255);
    boolean(w, "VisibleForFrame", PackJson::getBool(node, "visible", true, &e));
    num(w, "Alpha", PackJson::getInt(node, "alpha", 255, &e));
    if (node.HasMember("callback")) text(w, "CallBackName", PackJson::getString(node, "callback", "", &e));
    if (node.HasMember("user")) text(w, "UserData", PackJson::getString(node, "user", "", &e));
    if (PackJson::getBool(node, "editorOnly", false, &e)) boolean(w, "EditorOnly", true);
    if (PackJson::getBool(node, "layoutOnly", false, &e)) boolean(w, "LayoutOnly", true);
    if (e.empty()) kindMembers(c, node, kind);
    // Names the node in the error before the children are visited; the loop below then stops, so
    // the message names the node at fault and not its parent.
    if (!e.empty() && e.find("node \"") != 0) e = "node \"" + name + "\": " + e;
    auto kids = node.FindMember("children");
    if (kids != node.MemberEnd() && kids->value.IsArray() && !kids->value.Empty()) {
        w.Key("Children");
        w.StartArray();
        for (const Value& child : kids->value.GetArray()) {
            if (!e.empty()) break;
            writeNode(c, child, false);
        }
        w.EndArray();
    }
    w.EndObject();
}

// One key frame value of one property, as written.
struct Frame {
    int index = 0;
    // Points into the parsed screen and is not owned. The whole key is kept, not just the value,
    // because `writeFrame` also needs its ease and "tween".
    const Value* key = nullptr;
};

// This is the order of the timelines within a node. A property added here also needs a name in
// `timelineProperty`, whose lookup throws for one it lacks, and a branch in `writeFrame`, which
// would otherwise write a frame without a value. "skew" is not listed because it counts as
// "rotation".
const char* const kProperties[] = {"pos",     "scale", "rotation", "anchor",  "color", "alpha",
                                   "visible", "z",     "event",    "picture", "inner"};

// Both keys must pass `hasProperty` first, as the lookups have no fallback. The JSON values
// themselves are compared, so "rotation": 30 and "skew": [30, 30] count as different even though
// `writeFrame` gives X 30 and Y 30 for both.
bool sameValue(const char* property, const Value& a, const Value& b) {
    const auto value = [&](const Value& key) -> const Value& {
        if (std::strcmp(property, "rotation") == 0 && !key.HasMember("rotation")) return key["skew"];
        return key[property];
    };
    return value(a) == value(b);
}

// "rotation" and "skew" are two ways to give one property, as both end up as an X and Y pair in
// the "RotationSkew" timeline.
bool hasProperty(const Value& key, const char* property) {
    if (std::strcmp(property, "rotation") == 0) return key.HasMember("rotation") || key.HasMember("skew");
    return key.HasMember(property);
}

void writeFrame(Context& c, const char* property, const Frame& f) {
    Writer& w = c.w;
    std::string& e = c.error;
    const Value& key = *f.key;
    // These jump from value to value, so a key that does not say otherwise is written with "Tween"
    // false. An explicit "tween" wins for either sort of property.
    const bool discrete = std::strcmp(property, "visible") == 0 || std::strcmp(property, "z") == 0 ||
                          std::strcmp(property, "event") == 0 || std::strcmp(property, "picture") == 0 ||
                          std::strcmp(property, "inner") == 0;
    w.StartObject();
    num(w, "FrameIndex", f.index);
    boolean(w, "Tween", PackJson::getBool(key, "tween", !discrete, &e));
    int type = 0;
    std::vector<double> points;
    // The ease stays on its own key here, without the shift by one key that the first generation
    // needs. A key without "ease" is written as type 0, "linear".
    if (auto ease = key.FindMember("ease");
        ease != key.MemberEnd() && !LayoutEase::read(ease->value, &type, &points))
        e = "unknown \"ease\" (a name such as \"quadOut\", or [x1, y1, x2, y2])";
    w.Key("EasingData");
    w.StartObject();
    num(w, "Type", type);
    w.EndObject();
    // For a custom curve the type is -1 and the eight numbers go out as four points: [0.25, 0.1,
    // 0.25, 1] gives (0, 0), (0.25, 0.1), (0.25, 1) and (1, 1). For a named curve the key is left
    // out.
    if (!points.empty()) {
        w.Key("Points");
        w.StartArray();
        for (size_t i = 0; i + 1 < points.size(); i += 2) {
            w.StartObject();
            num(w, "X", points[i]);
            num(w, "Y", points[i + 1]);
            w.EndObject();
        }
        w.EndArray();
    }
    double a = 0, b = 0;
    if (std::strcmp(property, "pos") == 0) {
        PackJson::getPair(key, "pos", &a, &b, false, &e);
        num(w, "X", a);
        num(w, "Y", b);
    } else if (std::strcmp(property, "scale") == 0) {
        PackJson::getPair(key, "scale", &a, &b, true, &e);
        num(w, "X", a);
        num(w, "Y", b);
    } else if (std::strcmp(property, "rotation") == 0) {
        if (key.HasMember("rotation") && key.HasMember("skew"))
            e = "a key has both \"rotation\" and \"skew\"";
        // A plain rotation sets both numbers alike, and "skew" then replaces them. With
        // "rotation": 45 the frame holds X 45 and Y 45, with "skew": [10, 0] it holds 10 and 0.
        a = b = PackJson::getNumber(key, "rotation", 0, &e);
        PackJson::getPair(key, "skew", &a, &b, false, &e);
        num(w, "X", a);
        num(w, "Y", b);
    } else if (std::strcmp(property, "anchor") == 0) {
        PackJson::getPair(key, "anchor", &a, &b, false, &e);
        num(w, "X", a);
        num(w, "Y", b);
    } else if (std::strcmp(property, "color") == 0) {
        int rgb[3] = {255, 255, 255};
        PackJson::getColor(key, "color", rgb, &e);
        color(w, "Color", rgb, 255);
    } else if (std::strcmp(property, "alpha") == 0) {
        num(w, "Value", PackJson::getInt(key, "alpha", 255, &e));
    } else if (std::strcmp(property, "visible") == 0) {
        boolean(w, "Value", PackJson::getBool(key, "visible", true, &e));
    } else if (std::strcmp(property, "z") == 0) {
        num(w, "Value", PackJson::getInt(key, "z", 0, &e));
    } else if (std::strcmp(property, "event") == 0) {
        text(w, "Value", PackJson::getString(key, "event", "", &e));
    } else if (std::strcmp(property, "inner") == 0) {
        // What a nested layout plays from this frame: its animation looping or once, or one frame.
        const Value& inner = key["inner"];
        const std::string play = inner.IsObject() ? PackJson::getString(inner, "play", "", &e) : "";
        const char* type = play == "loop"    ? "LoopAction"
                           : play == "once"  ? "NoLoopAction"
                           : play == "frame" ? "SingleFrame"
                                             : nullptr;
        if (!type) {
            e = "\"inner\" is {\"play\": \"loop\", \"once\" or \"frame\", \"animation\", \"frame\"}";
        } else {
            text(w, "InnerActionType", type);
            if (inner.HasMember("animation"))
                text(w, "CurrentAniamtionName", PackJson::getString(inner, "animation", "", &e));
            num(w, "SingleFrameIndex", PackJson::getInt(inner, "frame", 0, &e));
        }
    } else if (std::strcmp(property, "picture") == 0) {
        w.Key("TextureFile");
        w.StartObject();
        text(w, "Type", "Normal");
        text(w, "Path", PackJson::getString(key, "picture", "", &e));
        text(w, "Plist", "");
        w.EndObject();
    }
    w.EndObject();
}

const char* timelineProperty(const char* property) {
    static const std::map<std::string, const char*> kNames = {{"pos", "Position"},
                                                              {"scale", "Scale"},
                                                              {"rotation", "RotationSkew"},
                                                              {"anchor", "AnchorPoint"},
                                                              {"color", "CColor"},
                                                              {"alpha", "Alpha"},
                                                              {"visible", "VisibleForFrame"},
                                                              {"z", "ZOrder"},
                                                              {"event", "FrameEvent"},
                                                              {"picture", "FileData"},
                                                              {"inner", "ActionValue"}};
    return kNames.at(property);
}

// Gathers the keys of all animations per node and property, since one timeline is written for each
// such pair rather than one per animation. `k.frame` is used as it is, so the animations must
// already lie on one common frame axis.
void writeTimelines(Context& c) {
    Writer& w = c.w;
    const ScreenSource& screen = c.screen;
    // Node order first (as the nodes stand in the file), then a fixed property order.
    std::vector<const Value*> nodes;
    for (const ScreenSource::Animation& a : screen.animations())
        for (const ScreenSource::NodeKeys& n : a.nodes)
            if (std::find(nodes.begin(), nodes.end(), n.node) == nodes.end()) nodes.push_back(n.node);
    // The nodes were gathered in the order of the animations, each only once; sorting by tag makes
    // the output independent of which animation mentions a node first.
    std::stable_sort(nodes.begin(), nodes.end(), [&](const Value* a, const Value* b) {
        return screen.actionTag(a) < screen.actionTag(b);
    });
    w.Key("Timelines");
    w.StartArray();
    for (const Value* node : nodes) {
        for (const char* property : kProperties) {
            std::vector<Frame> frames;
            for (const ScreenSource::Animation& a : screen.animations()) {
                for (const ScreenSource::NodeKeys& n : a.nodes) {
                    // Nodes are compared by address, so two nodes with the same name stay apart.
                    if (n.node != node) continue;
                    for (const ScreenSource::Key& k : n.keys) {
                        if (!hasProperty(*k.value, property)) continue;
                        // Animations may meet on a frame, one ending at 30 and the next starting
                        // there. If both keys hold the same value, a single frame is written, with
                        // the ease and "tween" of the key found first. If they differ, no one
                        // frame could serve both, which is an error.
                        auto same = std::find_if(frames.begin(), frames.end(),
                                                 [&](const Frame& f) { return f.index == k.frame; });
                        if (same == frames.end()) {
                            frames.push_back({k.frame, k.value});
                        } else if (!sameValue(property, *same->key, *k.value) && c.error.empty()) {
                            c.error = "node \"" + std::string((*node)["name"].GetString()) +
                                      "\": two keys give \"" + property + "\" different values at frame " +
                                      std::to_string(k.frame);
                        }
                    }
                }
            }
            if (frames.empty()) continue;
            // Keys were added animation by animation, so a later animation may have brought in
            // earlier frames.
            std::stable_sort(frames.begin(), frames.end(),
                             [](const Frame& a, const Frame& b) { return a.index < b.index; });
            w.StartObject();
            num(w, "ActionTag", screen.actionTag(node));
            text(w, "Property", timelineProperty(property));
            w.Key("Frames");
            w.StartArray();
            for (const Frame& f : frames) writeFrame(c, property, f);
            w.EndArray();
            w.EndObject();
        }
    }
    w.EndArray();
}

}  // namespace

bool LayoutWriter2x::write(const ScreenSource& screen, const PictureSet& pictures, std::string* out,
                           std::string* error) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    PackJson::setUp(&w);
    Context c{screen, pictures, w, std::string()};
    const std::string type =
        PackJson::getString(screen.root(), "kind", "layer", &c.error) == "node" ? "Node" : "Layer";
    w.StartObject();
    text(w, "ID", screen.name());
    text(w, "Version", "3.10.0.0");
    text(w, "Type", type);
    text(w, "Name", screen.name());
    w.Key("Content");
    w.StartObject();
    // One "Content" is nested inside another; the three EndObject calls in a row near the end
    // close the inner one, the outer one and the document.
    w.Key("Content");
    w.StartObject();
    w.Key("ObjectData");
    writeNode(c, screen.root(), true);
    // The duration is the latest end of any animation: ends at 30, 75 and 60 give 75, and a screen
    // without animations gives 0.
    int duration = 0;
    for (const ScreenSource::Animation& a : screen.animations()) duration = std::max(duration, a.end);
    w.Key("Animation");
    w.StartObject();
    num(w, "Duration", duration);
    w.Key("Speed");
    w.Double(screen.speed());
    writeTimelines(c);
    w.EndObject();
    w.Key("AnimationList");
    w.StartArray();
    // Each entry marks a stretch of the shared frame axis by name, in the same numbering as the
    // "FrameIndex" of the frames.
    for (const ScreenSource::Animation& a : screen.animations()) {
        w.StartObject();
        text(w, "Name", a.name);
        num(w, "StartIndex", a.start);
        num(w, "EndIndex", a.end);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.EndObject();
    w.EndObject();
    // The error is looked at only after the whole document is written. On failure `out` is left
    // untouched and the message begins with the source's name.
    if (!c.error.empty()) {
        *error = screen.sourceName() + ": " + c.error;
        return false;
    }
    *out = std::string(buffer.GetString(), buffer.GetSize()) + "\n";
    return true;
}

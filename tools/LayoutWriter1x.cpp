/*
 * Turns a parsed screen into one JSON document in the first-generation format, in a single pass
 * over a streaming writer. `write` puts out the animations first, then the design size and the
 * sheet names, and last the node tree, which `writeNode` walks recursively. They share a Context,
 * whose `error` string is empty as long as nothing has failed. After a failure the JSON may be
 * incomplete or hold placeholder values; that has no effect, because `write` looks at `error` at
 * the end and drops the buffer.
 */
#include "tools/LayoutWriter1x.h"

#include <map>
#include <vector>

#include "tools/LayoutEase.h"
#include "tools/PackJson.h"

using rapidjson::Value;

namespace {

using Writer = PackJson::Writer;

// Holds references to the screen, the pictures and the writer, so these must outlive it. The
// functions below report through `error` instead of a return value.
struct Context {
    const ScreenSource& screen;
    const PictureSet& pictures;
    Writer& w;
    std::string error;
};

// Gives null for a kind the table lacks, such as "particle", which `writeNode` reports as
// second-generation only unless the node names its class itself with "ctype".
const char* classOf(const std::string& kind) {
    static const std::map<std::string, const char*> kClasses = {
        {"layer", "Panel"},          {"node", "Panel"},        {"sprite", "ImageView"},
        {"button", "Button"},        {"label", "Label"},       {"bmlabel", "LabelBMFont"},
        {"skeleton", "TQSpineView"}, {"scroll", "ScrollView"}, {"list", "ListView"},
        {"page", "PageView"}};
    auto it = kClasses.find(kind);
    return it == kClasses.end() ? nullptr : it->second;
}

void num(Writer& w, const char* key, double value) {
    w.Key(key);
    PackJson::number(w, value);
}

void text(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str());
}

void boolean(Writer& w, const char* key, bool value) {
    w.Key(key);
    w.Bool(value);
}

void path(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.StartObject();
    text(w, "path", value);
    w.EndObject();
}

// The channels go out as three separate keys of the caller's choosing. `v` starts as a copy of the
// fallback, which is what a node without `sourceKey` ends up with.
void rgb(Context& c, const Value& node, const char* sourceKey, const char* r, const char* g, const char* b,
         const int fallback[3]) {
    int v[3] = {fallback[0], fallback[1], fallback[2]};
    PackJson::getColor(node, sourceKey, v, &c.error);
    num(c.w, r, v[0]);
    num(c.w, g, v[1]);
    num(c.w, b, v[2]);
}

const int kWhite[3] = {255, 255, 255};

bool anchoredAtCentre(const std::string& kind) {
    return kind == "sprite" || kind == "button" || kind == "label" || kind == "bmlabel" || kind == "skeleton";
}

// Writes one node as "classname", "options" and "children", calling itself for the children. Keys
// this generation lacks are refused before the first StartObject, so a refused node writes nothing
// at all.
void writeNode(Context& c, const Value& node, bool isRoot) {
    Writer& w = c.w;
    std::string& e = c.error;
    const std::string kind =
        isRoot ? PackJson::getString(node, "kind", "layer", &e) : ScreenSource::kindOf(node);
    const std::string name = PackJson::getString(node, "name", "", &e);
    for (const char* key :
         {"callback", "user", "editorOnly", "layoutOnly", "skew", "slice9", "blend", "outline", "shadow",
          "background", "gradient", "backAlpha", "inner", "layout", "particle", "speed", "enabled", "map"}) {
        if (node.HasMember(key) && e.empty()) e = std::string("\"") + key + "\" is second-generation only";
    }
    // "ctype" replaces the class name only; which options are written still depends on `kind`.
    const char* className = node.HasMember("ctype") ? node["ctype"].GetString() : classOf(kind);
    if (!className && e.empty()) e = "kind \"" + kind + "\" is second-generation only";
    if (!e.empty()) {
        // An error that already starts with `node "` was named where it arose, in `writeAnimation`
        // for instance, and must not get a second name in front.
        if (e.find("node \"") != 0) e = "node \"" + name + "\": " + e;
        return;
    }
    double width = 0, height = 0;
    const bool ownSize = node.HasMember("size");
    PackJson::getPair(node, "size", &width, &height, false, &e);
    const std::string picture = PackJson::getString(node, "picture", "", &e);
    const PictureSet::Entry* desc = c.pictures.find(picture);
    // A picture's size fills in only where the source has none; a picture the set does not know
    // leaves 0 by 0.
    if (!ownSize && desc) width = desc->width, height = desc->height;

    w.StartObject();
    text(w, "classname", className);
    w.Key("options");
    w.StartObject();
    text(w, "name", name);
    double x = 0, y = 0, sx = 1, sy = 1;
    const double centre = anchoredAtCentre(kind) ? 0.5 : 0.0;
    double ax = centre, ay = centre;
    PackJson::getPair(node, "pos", &x, &y, false, &e);
    PackJson::getPair(node, "scale", &sx, &sy, true, &e);
    PackJson::getPair(node, "anchor", &ax, &ay, false, &e);
    num(w, "x", x);
    num(w, "y", y);
    num(w, "ZOrder", PackJson::getInt(node, "z", 0, &e));
    num(w, "scaleX", sx);
    num(w, "scaleY", sy);
    num(w, "anchorPointX", ax);
    num(w, "anchorPointY", ay);
    num(w, "rotation", PackJson::getNumber(node, "rotation", 0, &e));
    num(w, "tag", PackJson::getInt(node, "tag", 0, &e));
    boolean(w, "visible", PackJson::getBool(node, "visible", true, &e));
    boolean(w, "flipX", PackJson::getBool(node, "flipX", false, &e));
    boolean(w, "flipY", PackJson::getBool(node, "flipY", false, &e));
    // Pictured nodes take their picture's size unless the source sets one; containers always
    // have the size they are given.
    const bool pictured =
        kind == "sprite" || kind == "button" || kind == "label" || kind == "bmlabel" || kind == "skeleton";
    boolean(w, "ignoreSize", pictured && !ownSize);
    num(w, "width", width);
    num(w, "height", height);
    if (kind == "layer" || kind == "node") {
        if (PackJson::getBool(node, "clip", false, &e)) boolean(w, "clipAble", true);
    } else if (kind == "sprite" || kind == "button") {
        if (kind == "sprite" && !picture.empty()) path(w, "fileNameData", picture);
        if (kind == "button") {
            if (!picture.empty()) path(w, "normalData", picture);
            const std::string pressed = PackJson::getString(node, "pressed", "", &e);
            if (!pressed.empty()) path(w, "pressedData", pressed);
            const std::string disabled = PackJson::getString(node, "disabled", "", &e);
            if (!disabled.empty()) path(w, "disabledData", disabled);
            const std::string label = PackJson::getString(node, "text", "", &e);
            const std::string font = PackJson::getString(node, "font", c.screen.defaultFont(), &e);
            // Font, size and colour matter only with a caption, so a button without "text" gets
            // none of these keys.
            if (!label.empty()) {
                text(w, "text", label);
                if (!font.empty()) text(w, "fontName", font);
                num(w, "fontSize", PackJson::getInt(node, "fontSize", 20, &e));
                const int dark[3] = {65, 65, 70};
                rgb(c, node, "textColor", "textColorR", "textColorG", "textColorB", dark);
            }
        }
        rgb(c, node, "color", "colorR", "colorG", "colorB", kWhite);
        num(w, "opacity", PackJson::getInt(node, "alpha", 255, &e));
    } else if (kind == "label") {
        text(w, "text", PackJson::getString(node, "text", "", &e));
        const std::string font = PackJson::getString(node, "font", c.screen.defaultFont(), &e);
        if (!font.empty()) text(w, "fontName", font);
        num(w, "fontSize", PackJson::getInt(node, "fontSize", 20, &e));
        rgb(c, node, "color", "colorR", "colorG", "colorB", kWhite);
        num(w, "opacity", PackJson::getInt(node, "alpha", 255, &e));
        const std::string align = PackJson::getString(node, "align", "center", &e);
        const std::string valign = PackJson::getString(node, "valign", "center", &e);
        // The words map to 0, 1 and 2, from left to right and from top to bottom. -1 marks an
        // unknown word and is written all the same, but the error set below discards the document.
        const int h = align == "left" ? 0 : align == "center" ? 1 : align == "right" ? 2 : -1;
        const int v = valign == "top" ? 0 : valign == "center" ? 1 : valign == "bottom" ? 2 : -1;
        if (h < 0 || v < 0) e = "\"align\" is left, center or right and \"valign\" top, center or bottom";
        num(w, "hAlignment", h);
        num(w, "vAlignment", v);
        if (ownSize) {
            num(w, "areaWidth", width);
            num(w, "areaHeight", height);
        }
    } else if (kind == "bmlabel") {
        const std::string font = PackJson::getString(node, "bmfont", "", &e);
        if (font.empty()) e = "a bitmap-font label needs \"bmfont\"";
        path(w, "fileNameData", font);
        text(w, "text", PackJson::getString(node, "text", "", &e));
        rgb(c, node, "color", "colorR", "colorG", "colorB", kWhite);
        num(w, "opacity", PackJson::getInt(node, "alpha", 255, &e));
    } else if (kind == "skeleton") {
        std::string json = PackJson::getString(node, "skeleton", "", &e);
        if (json.size() < 6 || json.compare(json.size() - 5, 5, ".json") != 0)
            e = "a skeleton node needs \"skeleton\", its .json file";
        // "hero.json" has 9 characters, so the first 4 are kept and the atlas becomes
        // "hero.atlas". The length test keeps the subtraction from wrapping round on a shorter
        // string, as writing goes on after the error above.
        std::string atlas = json.size() > 5 ? json.substr(0, json.size() - 5) + ".atlas" : json;
        // The skeleton's settings travel as JSON text inside one string member, so they are built
        // with a writer of their own; `w` then escapes the quotes when it writes that string.
        rapidjson::StringBuffer property;
        rapidjson::Writer<rapidjson::StringBuffer> pw(property);
        pw.StartObject();
        pw.Key("JsonFile");
        pw.String(json.c_str());
        pw.Key("AtlasFile");
        pw.String(atlas.c_str());
        const std::string skin = PackJson::getString(node, "skin", "", &e);
        const std::string animation = PackJson::getString(node, "animation", "", &e);
        if (!skin.empty()) pw.Key("Skin"), pw.String(skin.c_str());
        if (!animation.empty()) pw.Key("Animation"), pw.String(animation.c_str());
        pw.Key("AniLoop");
        pw.Bool(PackJson::getBool(node, "loop", true, &e));
        pw.EndObject();
        text(w, "customProperty", std::string(property.GetString(), property.GetSize()));
    } else {
        // Scroll, list and page nodes come here. A list runs vertically by default, the others
        // horizontally, written as 1 and 2.
        const std::string direction =
            PackJson::getString(node, "direction", kind == "list" ? "vertical" : "horizontal", &e);
        if (direction != "vertical" && direction != "horizontal")
            e = "\"direction\" is \"vertical\" or \"horizontal\"";
        num(w, "direction", direction == "vertical" ? 1 : 2);
        if (PackJson::getBool(node, "clip", false, &e)) boolean(w, "editorClipAble", true);
    }
    w.EndObject();
    // The name is added before the children are visited, so an error of this node carries its own
    // name and the loop below stops at once.
    if (!e.empty() && e.find("node \"") != 0) e = "node \"" + name + "\": " + e;
    w.Key("children");
    w.StartArray();
    if (auto kids = node.FindMember("children"); kids != node.MemberEnd()) {
        for (const Value& child : kids->value.GetArray()) {
            // Stops at the first child that fails, so the report names that node and not a later
            // one or a parent.
            if (!e.empty()) break;
            writeNode(c, child, false);
        }
    }
    w.EndArray();
    w.EndObject();
}

void writeAnimation(Context& c, const ScreenSource::Animation& a) {
    Writer& w = c.w;
    std::string& e = c.error;
    w.StartObject();
    text(w, "name", a.name);
    boolean(w, "loop", a.loop);
    w.Key("unittime");
    w.Double(a.unitTime);
    w.Key("actionnodelist");
    w.StartArray();
    for (const ScreenSource::NodeKeys& n : a.nodes) {
        const Value& node = *n.node;
        const std::string name = node["name"].GetString();
        // This generation finds an animated node by its name, the first of that name.
        if (c.screen.countNamed(name) > 1 && e.empty())
            e = "node \"" + name + "\": an animated node needs a name of its own in this generation";
        w.StartObject();
        text(w, "name", name);
        num(w, "ActionTag", c.screen.actionTag(n.node));
        w.Key("actionframelist");
        w.StartArray();
        // Each frame holds the whole state; what a key leaves out stays as the key before left
        // it, and before the first key as the node stands.
        double x = 0, y = 0, sx = 1, sy = 1;
        // A node at [10, 20] with the keys {"alpha": 0} at frame 0 and {"pos": [50, 20]} at frame
        // 10 gives frames at (10, 20) and (50, 20), both with opacity 0.
        PackJson::getPair(node, "pos", &x, &y, false, &e);
        PackJson::getPair(node, "scale", &sx, &sy, true, &e);
        double rotation = PackJson::getNumber(node, "rotation", 0, &e);
        int alpha = PackJson::getInt(node, "alpha", 255, &e);
        int last = -1;
        // A key's ease shapes the way on to the next key; this generation stores the curve on the
        // frame the way arrives at, so each frame takes the ease of the key before it.
        int arriving = 0;
        for (const ScreenSource::Key& k : n.keys) {
            const Value& key = *k.value;
            for (const char* only :
                 {"skew", "color", "visible", "z", "anchor", "event", "picture", "tween", "inner"})
                if (key.HasMember(only) && e.empty())
                    e = "node \"" + name + "\": a first-generation key cannot hold \"" + only +
                        "\" (it moves, turns, scales and fades)";
            // Only the key before is compared, which finds every duplicate as long as the keys
            // come in frame order. The starting -1 matches no frame from 0 up.
            if (k.frame == last && e.empty())
                e = "node \"" + name + "\": two keys at frame " + std::to_string(k.frame);
            last = k.frame;
            PackJson::getPair(key, "pos", &x, &y, false, &e);
            PackJson::getPair(key, "scale", &sx, &sy, true, &e);
            rotation = PackJson::getNumber(key, "rotation", rotation, &e);
            alpha = PackJson::getInt(key, "alpha", alpha, &e);
            int type = 0;
            std::vector<double> points;
            if (auto ease = key.FindMember("ease"); ease != key.MemberEnd()) {
                // A custom curve is read without failure but fills `points`, and a frame here
                // stores only a number, so it is refused along with unknown names.
                if (!LayoutEase::read(ease->value, &type, &points) || !points.empty())
                    e = "node \"" + name + "\": a first-generation \"ease\" is a named curve";
            }
            // Three keys with "quadIn" (4), "quadOut" (5) and "linear" (0) are written with 0, 4
            // and 5: after the swap `type` holds the previous key's ease and `arriving` this
            // one's. The last key's ease is never written, as no way leads on from it.
            std::swap(type, arriving);
            w.StartObject();
            num(w, "frameid", k.frame);
            num(w, "positionx", x);
            num(w, "positiony", y);
            num(w, "rotation", rotation);
            num(w, "scalex", sx);
            num(w, "scaley", sy);
            num(w, "opacity", alpha);
            num(w, "tweenType", type);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

}  // namespace

bool LayoutWriter1x::write(const ScreenSource& screen, const PictureSet& pictures, std::string* out,
                           std::string* error) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    PackJson::setUp(&w);
    Context c{screen, pictures, w, std::string()};
    double width = 1363, height = 768;
    PackJson::getPair(screen.root(), "size", &width, &height, false, &c.error);
    w.StartObject();
    w.Key("animation");
    w.StartObject();
    text(w, "name", "AnimationManager");
    w.Key("actionlist");
    w.StartArray();
    for (const ScreenSource::Animation& a : screen.animations()) writeAnimation(c, a);
    w.EndArray();
    w.EndObject();
    num(w, "designHeight", height);
    num(w, "designWidth", width);
    // Sheets sit beside the layout, which names them by their file names alone.
    const size_t folder = screen.file().rfind('/') + 1;
    // `folder` is the length of the folder part with its slash. Without a slash rfind gives npos,
    // and adding 1 wraps it to 0, so the name is kept whole. For "ui/main.json" it is 3, and
    // "ui/main.plist" is written as "main.plist".
    w.Key("textures");
    w.StartArray();
    for (const std::string& sheet : screen.sheets()) w.String(sheet.substr(folder).c_str());
    w.EndArray();
    w.Key("texturesPng");
    w.StartArray();
    // The 6 takes off an extension of six characters such as ".plist": "ui/main.plist" has 13, and
    // 13 - 3 - 6 leaves the 4 of "main", so the picture is "main.png".
    for (const std::string& sheet : screen.sheets())
        w.String((sheet.substr(folder, sheet.size() - folder - 6) + ".png").c_str());
    w.EndArray();
    text(w, "version", "1.6.0.0");
    w.Key("widgetTree");
    writeNode(c, screen.root(), true);
    w.EndObject();
    // Only here does a failure take effect: `out` stays as it was, and the message gets the
    // source's name in front.
    if (!c.error.empty()) {
        *error = screen.sourceName() + ": " + c.error;
        return false;
    }
    *out = std::string(buffer.GetString(), buffer.GetSize()) + "\n";
    return true;
}

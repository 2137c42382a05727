/*
 * Turns JSON picture objects into entries and keeps one entry per file name. Parsing is static and
 * leaves the set alone: it fills an Entry, with defaults for what the source left out. Adding then
 * checks the size and colour and compares the entry with one stored earlier under the same file,
 * so a caller parses first and adds after.
 */
#include "tools/PictureSet.h"

#include "tools/PackJson.h"

namespace {

constexpr int kMaxSide = 4096;

// "ui/a.b.png" gives "a.b". A dot in first place is kept, so ".png" stays ".png" and does not
// become empty.
std::string stemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The origin is not compared, so two sources may declare one picture as long as size and look
// agree.
bool sameLook(const PictureSet::Entry& a, const PictureSet::Entry& b) {
    return a.width == b.width && a.height == b.height && a.look == b.look;
}

}  // namespace

bool PictureSet::parse(const rapidjson::Value& entry, int defaultW, int defaultH, const std::string& origin,
                       Entry* desc, std::string* error) {
    if (!entry.IsObject()) return *error = "a picture is not an object", false;
    static const char* const kKeys[] = {"file", "size", "width", "height"};
    for (auto it = entry.MemberBegin(); it != entry.MemberEnd(); ++it) {
        bool known = PictureLook::isLookKey(it->name.GetString());
        for (const char* key : kKeys) known = known || it->name == key;
        if (!known)
            return *error = std::string("picture has an unknown key \"") + it->name.GetString() + "\"", false;
    }
    desc->origin = origin;
    desc->file = PackJson::getString(entry, "file", "", error);
    if (desc->file.empty()) return error->empty() ? (*error = "picture has no \"file\"", false) : false;
    double w = defaultW, h = defaultH;
    // The pair is read first and serves as default for the single sides: "size": [100, 50] with
    // "width": 80 gives 80 x 50.
    PackJson::getPair(entry, "size", &w, &h, false, error);
    w = PackJson::getNumber(entry, "width", w, error);
    h = PackJson::getNumber(entry, "height", h, error);
    desc->width = static_cast<int>(w);
    desc->height = static_cast<int>(h);
    const std::string label = PackJson::getString(entry, "label", stemOf(desc->file), error);
    // A picture with an explicitly empty label still needs a name to make its colour from, so its
    // file path stands in.
    if (!error->empty() || !desc->look.parse(entry, stemOf(desc->file), PackPicture::Shape::Rect,
                                             label.empty() ? desc->file : label, error))
        return *error = "picture " + desc->file + ": " + *error, false;
    return true;
}

bool PictureSet::add(const Entry& desc, std::string* error) {
    // An entry parsed without a size or defaults is 0 x 0 and is turned away here, not in parse.
    if (desc.width < 1 || desc.height < 1 || desc.width > kMaxSide || desc.height > kMaxSide)
        return *error =
                   "picture " + desc.file + " needs a size of 1.." + std::to_string(kMaxSide) + " per side",
               false;
    if (!desc.look.layered() && !PackPicture::isDrawableColor(desc.look.color()))
        return *error = "colour of " + desc.file + " has a channel outside 1..255", false;
    auto found = _specs.find(desc.file);
    if (found == _specs.end()) {
        _specs.emplace(desc.file, desc);
        return true;
    }
    if (sameLook(found->second, desc)) return true;
    *error = "picture " + desc.file + " is declared differently by " + found->second.origin + " and " +
             desc.origin;
    return false;
}

const PictureSet::Entry* PictureSet::find(const std::string& file) const {
    auto it = _specs.find(file);
    return it == _specs.end() ? nullptr : &it->second;
}

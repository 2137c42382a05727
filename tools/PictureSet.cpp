#include "tools/PictureSet.h"

#include "tools/PackJson.h"

namespace {

constexpr int kMaxSide = 4096;

std::string stemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool sameSpec(const PictureSet::Spec& a, const PictureSet::Spec& b) {
    return a.width == b.width && a.height == b.height && a.shape == b.shape && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.label == b.label;
}

}  // namespace

bool PictureSet::parse(const rapidjson::Value& entry, int defaultW, int defaultH, const std::string& origin,
                       Spec* spec, std::string* error) {
    if (!entry.IsObject()) return *error = "a picture is not an object", false;
    static const char* const kKeys[] = {"file", "size", "width", "height", "shape", "color", "label"};
    for (auto it = entry.MemberBegin(); it != entry.MemberEnd(); ++it) {
        bool known = false;
        for (const char* key : kKeys) known = known || it->name == key;
        if (!known)
            return *error = std::string("picture has an unknown key \"") + it->name.GetString() + "\"", false;
    }
    spec->origin = origin;
    spec->file = PackJson::getString(entry, "file", "", error);
    if (spec->file.empty()) return error->empty() ? (*error = "picture has no \"file\"", false) : false;
    double w = defaultW, h = defaultH;
    PackJson::getPair(entry, "size", &w, &h, false, error);
    w = PackJson::getNumber(entry, "width", w, error);
    h = PackJson::getNumber(entry, "height", h, error);
    spec->width = static_cast<int>(w);
    spec->height = static_cast<int>(h);
    const std::string shape = PackJson::getString(entry, "shape", "rect", error);
    spec->label = PackJson::getString(entry, "label", stemOf(spec->file), error);
    int rgb[3] = {-1, -1, -1};
    PackJson::getColor(entry, "color", rgb, error);
    if (!error->empty()) return *error = "picture " + spec->file + ": " + *error, false;
    if (!PackPicture::shapeFromName(shape, &spec->shape))
        return *error = "picture " + spec->file + " has an unknown shape \"" + shape + "\"", false;
    spec->color = rgb[0] < 0 ? PackPicture::colorForName(spec->label.empty() ? spec->file : spec->label)
                             : PackPicture::Color{rgb[0], rgb[1], rgb[2]};
    return true;
}

bool PictureSet::add(const Spec& spec, std::string* error) {
    if (spec.width < 1 || spec.height < 1 || spec.width > kMaxSide || spec.height > kMaxSide)
        return *error =
                   "picture " + spec.file + " needs a size of 1.." + std::to_string(kMaxSide) + " per side",
               false;
    if (!PackPicture::isDrawableColor(spec.color))
        return *error = "colour of " + spec.file + " has a channel outside 1..255", false;
    auto found = _specs.find(spec.file);
    if (found == _specs.end()) {
        _specs.emplace(spec.file, spec);
        return true;
    }
    if (sameSpec(found->second, spec)) return true;
    *error = "picture " + spec.file + " is declared differently by " + found->second.origin + " and " +
             spec.origin;
    return false;
}

const PictureSet::Spec* PictureSet::find(const std::string& file) const {
    auto it = _specs.find(file);
    return it == _specs.end() ? nullptr : &it->second;
}

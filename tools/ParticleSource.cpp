/*
 * Turns a JSON description of a particle emitter into an XML property list held as text.
 * ParticleSource::load does it in one pass: it refuses unknown keys, settles the output name and
 * the texture, lays the given values over defaults, checks them together and only then writes the
 * list through Plist. The optional readers share one error string, so load must test that string
 * before it uses what they read. The file name, texture and pictures are stored along the way, so
 * a failed load can leave some of them set.
 */
#include "tools/ParticleSource.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "pugixml.hpp"
#include "tools/PackJson.h"

using rapidjson::Value;

namespace {

// The full set of accepted keys. A key that load is taught to read must be added here too, or
// every source using it is refused as unknown.
const char* const kKeys[] = {"file",
                             "texture",
                             "kind",
                             "max",
                             "rate",
                             "duration",
                             "life",
                             "angle",
                             "speed",
                             "gravity",
                             "radial",
                             "tangential",
                             "startRadius",
                             "endRadius",
                             "turnRate",
                             "startColor",
                             "startColorVariance",
                             "endColor",
                             "endColorVariance",
                             "startSize",
                             "endSize",
                             "startRotation",
                             "endRotation",
                             "source",
                             "sourceVariance",
                             "blend"};

// Turns 90 into "90.0" and 128 / 255 into "0.501961".
std::string decimal(double value) {
    // Editors write reals with a decimal point; a millionth is finer than anything here needs.
    value = std::round(value * 1e6) / 1e6;
    std::ostringstream out;
    // The stream's default of 6 digits would cut 1234.5678 to 1234.57; with 10, numbers below
    // 10000 keep all six decimals.
    out.precision(10);
    out << value;
    std::string s = out.str();
    // An exponent already marks a real, and ".0" after it would spoil the number: 0.000002 prints
    // as 2e-06.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// Builds the document as values are added, in call order, and gives it out as text. Repeated keys
// are not checked, so each key is to be added once.
class Plist {
public:
    // The order of the appends is the order in the file: declaration, doctype, then the root with
    // its single dictionary. With a declaration of its own in the tree, pugixml does not write a
    // second one.
    Plist() {
        auto declaration = _doc.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "UTF-8";
        _doc.append_child(pugi::node_doctype)
            .set_value(
                "plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
        auto plist = _doc.append_child("plist");
        plist.append_attribute("version") = "1.0";
        _dict = plist.append_child("dict");
    }
    void real(const char* key, double value) { add(key, "real", decimal(value)); }
    void integer(const char* key, int value) { add(key, "integer", std::to_string(value)); }
    void string(const char* key, const std::string& value) { add(key, "string", value); }
    std::string text() const {
        std::ostringstream out;
        _doc.save(out, "    ", pugi::format_indent, pugi::encoding_utf8);
        return out.str();
    }

private:
    // In a property list a value belongs to the key just before it, so the two must be appended as
    // neighbours. The text is stored raw, and pugixml escapes characters such as & when saving.
    void add(const char* key, const char* type, const std::string& value) {
        _dict.append_child("key").text().set(key);
        _dict.append_child(type).text().set(value.c_str());
    }
    pugi::xml_document _doc;
    // A handle into _doc's tree, not a copy; it is valid only as long as _doc lives.
    pugi::xml_node _dict;
};

// [value, variance] or a lone value (no variance).
bool pair(const Value& doc, const char* key, double* value, double* variance, std::string* error) {
    auto it = doc.FindMember(key);
    // A missing key is no error and leaves the caller's defaults alone, variance included.
    if (it == doc.MemberEnd()) return true;
    if (it->value.IsNumber()) {
        *value = it->value.GetDouble();
        *variance = 0;
        return true;
    }
    return PackJson::getPair(doc, key, value, variance, false, error);
}

// [r, g, b, a] in 0..255, written as the editors' 0..1 fractions.
bool color(const Value& doc, const char* key, double rgba[4], std::string* error) {
    auto it = doc.FindMember(key);
    if (it == doc.MemberEnd()) return true;
    const Value& v = it->value;
    if (!v.IsArray() || v.Size() != 4) return *error = std::string("\"") + key + "\" is [r, g, b, a]", false;
    for (unsigned i = 0; i < 4; ++i) {
        // IsInt also turns down reals such as 1.0, so a colour given as 0..1 fractions with
        // decimal points is reported, not read as nearly black.
        if (!v[i].IsInt() || v[i].GetInt() < 0 || v[i].GetInt() > 255)
            return *error = std::string("\"") + key + "\" has a channel outside 0..255", false;
        rgba[i] = v[i].GetInt() / 255.0;
    }
    return true;
}

// Keeps the trailing slash, so that "fx/" as a prefix does not match "fx2/spark.png". A path
// without a slash gives an empty folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool ParticleSource::load(const std::string& text, const std::string& sourceName, std::string* error) {
    _sourceName = sourceName;
    rapidjson::Document doc;
    std::string e;
    // Puts the source's name before the reason; `error` is written only through this, and helper
    // messages gather in `e` first.
    const auto failed = [&](const std::string& why) {
        *error = sourceName + ": " + why;
        return false;
    };
    if (!PackJson::parse(text, &doc, &e)) return failed(e);
    if (!doc.IsObject()) return failed("not a JSON object");
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it)
        if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return it->name == k; }))
            return failed(std::string("unknown key \"") + it->name.GetString() + "\"");
    _file = PackJson::getString(doc, "file", "", &e);
    if (_file.empty()) return failed("no \"file\" names the property list to write");

    // Either a picture description, which joins _pictures and lends its file name to _texture, or
    // a plain path, taken as it stands with no check here that it exists.
    auto texture = doc.FindMember("texture");
    if (texture == doc.MemberEnd()) return failed("an emitter needs a \"texture\"");
    if (texture->value.IsObject()) {
        PictureSet::Entry desc;
        if (!PictureSet::parse(texture->value, 0, 0, sourceName, &desc, &e)) return failed(e);
        _pictures.push_back(desc);
        _texture = desc.file;
    } else if (texture->value.IsString()) {
        _texture = texture->value.GetString();
    } else {
        return failed("\"texture\" is a path or a picture");
    }

    const std::string kind = PackJson::getString(doc, "kind", "gravity", &e);
    if (kind != "gravity" && kind != "radius") return failed("\"kind\" is \"gravity\" or \"radius\"");
    // Defaults for what the source leaves out. The colours go from opaque white to transparent
    // white, so particles fade out unless told otherwise, and endSize = -1 means "not given".
    double life = 1, lifeVar = 0, angle = 90, angleVar = 0, speed = 100, speedVar = 0, gx = 0, gy = 0;
    double radial = 0, radialVar = 0, tangential = 0, tangentialVar = 0;
    double startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0, turn = 0, turnVar = 0;
    double startSize = 32, startSizeVar = 0, endSize = -1, endSizeVar = 0;
    double startRot = 0, startRotVar = 0, endRot = 0, endRotVar = 0, sx = 0, sy = 0, svx = 0, svy = 0;
    double startColor[4] = {1, 1, 1, 1}, startColorVar[4] = {0, 0, 0, 0};
    double endColor[4] = {1, 1, 1, 0}, endColorVar[4] = {0, 0, 0, 0};
    double src = 770, dst = 1;
    // The return values of these reads are not looked at; the test of `e` after the last one is
    // what stops a bad value from reaching the list.
    pair(doc, "life", &life, &lifeVar, &e);
    pair(doc, "angle", &angle, &angleVar, &e);
    pair(doc, "speed", &speed, &speedVar, &e);
    PackJson::getPair(doc, "gravity", &gx, &gy, false, &e);
    pair(doc, "radial", &radial, &radialVar, &e);
    pair(doc, "tangential", &tangential, &tangentialVar, &e);
    pair(doc, "startRadius", &startRadius, &startRadiusVar, &e);
    pair(doc, "endRadius", &endRadius, &endRadiusVar, &e);
    pair(doc, "turnRate", &turn, &turnVar, &e);
    pair(doc, "startSize", &startSize, &startSizeVar, &e);
    pair(doc, "endSize", &endSize, &endSizeVar, &e);
    pair(doc, "startRotation", &startRot, &startRotVar, &e);
    pair(doc, "endRotation", &endRot, &endRotVar, &e);
    PackJson::getPair(doc, "source", &sx, &sy, false, &e);
    PackJson::getPair(doc, "sourceVariance", &svx, &svy, false, &e);
    PackJson::getPair(doc, "blend", &src, &dst, false, &e);
    color(doc, "startColor", startColor, &e);
    color(doc, "startColorVariance", startColorVar, &e);
    color(doc, "endColor", endColor, &e);
    color(doc, "endColorVariance", endColorVar, &e);
    const double duration = PackJson::getNumber(doc, "duration", -1, &e);
    if (!e.empty()) return failed(e);
    // Has to come before the rate is turned into a count, which multiplies by life.
    if (life <= 0) return failed("\"life\" must be above 0 seconds");
    // Waits until both sizes are read: startSize 48 with no endSize stays 48 throughout. A
    // negative endSize in the source is treated the same way, and endSizeVar is kept as read.
    if (endSize < 0) endSize = startSize;
    // Editors store how many particles live at once; a rate per second is that over their life.
    int max = PackJson::getInt(doc, "max", 0, &e);
    if (doc.HasMember("rate")) {
        if (doc.HasMember("max")) return failed("\"max\" or \"rate\", not both");
        const double rate = PackJson::getNumber(doc, "rate", 0, &e);
        // Rounded up, so a slow emitter still gets a particle: rate 25 with life 0.3 is 7.5 and
        // gives 8, and rate 0.5 with life 1 gives 1. The variance of life is not counted.
        max = static_cast<int>(std::ceil(rate * life));
    }
    // A second test, because max and rate were read after the first one.
    if (!e.empty()) return failed(e);
    // With neither key given, max is still 0 and ends here.
    if (max < 1 || max > 10000)
        return failed("an emitter needs \"max\" (or \"rate\") giving 1..10000 particles");

    Plist p;
    p.integer("maxParticles", max);
    p.real("duration", duration);
    p.integer("emitterType", kind == "radius" ? 1 : 0);
    p.real("particleLifespan", life);
    p.real("particleLifespanVariance", lifeVar);
    p.real("angle", angle);
    p.real("angleVariance", angleVar);
    // Only the chosen kind's values are written. Keys of the other kind are read and checked but
    // have no effect, such as "gravity" on a radius emitter.
    if (kind == "gravity") {
        p.real("speed", speed);
        p.real("speedVariance", speedVar);
        p.real("gravityx", gx);
        p.real("gravityy", gy);
        p.real("radialAcceleration", radial);
        p.real("radialAccelVariance", radialVar);
        p.real("tangentialAcceleration", tangential);
        p.real("tangentialAccelVariance", tangentialVar);
    } else {
        // Start goes to max and end to min by role, not by size; the two are not compared or
        // swapped.
        p.real("maxRadius", startRadius);
        p.real("maxRadiusVariance", startRadiusVar);
        p.real("minRadius", endRadius);
        p.real("minRadiusVariance", endRadiusVar);
        p.real("rotatePerSecond", turn);
        p.real("rotatePerSecondVariance", turnVar);
    }
    // Must follow the r, g, b, a order that color fills. Prefix and channel join into one key, as
    // in "startColorVarianceRed", and the source's "end" becomes "finish" in the list.
    const char* const channels[] = {"Red", "Green", "Blue", "Alpha"};
    const struct {
        const char* prefix;
        const double* values;
    } colors[] = {{"startColor", startColor},
                  {"startColorVariance", startColorVar},
                  {"finishColor", endColor},
                  {"finishColorVariance", endColorVar}};
    for (const auto& c : colors)
        for (int i = 0; i < 4; ++i) p.real((std::string(c.prefix) + channels[i]).c_str(), c.values[i]);
    p.real("startParticleSize", startSize);
    p.real("startParticleSizeVariance", startSizeVar);
    p.real("finishParticleSize", endSize);
    p.real("finishParticleSizeVariance", endSizeVar);
    p.real("rotationStart", startRot);
    p.real("rotationStartVariance", startRotVar);
    p.real("rotationEnd", endRot);
    p.real("rotationEndVariance", endRotVar);
    p.real("sourcePositionx", sx);
    p.real("sourcePositiony", sy);
    p.real("sourcePositionVariancex", svx);
    p.real("sourcePositionVariancey", svy);
    p.integer("blendFuncSource", static_cast<int>(src));
    p.integer("blendFuncDestination", static_cast<int>(dst));
    // Beside the list the name is enough; elsewhere the pack path, found along the search paths.
    const std::string folder = folderOf(_file);
    // With the list at "fx/fire.plist", "fx/spark.png" is written as "spark.png" and "fx/a/b.png"
    // as "a/b.png", while "ui/spark.png" stays whole. A list without a folder keeps the full
    // texture path.
    const bool beside = !folder.empty() && _texture.compare(0, folder.size(), folder) == 0;
    p.string("textureFileName", beside ? _texture.substr(folder.size()) : _texture);
    // Set last, after the final check, so a failed load leaves _plist as it was.
    _plist = p.text();
    return true;
}

/*
 * Reads a picture's JSON entry into either one flat shape with a label or a list of layers, and
 * paints the result into a canvas's RGBA pixels. The parsing side fills a look and builds a text
 * key from everything it was given. Drawing replays the layers through cairo in a view coordinate
 * system, converts cairo's pixels for the canvas, then puts texts and the label on top. Glyph
 * layers take their pictures from a process-wide cache fed by one shared font path, so that path
 * has to be set before a look with glyphs is drawn. Faults come back as a message plus false, and
 * the parsing code relies on the message being empty when it starts.
 */
#include "tools/PictureLook.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "tools/PackJson.h"

namespace {

using Value = rapidjson::Value;

// The path lives in a function-local static, so it is built on first use and does not depend on
// the order in which globals are initialised.
std::string& glyphFontPath() {
    static std::string path;
    return path;
}

// Code points of a UTF-8 text; malformed bytes are dropped.
std::u32string codePoints(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many continuation bytes follow. A stray continuation
        // byte or an invalid lead gives -1 and is skipped alone, so reading picks up again at the
        // next byte.
        const int extra = c < 0x80           ? 0
                          : (c >> 5) == 0x6  ? 1
                          : (c >> 4) == 0xE  ? 2
                          : (c >> 3) == 0x1E ? 3
                                             : -1;
        // The bound keeps the loop below inside the text: a sequence cut off at the end loses its
        // lead byte here, and its remaining bytes are then dropped one by one.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: five for one extra byte, four for two,
        // three for three. For C3 A9 the lead gives 3, and (3 << 6) | 0x29 makes U+00E9.
        char32_t cp = extra == 0 ? c : static_cast<char32_t>(c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += static_cast<size_t>(extra) + 1;
        out.push_back(cp);
    }
    return out;
}

// The colour font's pictures, decoded once per code point and kept for the run: a pack draws the
// same tool or fruit many times. The font holds one fixed size of colour bitmaps; cairo scales
// them to each picture's box.
class GlyphCache {
public:
    static GlyphCache& instance() {
        static auto* cache = new GlyphCache();  // never destroyed: no order fight at exit
        return *cache;
    }

    // Gives the decoded picture of one code point, or null with a message. The cache owns the
    // surface: callers must not destroy it, and a later call with a different font path frees it.
    // Failed lookups are not stored, so they are tried again each time.
    cairo_surface_t* find(const std::string& path, char32_t code, std::string* error) {
        std::lock_guard<std::mutex> hold(_lock);
        if (path.empty())
            return *error = "no picture font is set for glyphs (manifest \"pictureFont\")", nullptr;
        // Surfaces belong to one font, so a new path drops the old face and all its pictures
        // together. The path is recorded before the font is opened; after a failed open, further
        // calls with the same path skip this block and end at the null face check below.
        if (path != _path) {
            if (_face) FT_Done_Face(_face);
            _face = nullptr;
            _path = path;
            _surfaces.clear();
            if (!_library && FT_Init_FreeType(&_library) != 0)
                return *error = "FreeType does not start", nullptr;
            if (FT_New_Face(_library, path.c_str(), 0, &_face) != 0) {
                _face = nullptr;
                return *error = "cannot open the picture font " + path, nullptr;
            }
            // Bitmap fonts cannot be set to an arbitrary pixel size, so the first size they hold
            // is selected. Fonts without fixed sizes are rendered 128 pixels high and scaled when
            // drawn.
            if (_face->num_fixed_sizes > 0)
                FT_Select_Size(_face, 0);
            else
                FT_Set_Pixel_Sizes(_face, 0, 128);
        }
        if (!_face) return *error = "cannot open the picture font " + path, nullptr;
        auto found = _surfaces.find(code);
        if (found != _surfaces.end()) return found->second.get();
        const FT_UInt index = FT_Get_Char_Index(_face, code);
        // Index 0 is FreeType's missing glyph, which would otherwise be drawn as an empty box. The
        // flags ask for colour bitmaps where there are any and rasterise outlines otherwise, so
        // the code below always finds a bitmap.
        if (index == 0 || FT_Load_Glyph(_face, index, FT_LOAD_COLOR | FT_LOAD_RENDER) != 0)
            return *error = "the picture font has no glyph U+" + hex(code), nullptr;
        const FT_Bitmap& bm = _face->glyph->bitmap;
        if (bm.width == 0 || bm.rows == 0) return *error = "glyph U+" + hex(code) + " is empty", nullptr;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(bm.width),
                                                              static_cast<int>(bm.rows));
        // Cairo requires a flush before its pixels are touched directly and a mark_dirty
        // afterwards; without the pair it may work from stale contents.
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (unsigned y = 0; y < bm.rows; ++y) {
            // Rows are found by each side's own row step, because both FreeType and cairo may pad
            // a row beyond its visible width.
            const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
            uint32_t* out = reinterpret_cast<uint32_t*>(data + static_cast<long>(y) * stride);
            for (unsigned x = 0; x < bm.width; ++x) {
                // The defaults give opaque black. Gray and one-bit glyphs only replace the alpha,
                // and black with any alpha is already valid premultiplied colour; an "ink" paint
                // can recolour them later through that alpha.
                uint32_t a = 255, r = 0, g = 0, b = 0;
                if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {  // premultiplied, as cairo keeps it
                    b = row[x * 4], g = row[x * 4 + 1], r = row[x * 4 + 2], a = row[x * 4 + 3];
                } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    a = row[x];
                } else {
                    // One bit per pixel, highest bit first: pixel 10 is in byte 1, shifted right
                    // by 5.
                    a = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
                }
                out[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        cairo_surface_mark_dirty(surface);
        // The map entry takes ownership, and the raw pointer stays valid until the map is cleared
        // for another font.
        auto& kept = _surfaces[code];
        kept.reset(surface);
        return surface;
    }

private:
    // Lets unique_ptr release surfaces through cairo's reference counting instead of delete.
    struct Release {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    // Pads to at least four digits as code points are usually written: 0x41 gives 0041, 0x1F34E
    // gives 1F34E.
    static std::string hex(char32_t code) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(code));
        return buffer;
    }

    // Held for the whole of find, since a lookup may load into the face's single glyph slot,
    // change the map or replace the font.
    std::mutex _lock;
    FT_Library _library = nullptr;
    // Null while _path is set means that the last attempt to open that font failed.
    FT_Face _face = nullptr;
    std::string _path;
    std::map<char32_t, std::unique_ptr<cairo_surface_t, Release>> _surfaces;
};

// Demands exactly count numbers. On a false return, out may already hold the first few, so callers
// treat that as a failure of the whole entry.
bool readNumbers(const Value& v, size_t count, double* out) {
    if (!v.IsArray() || v.Size() != count) return false;
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
        if (!v[i].IsNumber()) return false;
        out[i] = v[i].GetDouble();
    }
    return true;
}

// [r, g, b] or [r, g, b, a], channels 0..255, into 0..1.
bool readColor(const Value& v, double out[4]) {
    if (!v.IsArray() || (v.Size() != 3 && v.Size() != 4)) return false;
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
        if (!v[i].IsNumber() || v[i].GetDouble() < 0 || v[i].GetDouble() > 255) return false;
        out[i] = v[i].GetDouble() / 255.0;
    }
    if (v.Size() == 3) out[3] = 1;
    return true;
}

// Accepts a plain colour array as a solid paint, or an object as a gradient. A gradient is linear
// unless "radial" says otherwise, and "placed" records that its geometry was given in numbers, so
// setPaint need not derive it from the box.
bool readPaint(const Value& v, PictureLook::Paint* paint, const std::string& key, std::string* error) {
    using Kind = PictureLook::Paint::Kind;
    if (v.IsArray()) {
        if (!readColor(v, paint->from))
            return *error = "\"" + key + "\" is not [r, g, b] or [r, g, b, a]", false;
        paint->kind = Kind::Solid;
        return true;
    }
    if (!v.IsObject()) return *error = "\"" + key + "\" is a colour or a gradient", false;
    // Unknown keys are refused by name, so a misspelt "vector" is reported instead of silently
    // giving the default direction.
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
        const std::string name = it->name.GetString();
        if (name != "from" && name != "to" && name != "vector" && name != "radial")
            return *error = "gradient \"" + key + "\" has an unknown key \"" + name + "\"", false;
    }
    auto from = v.FindMember("from"), to = v.FindMember("to");
    if (from == v.MemberEnd() || to == v.MemberEnd() || !readColor(from->value, paint->from) ||
        !readColor(to->value, paint->to))
        return *error = "gradient \"" + key + "\" needs colours \"from\" and \"to\"", false;
    paint->kind = Kind::Linear;
    if (auto it = v.FindMember("vector"); it != v.MemberEnd()) {
        if (!readNumbers(it->value, 4, paint->vector))
            return *error = "gradient \"vector\" is [x0, y0, x1, y1]", false;
        paint->placed = true;
    }
    if (auto it = v.FindMember("radial"); it != v.MemberEnd()) {
        paint->kind = Kind::Radial;
        // The value false is accepted and means the same as leaving the key out, so the kind goes
        // back to linear.
        if (it->value.IsBool()) return it->value.GetBool() ? true : (paint->kind = Kind::Linear, true);
        if (!readNumbers(it->value, 3, paint->vector))
            return *error = "gradient \"radial\" is true or [cx, cy, r]", false;
        paint->placed = true;
    }
    return true;
}

// An SVG-style path: M, L, H, V, C, Q, Z (capitals absolute, small letters relative), numbers
// separated by spaces or commas. Kept as absolute moves, lines, cubic curves and closes.
bool parsePath(const std::string& text, std::vector<std::pair<char, std::vector<double>>>* out,
               std::string* error) {
    size_t i = 0;
    // The command stays in force between rounds, so further numbers repeat it without a new
    // letter; each round consumes one segment. Zero means that a letter must come next.
    char command = 0;
    double x = 0, y = 0, startX = 0, startY = 0;
    auto skip = [&] {
        while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == ',')) ++i;
    };
    auto number = [&](double* v) {
        skip();
        if (i >= text.size()) return false;
        const char* begin = text.c_str() + i;
        char* end = nullptr;
        *v = std::strtod(begin, &end);
        // No progress means that there was no number here. Otherwise reading resumes right after
        // it, so "10-5" gives 10 and then -5 without a separator.
        if (end == begin) return false;
        i += static_cast<size_t>(end - begin);
        return true;
    };
    for (;;) {
        skip();
        if (i >= text.size()) break;
        if (std::isalpha(static_cast<unsigned char>(text[i])))
            command = text[i++];
        else if (command == 0)
            return *error = "a path starts with M", false;
        const bool relative = std::islower(static_cast<unsigned char>(command)) != 0;
        // The offset is fixed once per segment, so all points of a relative curve are measured
        // from where the segment starts, not from one another.
        const double ox = relative ? x : 0, oy = relative ? y : 0;
        double v[6];
        switch (std::toupper(static_cast<unsigned char>(command))) {
            case 'M':
            case 'L':
                if (!number(&v[0]) || !number(&v[1])) return *error = "path: a move or line needs x y", false;
                x = ox + v[0], y = oy + v[1];
                if (std::toupper(static_cast<unsigned char>(command)) == 'M') {
                    out->push_back({'M', {x, y}});
                    startX = x, startY = y;
                    // With this, "M 0 0 10 0 10 10" gives one move and two lines, and a relative
                    // move is followed by relative lines.
                    command = relative ? 'l' : 'L';  // numbers after a move are lines
                } else {
                    out->push_back({'L', {x, y}});
                }
                break;
            case 'H':
                if (!number(&v[0])) return *error = "path: H needs x", false;
                x = ox + v[0];
                out->push_back({'L', {x, y}});
                break;
            case 'V':
                if (!number(&v[0])) return *error = "path: V needs y", false;
                y = oy + v[0];
                out->push_back({'L', {x, y}});
                break;
            case 'C':
                for (double& n : v)
                    if (!number(&n)) return *error = "path: C needs x1 y1 x2 y2 x y", false;
                out->push_back({'C', {ox + v[0], oy + v[1], ox + v[2], oy + v[3], ox + v[4], oy + v[5]}});
                x = ox + v[4], y = oy + v[5];
                break;
            case 'Q': {
                for (int k = 0; k < 4; ++k)
                    if (!number(&v[k])) return *error = "path: Q needs x1 y1 x y", false;
                // A quadratic curve is kept as the equal cubic, whose control points lie two
                // thirds of the way from each end to the quadratic's single one. From 0,0 with
                // control 30,30 and end 60,0 they become 20,20 and 40,20.
                const double qx = ox + v[0], qy = oy + v[1], ex = ox + v[2], ey = oy + v[3];
                out->push_back({'C',
                                {x + 2.0 / 3 * (qx - x), y + 2.0 / 3 * (qy - y), ex + 2.0 / 3 * (qx - ex),
                                 ey + 2.0 / 3 * (qy - ey), ex, ey}});
                x = ex, y = ey;
                break;
            }
            case 'Z':
                out->push_back({'Z', {}});
                // Closing puts the pen back at the start of the subpath, which is where a relative
                // command after Z counts from.
                x = startX, y = startY;
                // Z reads no numbers, so keeping it as the repeating command would loop for ever
                // on a number that follows it. Clearing it turns that input into an error.
                command = 0;
                break;
            default:
                return *error = std::string("path: unknown command ") + command, false;
        }
    }
    // Catches an empty text and a path that opens with another command, such as "L 5 5", which the
    // loop itself accepts.
    if (out->empty() || out->front().first != 'M') return *error = "a path starts with M", false;
    return true;
}

// Sets the source for the next fill, stroke or mask. The box is x, y, w, h in the current units,
// and cairo fixes the gradient to the transform in force now, so it turns and scales with the
// layer. Callers must skip a paint of kind None, which has no branch of its own here.
void setPaint(cairo_t* cr, const PictureLook::Paint& paint, const double box[4]) {
    using Kind = PictureLook::Paint::Kind;
    if (paint.kind == Kind::Solid) {
        cairo_set_source_rgba(cr, paint.from[0], paint.from[1], paint.from[2], paint.from[3]);
        return;
    }
    cairo_pattern_t* pattern = nullptr;
    if (paint.kind == Kind::Linear) {
        const double* v = paint.vector;
        // Without a given vector the gradient runs straight down, from the top edge of the box to
        // its bottom edge.
        pattern = paint.placed ? cairo_pattern_create_linear(v[0], v[1], v[2], v[3])
                               : cairo_pattern_create_linear(box[0], box[1], box[0], box[1] + box[3]);
    } else {
        const double* v = paint.vector;
        const double cx = paint.placed ? v[0] : box[0] + box[2] / 2,
                     cy = paint.placed ? v[1] : box[1] + box[3] / 2;
        // The default radius is half the longer side: in a 100 by 40 box the "to" colour is
        // reached 50 units from the centre.
        const double r = paint.placed ? v[2] : std::max(box[2], box[3]) / 2;
        pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    }
    cairo_pattern_add_color_stop_rgba(pattern, 0, paint.from[0], paint.from[1], paint.from[2], paint.from[3]);
    cairo_pattern_add_color_stop_rgba(pattern, 1, paint.to[0], paint.to[1], paint.to[2], paint.to[3]);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the pattern, so only ours is given up.
    cairo_pattern_destroy(pattern);
}

// Adds the outline of the layer's shape to the current path without painting it, so that draw can
// fill and stroke the same path.
void shapePath(cairo_t* cr, const PictureLook::Layer& layer, const double b[4]) {
    const double x = b[0], y = b[1], w = b[2], h = b[3];
    switch (layer.shape) {
        case PackPicture::Shape::Rect:
            cairo_rectangle(cr, x, y, w, h);
            break;
        case PackPicture::Shape::Ellipse:
            cairo_save(cr);
            cairo_translate(cr, x + w / 2, y + h / 2);
            // A unit circle is stretched to the box. The floor avoids a zero scale, which cairo
            // rejects by putting the whole context into an error state. The restore comes before
            // any stroke, so the outline keeps an even width and is not stretched with the circle.
            cairo_scale(cr, std::max(w, 1e-6) / 2, std::max(h, 1e-6) / 2);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            break;
        case PackPicture::Shape::Diamond:
            cairo_move_to(cr, x + w / 2, y);
            cairo_line_to(cr, x + w, y + h / 2);
            cairo_line_to(cr, x + w / 2, y + h);
            cairo_line_to(cr, x, y + h / 2);
            cairo_close_path(cr);
            break;
        case PackPicture::Shape::RoundRect: {
            // A negative radius asks for the default, a quarter of the shorter side, and half that
            // side is the cap so that the corners cannot overlap. For 100 by 40 the default is 10,
            // and a given 30 is cut to 20.
            const double r =
                std::min(layer.radius < 0 ? std::min(w, h) / 4 : layer.radius, std::min(w, h) / 2);
            // Without a new subpath, cairo would join any current point to the first arc with a
            // line. The straight sides come from the lines that cairo adds between one arc and the
            // next.
            cairo_new_sub_path(cr);
            cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
            cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
            cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
            cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
            break;
        }
    }
}

// Turns and mirrors about the centre of the box.
void placeLayer(cairo_t* cr, const PictureLook::Layer& layer, const double b[4]) {
    const double cx = b[0] + b[2] / 2, cy = b[1] + b[3] / 2;
    // Cairo applies the last call to a point first: the centre moves to the origin, then the point
    // is mirrored, turned and moved back. A flipped layer is therefore mirrored before it is
    // rotated.
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, layer.rotate * M_PI / 180);
    cairo_scale(cr, layer.flipX ? -1 : 1, layer.flipY ? -1 : 1);
    cairo_translate(cr, -cx, -cy);
}

// The glyph's text with the emoji presentation selector left out; one picture per layer.
bool singleGlyph(const std::u32string& codes, char32_t* code) {
    std::u32string kept;
    for (char32_t c : codes)
        if (c != 0xFE0F && c != 0xFE0E) kept.push_back(c);
    // A heart written as U+2764 U+FE0F passes as one code point. Empty text and sequences joined
    // from several code points, such as flags, are refused, because the cache looks up a single
    // code point.
    if (kept.size() != 1) return false;
    *code = kept[0];
    return true;
}

// Writes the value back as compact JSON, so spacing in the source makes no difference to the key,
// while the order of members does.
void appendKey(std::string* key, const Value& v) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    key->append(buffer.GetString(), buffer.GetSize());
    key->push_back('|');
}

}  // namespace

// These are the entry keys that parse reads, so a key added there belongs in this list too.
bool PictureLook::isLookKey(const std::string& key) {
    static const char* const kKeys[] = {"shape", "color", "label", "layers", "view", "rotate", "flip"};
    return std::any_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; });
}

// Sets one path for the whole process, without a lock. Looks do not store it; draw reads it each
// time it meets a glyph layer, so set it before drawing starts.
void PictureLook::setGlyphFont(const std::string& path) {
    glyphFontPath() = path;
}

const std::string& PictureLook::glyphFont() {
    return glyphFontPath();
}

// Builds a look with no layers, which is how draw recognises the flat form. The key spells out
// shape, colour and label, as in "flat|0|255,0,0|tree", and its prefix keeps it apart from keys of
// layered looks.
PictureLook PictureLook::flat(PackPicture::Shape shape, const PackPicture::Color& color,
                              const std::string& label) {
    PictureLook look;
    look._shape = shape;
    look._color = color;
    look._label = label;
    look._key = "flat|" + std::to_string(static_cast<int>(shape)) + "|" + std::to_string(color.r) + "," +
                std::to_string(color.g) + "," + std::to_string(color.b) + "|" + label;
    return look;
}

// An entry without "layers" becomes a flat look, for which the label, shape and colour name passed
// in are the defaults. An entry with "layers" uses none of the three. The error text must be empty
// on entry, since both forms test it to learn whether a PackJson read went wrong.
bool PictureLook::parse(const Value& entry, const std::string& label, PackPicture::Shape shape,
                        const std::string& colourName, std::string* error) {
    auto layers = entry.FindMember("layers");
    if (layers == entry.MemberEnd()) {
        for (const char* key : {"view", "rotate", "flip"})
            if (entry.HasMember(key))
                return *error = std::string("\"") + key + "\" goes with \"layers\"", false;
        const std::string shapeName = PackJson::getString(entry, "shape", "", error);
        const std::string text = PackJson::getString(entry, "label", label, error);
        // The value -1 marks a colour that was not given, as it lies outside the channel range;
        // the colour then comes from the name.
        int rgb[3] = {-1, -1, -1};
        PackJson::getColor(entry, "color", rgb, error);
        if (!error->empty()) return false;
        if (!shapeName.empty() && !PackPicture::shapeFromName(shapeName, &shape))
            return *error = "unknown shape \"" + shapeName + "\"", false;
        const PackPicture::Color color =
            rgb[0] < 0 ? PackPicture::colorForName(colourName) : PackPicture::Color{rgb[0], rgb[1], rgb[2]};
        *this = flat(shape, color, text);
        return true;
    }
    // The flat keys are refused beside "layers", as the layered form would otherwise ignore them
    // without a word.
    for (const char* key : {"shape", "color"})
        if (entry.HasMember(key))
            return *error = std::string("a layered picture draws its \"") + key + "\" as a layer", false;
    if (!layers->value.IsArray() || layers->value.Empty())
        return *error = "\"layers\" is a list of shapes, paths, glyphs and texts", false;
    _layers.clear();
    _key = "layers|";
    for (const Value& item : layers->value.GetArray()) {
        Layer layer;
        if (!parseLayer(item, &layer, error)) return false;
        _layers.push_back(layer);
    }
    // The whole layer list goes into the key, so a change to any layer's value changes the key.
    appendKey(&_key, layers->value);
    // Unlike the flat form, a layered picture has no label unless the entry itself gives one.
    _label = PackJson::getString(entry, "label", "", error);
    _rotate = PackJson::getNumber(entry, "rotate", 0, error);
    if (auto it = entry.FindMember("view"); it != entry.MemberEnd()) {
        if (!readNumbers(it->value, 2, _view) || _view[0] <= 0 || _view[1] <= 0)
            return *error = "\"view\" is [w, h] above zero", false;
    }
    if (auto it = entry.FindMember("flip"); it != entry.MemberEnd()) {
        // The value true is short for "x"; anything that is neither a text nor true becomes "?",
        // which fails the check below.
        const std::string f = it->value.IsString() ? it->value.GetString() : it->value.IsTrue() ? "x" : "?";
        if (f != "x" && f != "y" && f != "xy")
            return *error = "\"flip\" is \"x\", \"y\", \"xy\" or true", false;
        _flipX = f.find('x') != std::string::npos;
        _flipY = f.find('y') != std::string::npos;
    }
    if (!error->empty()) return false;
    // The settings outside the layer list complete the key, because each of them changes the
    // pixels too. A view of [64, 32] adds "64.000000x32.000000".
    _key += _label + "|" + std::to_string(_rotate) + "|" + std::to_string(_view[0]) + "x" +
            std::to_string(_view[1]) + "|" + (_flipX ? "x" : "") + (_flipY ? "y" : "");
    return true;
}

// Fills one layer from its JSON object. Structural faults return at once through error, while
// messages from the PackJson reads gather in e and are checked near the end. When it returns
// false, the layer may be half filled and is to be thrown away.
bool PictureLook::parseLayer(const Value& v, Layer* layer, std::string* error) const {
    if (!v.IsObject()) return *error = "a layer is an object", false;
    static const char* const kKeys[] = {"shape",  "path", "glyph",   "text",  "gradient", "box",
                                        "radius", "fill", "outline", "width", "rotate",   "flip",
                                        "alpha",  "ink",  "size",    "ends",  "fit"};
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
        const std::string name = it->name.GetString();
        if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return name == k; }))
            return *error = "a layer has an unknown key \"" + name + "\"", false;
    }
    int kinds = 0;
    for (const char* k : {"shape", "path", "glyph", "text"}) kinds += v.HasMember(k) ? 1 : 0;
    // A lone "gradient" is allowed and becomes a rectangle filled with it, through the "rect"
    // default further down.
    if (kinds > 1 || (kinds == 0 && !v.HasMember("gradient")))
        return *error = "a layer is one of \"shape\", \"path\", \"glyph\", \"text\" or \"gradient\"", false;
    std::string e;
    if (v.HasMember("path")) {
        layer->kind = Layer::Kind::Path;
        if (!v["path"].IsString() || !parsePath(v["path"].GetString(), &layer->path, error)) {
            // A value that is not a text gets here without a message, whereas parsePath has
            // already written its own, which is kept.
            if (error->empty()) *error = "\"path\" is a text";
            return false;
        }
    } else if (v.HasMember("glyph")) {
        layer->kind = Layer::Kind::Glyph;
        char32_t code = 0;
        if (!v["glyph"].IsString() || !singleGlyph(codePoints(v["glyph"].GetString()), &code))
            return *error = "\"glyph\" is one picture character", false;
        layer->glyph = std::u32string(1, code);
    } else if (v.HasMember("text")) {
        layer->kind = Layer::Kind::Text;
        layer->text = PackJson::getString(v, "text", "", &e);
        layer->textSize = PackJson::getNumber(v, "size", 0, &e);
    } else {
        layer->kind = Layer::Kind::Shape;
        const std::string shape = PackJson::getString(v, "shape", "rect", &e);
        if (e.empty() && !PackPicture::shapeFromName(shape, &layer->shape))
            return *error = "unknown shape \"" + shape + "\"", false;
    }
    if (auto it = v.FindMember("box"); it != v.MemberEnd()) {
        if (!readNumbers(it->value, 4, layer->box)) return *error = "\"box\" is [x, y, w, h]", false;
        // Layers without a box cover the whole view when drawn.
        layer->boxed = true;
    }
    if (auto it = v.FindMember("gradient");
        it != v.MemberEnd() && !readPaint(it->value, &layer->fill, "gradient", error))
        return false;
    if (auto it = v.FindMember("fill"); it != v.MemberEnd()) {
        // Both keys are stored in the layer's fill, so with both present the second would
        // overwrite the first.
        if (v.HasMember("gradient")) return *error = "a layer has \"fill\" or \"gradient\", not both", false;
        if (!readPaint(it->value, &layer->fill, "fill", error)) return false;
    }
    if (auto it = v.FindMember("outline");
        it != v.MemberEnd() && !readPaint(it->value, &layer->outline, "outline", error))
        return false;
    if (auto it = v.FindMember("ink");
        it != v.MemberEnd() && !readPaint(it->value, &layer->ink, "ink", error))
        return false;
    layer->width = PackJson::getNumber(v, "width", 2, &e);
    // The default of -1 is passed on to shapePath, which works out a radius from the box.
    layer->radius = PackJson::getNumber(v, "radius", -1, &e);
    layer->rotate = PackJson::getNumber(v, "rotate", 0, &e);
    // Source values run from 0 to 255 and are kept as 0 to 1; the range check comes later, after
    // the type errors in e.
    layer->alpha = PackJson::getNumber(v, "alpha", 255, &e) / 255.0;
    layer->roundEnds = PackJson::getString(v, "ends", "round", &e) != "square";
    const std::string fit = PackJson::getString(v, "fit", "contain", &e);
    if (fit != "contain" && fit != "stretch") return *error = "\"fit\" is \"contain\" or \"stretch\"", false;
    layer->stretch = fit == "stretch";
    if (auto it = v.FindMember("flip"); it != v.MemberEnd()) {
        const std::string f = it->value.IsString() ? it->value.GetString() : it->value.IsTrue() ? "x" : "?";
        if (f != "x" && f != "y" && f != "xy")
            return *error = "\"flip\" is \"x\", \"y\", \"xy\" or true", false;
        layer->flipX = f.find('x') != std::string::npos;
        layer->flipY = f.find('y') != std::string::npos;
    }
    if (!e.empty()) return *error = e, false;
    if (layer->alpha < 0 || layer->alpha > 1) return *error = "\"alpha\" is 0..255", false;
    // Glyphs carry their own picture and texts can do without a given colour, but a shape or path
    // with neither paint would draw nothing.
    if ((layer->kind == Layer::Kind::Shape || layer->kind == Layer::Kind::Path) &&
        layer->fill.kind == Paint::Kind::None && layer->outline.kind == Paint::Kind::None)
        return *error = "a shape or path layer needs a \"fill\", \"gradient\" or \"outline\"", false;
    return true;
}

// Collects the label and the non-empty texts of the layers, label first. Glyph characters are left
// out, since they are drawn from the picture font and not by the label code.
std::vector<std::string> PictureLook::texts() const {
    std::vector<std::string> out;
    if (!_label.empty()) out.push_back(_label);
    for (const Layer& layer : _layers)
        if (layer.kind == Layer::Kind::Text && !layer.text.empty()) out.push_back(layer.text);
    return out;
}

// A flat look goes straight to the canvas's own shape and label calls. A layered one is painted on
// a cairo surface of the same size and copied over only if all layers succeed, so a missing glyph
// leaves the canvas's pixels as they were.
bool PictureLook::draw(PackPicture* canvas, const std::string& labelFont, std::string* error,
                       std::vector<PackPicture::LabelMark>* marks) const {
    PackPicture::LabelMark mark;
    // Adds the shared mark to the list only when the label call reports that it drew something and
    // the caller asked for marks.
    auto keep = [&](bool drawn) {
        if (drawn && marks) marks->push_back(mark);
    };
    const int w = canvas->width(), h = canvas->height();
    if (w <= 0 || h <= 0) return true;
    if (_layers.empty()) {
        canvas->fillShape(0, 0, w, h, _shape, _color);
        // The label names the node the picture stands in for: the file's own name by default.
        keep(canvas->drawLabel(0, 0, w, h, _label, labelFont, nullptr, 0, &mark));
        return true;
    }
    // Without a view, one unit is one pixel. With a view of 100 by 100 on a 50 by 200 canvas, a
    // unit is half a pixel wide and two pixels high.
    const double vw = _view[0] > 0 ? _view[0] : w, vh = _view[1] > 0 ? _view[1] : h;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, w / vw, h / vh);
    // Turning and mirroring the whole picture happens about the centre of the view, inside the
    // scale to pixels, so the layers' coordinates stay in plain view units.
    cairo_translate(cr, vw / 2, vh / 2);
    cairo_rotate(cr, _rotate * M_PI / 180);
    cairo_scale(cr, _flipX ? -1 : 1, _flipY ? -1 : 1);
    cairo_translate(cr, -vw / 2, -vh / 2);
    const double whole[4] = {0, 0, vw, vh};
    struct Text {
        double box[4];
        const Layer* layer;
    };
    std::vector<Text> texts;
    bool ok = true;
    for (size_t n = 0; n < _layers.size() && ok; ++n) {
        const Layer& layer = _layers[n];
        const double* b = layer.boxed ? layer.box : whole;
        // Texts are put aside until the pixels are converted, so they end up above all other
        // layers, wherever they stand in the list.
        if (layer.kind == Layer::Kind::Text) {
            // Text is drawn by the label code over the finished pixels below it, unturned.
            double x0 = b[0], y0 = b[1], x1 = b[0] + b[2], y1 = b[1] + b[3];
            cairo_user_to_device(cr, &x0, &y0);
            cairo_user_to_device(cr, &x1, &y1);
            // A mirrored picture swaps the corners, so the smaller coordinate becomes the origin
            // and the size is taken without its sign. The stored box is in canvas pixels.
            texts.push_back(
                {{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)}, &layer});
            continue;
        }
        cairo_save(cr);
        placeLayer(cr, layer, b);
        // A translucent layer is painted opaque into a group and blended once as a whole. Applying
        // the alpha to each paint would let the fill show through the inner half of the outline.
        if (layer.alpha < 1) cairo_push_group(cr);
        if (layer.kind == Layer::Kind::Glyph) {
            cairo_surface_t* glyph = GlyphCache::instance().find(glyphFontPath(), layer.glyph[0], error);
            if (!glyph) {
                ok = false;
                // The group has to be closed before the restore, as cairo pairs these calls
                // strictly; its picture is dropped.
                if (layer.alpha < 1) cairo_pattern_destroy(cairo_pop_group(cr));
                cairo_restore(cr);
                break;
            }
            const double gw = cairo_image_surface_get_width(glyph),
                         gh = cairo_image_surface_get_height(glyph);
            // A stretched glyph fills its box; it is for pictures that are themselves stretched
            // into a slot of another shape. Otherwise the glyph keeps its own shape on the canvas
            // even where the view's units are wider than they are tall.
            const double kx = w / vw, ky = h / vh;
            // The fit is worked out in pixels and divided back into view units. With a 200 by 100
            // view on a 100 by 100 canvas, kx is 0.5 and ky is 1; a 128 pixel glyph in the full
            // box gets a fit of 0.78125, so sx is 1.5625 and sy 0.78125, which is a square of 100
            // pixels.
            const double fit = std::min(b[2] * kx / gw, b[3] * ky / gh);
            const double sx = layer.stretch ? b[2] / gw : fit / kx;
            const double sy = layer.stretch ? b[3] / gh : fit / ky;
            // Centres the glyph in its box; a stretched one fills the box, so its margins are
            // zero.
            cairo_translate(cr, b[0] + (b[2] - gw * sx) / 2, b[1] + (b[3] - gh * sy) / 2);
            cairo_scale(cr, sx, sy);
            cairo_pattern_t* source = cairo_pattern_create_for_surface(glyph);
            cairo_pattern_set_filter(source, CAIRO_FILTER_GOOD);
            if (layer.ink.kind != Paint::Kind::None) {
                // Units are now the glyph's own pixels, so the ink's gradient spans the glyph, and
                // a given vector counts in those pixels. The mask uses only the glyph's alpha and
                // discards its colours.
                const double glyphBox[4] = {0, 0, gw, gh};
                setPaint(cr, layer.ink, glyphBox);
                cairo_mask(cr, source);
            } else {
                cairo_set_source(cr, source);
                cairo_paint(cr);
            }
            cairo_pattern_destroy(source);
        } else {
            if (layer.kind == Layer::Kind::Path) {
                for (const auto& op : layer.path) {
                    // The number of values relies on parsePath: two for M and L, six for C, none
                    // for Z.
                    const std::vector<double>& a = op.second;
                    if (op.first == 'M')
                        cairo_move_to(cr, a[0], a[1]);
                    else if (op.first == 'L')
                        cairo_line_to(cr, a[0], a[1]);
                    else if (op.first == 'C')
                        cairo_curve_to(cr, a[0], a[1], a[2], a[3], a[4], a[5]);
                    else
                        cairo_close_path(cr);
                }
            } else {
                shapePath(cr, layer, b);
            }
            if (layer.fill.kind != Paint::Kind::None) {
                setPaint(cr, layer.fill, b);
                // The path is preserved so that the outline can follow the same edge. The stroke
                // is centred on that edge, so half its width covers the fill.
                cairo_fill_preserve(cr);
            }
            if (layer.outline.kind != Paint::Kind::None && layer.width > 0) {
                setPaint(cr, layer.outline, b);
                cairo_set_line_width(cr, layer.width);
                // Any "ends" other than "square" gives round ends and corners; "square" stops
                // lines flush at their last point and gives pointed corners.
                cairo_set_line_cap(cr, layer.roundEnds ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
                cairo_set_line_join(cr, layer.roundEnds ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
                cairo_stroke_preserve(cr);
            }
            // Cairo's save and restore do not cover the path, so it would otherwise be drawn again
            // with the next layer.
            cairo_new_path(cr);
        }
        if (layer.alpha < 1) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, layer.alpha);
        }
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (ok) {
        // Cairo keeps premultiplied native-endian ARGB; the pack stores straight RGBA.
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // Each pixel of the canvas is overwritten, including those no layer touched; the buffer
        // must hold four bytes for each of the w by h pixels.
        std::vector<uint8_t>& out = canvas->rgba();
        for (int y = 0; y < h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<long>(y) * stride);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                uint8_t* o = &out[(static_cast<size_t>(y) * w + x) * 4];
                // Fully transparent pixels become four zeros, which also keeps the division below
                // away from zero.
                if (a == 0) {
                    o[0] = o[1] = o[2] = o[3] = 0;
                    continue;
                }
                for (int c = 0; c < 3; ++c) {
                    const uint32_t premultiplied = (p >> (16 - 8 * c)) & 0xFF;
                    // Undoes the premultiplying with rounding: 64 at alpha 128 gives (64 * 255 +
                    // 64) / 128 = 128. The cap keeps the result within a byte.
                    const uint32_t straight = std::min<uint32_t>(255, (premultiplied * 255 + a / 2) / a);
                    // A colour channel of a visible pixel is at least 1, so zero colour values are
                    // left to fully transparent pixels. The text colours below get the same floor.
                    o[c] = static_cast<uint8_t>(std::max<uint32_t>(1, straight));
                }
                o[3] = static_cast<uint8_t>(a);
            }
        }
        for (const Text& t : texts) {
            PackPicture::Color given;
            const Paint& fill = t.layer->fill;
            // Only a solid fill gives a text its colour, and its alpha is not passed on. With a
            // gradient or no fill, the label code gets a null colour.
            if (fill.kind == Paint::Kind::Solid)
                given = {std::max(1, static_cast<int>(std::lround(fill.from[0] * 255))),
                         std::max(1, static_cast<int>(std::lround(fill.from[1] * 255))),
                         std::max(1, static_cast<int>(std::lround(fill.from[2] * 255)))};
            // The text size is in view units and follows the tighter axis: size 20 in a 100 by 100
            // view on a 50 by 200 canvas becomes 10 pixels. A size of 0 stays 0, the same value
            // the picture's label passes.
            const double scale = std::min(w / vw, h / vh);
            keep(canvas->drawLabel(
                static_cast<int>(std::lround(t.box[0])), static_cast<int>(std::lround(t.box[1])),
                static_cast<int>(std::lround(t.box[2])), static_cast<int>(std::lround(t.box[3])),
                t.layer->text, labelFont, fill.kind == Paint::Kind::Solid ? &given : nullptr,
                static_cast<int>(std::lround(t.layer->textSize * scale)), &mark));
        }
        // The picture's own label comes last, over the layers and their texts, and has the whole
        // canvas as its box.
        keep(canvas->drawLabel(0, 0, w, h, _label, labelFont, nullptr, 0, &mark));
    }
    // Reached after success and after a missing glyph alike, so the surface is released in both
    // cases.
    cairo_surface_destroy(surface);
    return ok;
}

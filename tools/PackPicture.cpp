/*
 * Draws generated pictures into one row-major buffer of four bytes per pixel, and writes it out as
 * a PNG. Shapes overwrite pixels and make them opaque, labels are then blended into what is
 * already there, and a finished picture can be copied into a larger one, turned by a quarter if
 * asked. The order matters: drawLabel skips transparent pixels and inkOver picks its colour from
 * the pixels under the text, so a shape has to be filled before its label. The luminance helpers
 * serve both that choice and the public contrast figure.
 */
#include "tools/PackPicture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/label/FontFreeType.h"
#include "engine/textures/Image.h"

namespace {

// Code points of a UTF-8 text; malformed bytes are dropped.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the number of continuation bytes, and -1 marks a byte that
        // cannot start a sequence. Such a byte, or a lead whose sequence would run past the end of
        // the text, is skipped one byte at a time.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
            ++i;
            continue;
        }
        // The shift keeps just the payload bits of the lead. For C3 A9, extra is 1 and the mask
        // 0x1F, so cp starts at 3 and becomes 3 * 64 + 0x29 = 0xE9.
        char32_t cp = extra == 0 ? c : static_cast<char32_t>(c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += static_cast<size_t>(extra) + 1;
        if (ok) out.push_back(cp);
    }
    return out;
}

// Undoes the sRGB curve through a table built on the first call, as inkOver needs three lookups
// for each pixel it weighs. Values outside 0..255 are clamped, so the index stays in the table.
double linearChannel(int v) {
    static const std::vector<double> table = [] {
        std::vector<double> t(256);
        for (int i = 0; i < 256; ++i) {
            const double s = i / 255.0;
            t[static_cast<size_t>(i)] = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table[static_cast<size_t>(std::clamp(v, 0, 255))];
}

// The weights add up to 1, so black gives 0 and white gives 1; inkOver relies on that range for
// its starting values and for white's 1.05.
double luminance(const PackPicture::Color& c) {
    return 0.2126 * linearChannel(c.r) + 0.7152 * linearChannel(c.g) + 0.0722 * linearChannel(c.b);
}

// Faces by pixel size; a builder run draws many labels at a handful of sizes. Kept until exit and
// never destroyed, so no face outlives the font layer's own statics during shutdown.
engine::FontFreeType* faceFor(const std::string& path, int pixelSize) {
    static auto* faces = new std::map<std::pair<std::string, int>, std::unique_ptr<engine::FontFreeType>>();
    auto key = std::make_pair(path, pixelSize);
    auto it = faces->find(key);
    if (it == faces->end()) {
        // A face that failed to open is stored as null, so later labels at this path and size get
        // null back without another try. The map keeps ownership; callers must not delete the
        // face.
        it = faces->emplace(key, engine::FontFreeType::open(path, 0, static_cast<float>(pixelSize), 0)).first;
    }
    return it->second.get();
}

}  // namespace

// Negative sizes become 0 and give an empty canvas. The buffer's size is computed from _width and
// _height, so those two must stay declared before _rgba in the class.
PackPicture::PackPicture(int width, int height)
    : _width(std::max(0, width)),
      _height(std::max(0, height)),
      _rgba(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4, 0) {}

bool PackPicture::shapeFromName(const std::string& name, Shape* shape) {
    static const std::pair<const char*, Shape> kNames[] = {{"rect", Shape::Rect},
                                                           {"ellipse", Shape::Ellipse},
                                                           {"roundrect", Shape::RoundRect},
                                                           {"diamond", Shape::Diamond}};
    for (const auto& entry : kNames) {
        if (name == entry.first) {
            *shape = entry.second;
            return true;
        }
    }
    return false;
}

bool PackPicture::isDrawableColor(const Color& c) {
    auto ok = [](int v) { return v >= 1 && v <= 255; };
    return ok(c.r) && ok(c.g) && ok(c.b);
}

// Takes seven bits of the hash for each channel and adds 64, so channels lie in 64..191 and always
// pass isDrawableColor. Different names can still share a colour.
PackPicture::Color PackPicture::colorForName(const std::string& name) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (char ch : name) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
    return Color{64 + static_cast<int>(h & 0x7F), 64 + static_cast<int>((h >> 8) & 0x7F),
                 64 + static_cast<int>((h >> 16) & 0x7F)};
}

PackPicture::Color PackPicture::inkOver(int x, int y, int w, int h) const {
    // The worst pixel under the box decides: a label over a two-tone picture must read on both.
    // Against near-black the darkest pixel is the worst, against white the lightest.
    const Color dark{1, 1, 1}, light{255, 255, 255};
    // The starting values are crossed on purpose of the test after the loop: one counted pixel is
    // enough to make highest at least lowest, so highest < lowest means that no pixel counted.
    double lowest = 1, highest = 0;
    for (int cy = std::max(0, y); cy < std::min(_height, y + h); ++cy) {
        for (int cx = std::max(0, x); cx < std::min(_width, x + w); ++cx) {
            const uint8_t* p = &_rgba[(static_cast<size_t>(cy) * _width + cx) * 4];
            if (p[3] < 128) continue;
            const double l = luminance(Color{p[0], p[1], p[2]});
            lowest = std::min(lowest, l);
            highest = std::max(highest, l);
        }
    }
    if (highest < lowest) return dark;  // nothing under it: the label is not drawn anyway
    const double onDark = (lowest + 0.05) / (luminance(dark) + 0.05);
    // White has luminance 1, hence 1.05. With pixels from 0.02 to 0.3, near-black reaches about
    // 1.4 on the darkest and white 3.0 on the lightest, so white wins; a tie goes to near-black.
    const double onLight = 1.05 / (highest + 0.05);
    return onLight > onDark ? light : dark;
}

// Expects px and py relative to the box and w and h above zero, which fillShape checks first. The
// box spans -1..1 on both axes: at w = 4 the centres fall at -0.75, -0.25, 0.25 and 0.75, so a 4x4
// ellipse loses just its corner pixels (0.5625 + 0.5625 > 1).
bool PackPicture::inside(int px, int py, int w, int h, Shape shape) const {
    // Pixel centres against the shape, in box units.
    const double fx = (px + 0.5) / w * 2.0 - 1.0;
    const double fy = (py + 0.5) / h * 2.0 - 1.0;
    switch (shape) {
        case Shape::Rect:
            return true;
        case Shape::Ellipse:
            return fx * fx + fy * fy <= 1.0;
        case Shape::Diamond:
            return std::fabs(fx) + std::fabs(fy) <= 1.0;
        case Shape::RoundRect: {
            // The radius is a quarter of the shorter side. dx and dy are zero between the corner
            // zones, so straight edges pass. In an 8x8 box r is 2, and the corner pixel has 1.5 *
            // 1.5 * 2 = 4.5 > 4 and drops out.
            const double r = std::min(w, h) / 4.0;
            const double cx = px + 0.5, cy = py + 0.5;
            const double dx = cx < r ? r - cx : cx > w - r ? cx - (w - r) : 0.0;
            const double dy = cy < r ? r - cy : cy > h - r ? cy - (h - r) : 0.0;
            return dx * dx + dy * dy <= r * r;
        }
    }
    return false;
}

// An empty box or a colour with a zero channel draws nothing, without an error. The shape is
// tested in box coordinates, so a box hanging over the canvas edge is cut off there, not squeezed.
void PackPicture::fillShape(int x, int y, int w, int h, Shape shape, const Color& color) {
    if (w <= 0 || h <= 0 || !isDrawableColor(color)) return;
    for (int py = 0; py < h; ++py) {
        const int cy = y + py;
        if (cy < 0 || cy >= _height) continue;
        for (int px = 0; px < w; ++px) {
            const int cx = x + px;
            if (cx < 0 || cx >= _width || !inside(px, py, w, h, shape)) continue;
            uint8_t* p = &_rgba[(static_cast<size_t>(cy) * _width + cx) * 4];
            p[0] = static_cast<uint8_t>(color.r);
            p[1] = static_cast<uint8_t>(color.g);
            p[2] = static_cast<uint8_t>(color.b);
            p[3] = 255;
        }
    }
}

double PackPicture::contrast(const Color& a, const Color& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Tries sizes from large to small, measuring the whole text at each before touching a pixel, and
// draws at the first that fits. A glyph that fails to render gives up the whole label, so no part
// of it is left behind.
bool PackPicture::drawLabel(int x, int y, int w, int h, const std::string& text, const std::string& fontPath,
                            const Color* givenInk, int largest, LabelMark* mark) {
    const std::u32string codes = decodeUtf8(text);
    if (codes.empty() || w <= 0 || h <= 0 || fontPath.empty()) return false;
    constexpr int kSmallest = 8;  // below this the letters are smudges
    // A line is taller than its letters, so the search starts at two thirds of the box height. A
    // box under 12 pixels high starts below kSmallest and gets no label.
    int first = std::min(h * 2 / 3, 64);
    if (largest > 0) first = std::min(first, largest);
    // Steps shrink with the size: 64, 56, 49, 43 and so on, then one pixel at a time below 16.
    for (int size = first; size >= kSmallest; size -= std::max(1, size / 8)) {
        engine::FontFreeType* face = faceFor(fontPath, size);
        if (!face) return false;  // the font layer has logged why
        std::vector<engine::FontFreeType::Glyph> glyphs(codes.size());
        float advance = 0.f;
        bool ok = true;
        for (size_t i = 0; i < codes.size() && ok; ++i) {
            ok = face->renderGlyph(codes[i], &glyphs[i]);
            if (i > 0) advance += face->getKerning(codes[i - 1], codes[i]);
            advance += glyphs[i].advance;
        }
        if (!ok) return false;
        if (advance > w * 0.9f || face->getLineHeight() > h) continue;

        float pen = x + (w - advance) / 2.f;
        const int lineTop = y + (h - face->getLineHeight()) / 2;
        const int baseline = lineTop + face->getAscender();
        // The ink must be settled before the loop below, which changes the very pixels that
        // inkOver reads.
        const Color ink = givenInk ? *givenInk
                                   : inkOver(static_cast<int>(pen), lineTop,
                                             static_cast<int>(std::ceil(advance)), face->getLineHeight());
        if (mark) {
            *mark = LabelMark{text,
                              static_cast<int>(pen),
                              lineTop,
                              static_cast<int>(std::ceil(advance)),
                              face->getLineHeight(),
                              ink};
        }
        for (size_t i = 0; i < codes.size(); ++i) {
            if (i > 0) pen += face->getKerning(codes[i - 1], codes[i]);
            const engine::FontFreeType::Bitmap& bm = glyphs[i].fill;
            // The pen stays fractional and is rounded afresh for each glyph, so rounding errors do
            // not add up along the line.
            const int left = static_cast<int>(std::lround(pen)) + bm.left;
            const int top = baseline - bm.top;
            for (int gy = 0; gy < bm.height; ++gy) {
                for (int gx = 0; gx < bm.width; ++gx) {
                    const int cx = left + gx, cy = top + gy;
                    if (cx < x || cy < y || cx >= x + w || cy >= y + h) continue;
                    if (cx < 0 || cy < 0 || cx >= _width || cy >= _height) continue;
                    uint8_t* p = &_rgba[(static_cast<size_t>(cy) * _width + cx) * 4];
                    // Coverage is the ink's weight out of 255, and the 127 rounds to nearest: 255
                    // over 100 at a = 128 gives 45467 / 255 = 178. Alpha is left as it was.
                    const int a = bm.coverage[static_cast<size_t>(gy) * bm.width + gx];
                    if (p[3] == 0 || a == 0) continue;
                    // Both ends have no zero channel, so neither has any blend of them.
                    p[0] = static_cast<uint8_t>((p[0] * (255 - a) + ink.r * a + 127) / 255);
                    p[1] = static_cast<uint8_t>((p[1] * (255 - a) + ink.g * a + 127) / 255);
                    p[2] = static_cast<uint8_t>((p[2] * (255 - a) + ink.b * a + 127) / 255);
                }
            }
            pen += glyphs[i].advance;
        }
        return true;
    }
    return false;
}

void PackPicture::blit(const PackPicture& other, int x, int y, Turn turn) {
    for (int sy = 0; sy < other._height; ++sy) {
        for (int sx = 0; sx < other._width; ++sx) {
            int dx = x + sx, dy = y + sy;
            // In the stored form width and height swap. For a 3x2 source, its top-left pixel lands
            // at (1, 0) when turned clockwise and at (0, 2) when turned counter-clockwise.
            if (turn == Turn::Clockwise) dx = x + (other._height - 1 - sy), dy = y + sx;
            if (turn == Turn::CounterClockwise) dx = x + sy, dy = y + (other._width - 1 - sx);
            if (dx < 0 || dy < 0 || dx >= _width || dy >= _height) continue;
            const uint8_t* s = &other._rgba[(static_cast<size_t>(sy) * other._width + sx) * 4];
            // Transparent source pixels leave the target as it is. Others replace it, alpha
            // included, with no blending.
            if (s[3] == 0) continue;
            std::copy(s, s + 4, &_rgba[(static_cast<size_t>(dy) * _width + dx) * 4]);
        }
    }
}

bool PackPicture::savePng(const std::string& path) const {
    auto* image = new engine::Image();
    const bool ok = image->initWithRawData(_rgba.data(), _rgba.size(), _width, _height, 8, false) &&
                    image->saveToFile(path, false);
    // Reached whether or not the first two calls succeeded, so a failed save gives up its
    // reference too.
    image->release();
    return ok;
}

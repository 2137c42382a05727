#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class FontFreeType;
}

// A generated picture: an RGBA canvas, transparent where nothing is drawn, with flat opaque shapes
// and labels (richer looks are drawn into it by PictureLook). Coverage counts in the game's tests
// look at single channels, so every drawn pixel keeps all three colour channels above zero: shapes
// refuse a zero channel, and label text is blended in a colour that has none either.
class PackPicture {
public:
    enum class Shape { Rect, Ellipse, RoundRect, Diamond };

    struct Color {
        int r = 255, g = 255, b = 255;
    };

    // Where a label went and in which ink, so the pack's index can say what text each picture shows.
    struct LabelMark {
        std::string text;
        int x = 0, y = 0, w = 0, h = 0;
        Color ink;
    };

    PackPicture(int width, int height);

    int width() const { return _width; }
    int height() const { return _height; }
    const std::vector<uint8_t>& rgba() const { return _rgba; }
    std::vector<uint8_t>& rgba() { return _rgba; }

    // "rect", "ellipse", "roundrect", "diamond"; false for any other name.
    static bool shapeFromName(const std::string& name, Shape* shape);
    // Every channel in 1..255.
    static bool isDrawableColor(const Color& color);
    // A colour for a named region of a generated page: stable per name, channels well above zero.
    static Color colorForName(const std::string& name);

    // Fills the shape inscribed in the box (clipped to the canvas) with the opaque colour.
    void fillShape(int x, int y, int w, int h, Shape shape, const Color& color);

    // Centres `text` (UTF-8) inside the box, as large as fits (at most `largest` pixels when above
    // zero), over the pixels already drawn there (transparent pixels stay transparent, so the
    // shape's outline is kept). The text is in `ink` when given, else in near-black or white,
    // whichever contrasts more with the pixels under it. Nothing is drawn when the text cannot fit
    // legibly.
    // The label's place and ink go to `mark` when it is drawn (and given). False when nothing is drawn.
    bool drawLabel(int x, int y, int w, int h, const std::string& text, const std::string& fontPath,
                   const Color* ink = nullptr, int largest = 0, LabelMark* mark = nullptr);

    // The contrast ratio of two colours as screen-reading guidelines measure it (1 to 21).
    static double contrast(const Color& a, const Color& b);

    // How a packed region is stored on its page: sheets turn a region a quarter clockwise,
    // skeleton atlases a quarter counter-clockwise.
    enum class Turn { None, Clockwise, CounterClockwise };

    // Copies the drawn pixels of `other` with the top-left corner of the stored form at (x, y).
    void blit(const PackPicture& other, int x, int y, Turn turn);

    // PNG through the engine's image writer, keeping alpha.
    bool savePng(const std::string& path) const;

private:
    Color inkOver(int x, int y, int w, int h) const;
    bool inside(int px, int py, int w, int h, Shape shape) const;

    int _width;
    int _height;
    std::vector<uint8_t> _rgba;
};

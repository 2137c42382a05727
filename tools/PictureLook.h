#pragma once

#include <string>
#include <vector>

#include "rapidjson/document.h"
#include "tools/PackPicture.h"

// How one generated picture is drawn, as its source says. Two forms:
// - flat: one `shape` of one `color`, with an optional `label`;
// - layered: `layers` drawn in order through cairo (shapes, SVG-style paths, gradients, glyphs of
//   the colour picture font, text), in the units of `view` (default the picture's size), the whole
//   turned by `rotate` and mirrored by `flip`; a `label` may still go on top.
// Every drawn pixel keeps its colour channels at 1 or above, since coverage counts in the game's
// tests look at single channels. Text is drawn in whichever of near-black or white reads best on
// the pixels under it.
class PictureLook {
public:
    // The members of a picture object that belong to its look.
    static bool isLookKey(const std::string& key);

    // The colour picture font that glyph layers draw from (a path on the building machine); empty
    // until set. A builder run sets it from its manifest before any picture is drawn.
    static void setGlyphFont(const std::string& path);
    static const std::string& glyphFont();

    // Reads the look members of `entry`. `label` is the flat form's default label (the layered
    // form has none by default), `shape` its default shape, and its colour without a "color" is
    // made from `colourName`.
    bool parse(const rapidjson::Value& entry, const std::string& label, PackPicture::Shape shape,
               const std::string& colourName, std::string* error);

    // True when both draw the same picture (what the source said, after defaults).
    bool operator==(const PictureLook& other) const { return _key == other._key; }
    bool operator!=(const PictureLook& other) const { return !(*this == other); }

    bool layered() const { return !_layers.empty(); }
    // The flat form's shape and colour; the label of either form ("" for none).
    PackPicture::Shape shape() const { return _shape; }
    const PackPicture::Color& color() const { return _color; }
    const std::string& label() const { return _label; }
    // Every text the picture shows: its label and its text layers.
    std::vector<std::string> texts() const;

    // Draws the look over the whole of `canvas`. False with the reason when a glyph cannot be drawn
    // (no picture font, or the font lacks it).
    // Each text drawn is added to `marks` when given.
    bool draw(PackPicture* canvas, const std::string& labelFont, std::string* error,
              std::vector<PackPicture::LabelMark>* marks = nullptr) const;

    // A flat look of a shape, colour and label, for pictures made without a source.
    static PictureLook flat(PackPicture::Shape shape, const PackPicture::Color& color,
                            const std::string& label);

    struct Paint {
        enum class Kind { None, Solid, Linear, Radial } kind = Kind::None;
        double from[4] = {0, 0, 0, 1};  // solid colour, or the gradient's first stop (0..1)
        double to[4] = {0, 0, 0, 1};
        double vector[4] = {0, 0, 0, 0};  // linear: x0 y0 x1 y1; radial: cx cy r (view units)
        bool placed = false;              // vector given; else it spans the layer's box
    };

    struct Layer {
        enum class Kind { Shape, Path, Glyph, Text } kind = Kind::Shape;
        PackPicture::Shape shape = PackPicture::Shape::Rect;
        double box[4] = {0, 0, 0, 0};
        bool boxed = false;  // else the whole view
        double radius = -1;  // round corners; -1: a quarter of the shorter side
        std::vector<std::pair<char, std::vector<double>>> path;  // absolute M L C Z
        std::u32string glyph;
        std::string text;
        Paint fill, outline, ink;
        double width = 2, rotate = 0, alpha = 1, textSize = 0;
        bool flipX = false, flipY = false, roundEnds = true, stretch = false;
    };

private:
    bool parseLayer(const rapidjson::Value& value, Layer* layer, std::string* error) const;

    PackPicture::Shape _shape = PackPicture::Shape::Rect;
    PackPicture::Color _color;
    std::string _label;
    std::vector<Layer> _layers;
    double _view[2] = {0, 0};  // 0: the canvas's own size
    double _rotate = 0;
    bool _flipX = false, _flipY = false;
    std::string _key;
};

#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

namespace engine {
class Image;
}

// Pixel helpers on decoded RGBA8888 images; pixel (x, y) is at byte (x + y * width) * 4. Static
// functions only.
//
// Coordinates outside the image are ignored by the setters and read as transparent black, so a
// caller's slip cannot write past the pixel buffer.
class RZGraphics {
public:
    RZGraphics() = delete;

    static void setPointColor(engine::Image* image, int x, int y, const engine::Color4B& rgba);
    static void setImagePointColor(engine::Image* image, int x, int y, const engine::Color4B& rgba);
    static void getPointColor(const engine::Image* image, int x, int y, engine::Color4B& out);
    static void getImagePointColor(const engine::Image* image, int x, int y, engine::Color4B& out);
    static engine::Color4B getImagePointColor(const engine::Image* image, int x, int y);

    // True when the colour is within `tolerance` (sum of the four channel differences) of one of
    // the list.
    static bool matchColor(const engine::Color4B& color, const std::vector<engine::Color4B>& colors,
                           int tolerance);

    // Boundary flood fill. The outermost rows and columns of the image are never filled.
    //
    // One row from the seed: rightward from the seed pixel, or leftward from the pixel left of it,
    // until a border colour or the outermost column. Returns the pixels filled.
    static int fillLine(engine::Image* image, const engine::Vec2& seed, const engine::Color4B& fill,
                        const std::vector<engine::Color4B>& borders, bool leftward, int tolerance);
    // Pushes one seed per run of open pixels (neither the fill nor a border colour) of row y
    // between xLeft and xRight.
    static void searchNewSeed(engine::Image* image, std::vector<engine::Vec2>& stack, int xLeft, int xRight,
                              int y, const engine::Color4B& fill, const std::vector<engine::Color4B>& borders,
                              int tolerance);
    static void fillColor(engine::Image* image, const engine::Vec2& seed, const engine::Color4B& fill,
                          const std::vector<engine::Color4B>& borders, int tolerance);
    static void fillColor(engine::Image* image, const engine::Vec2& seed, const engine::Color4B& fill,
                          const engine::Color4B& border, int tolerance);

    // Straight to premultiplied alpha and back, in place. Un-premultiplying clamps a channel that
    // exceeds its alpha (a picture that was never premultiplied) at 255.
    static void blendAlpha(engine::Image* image);
    static void unblendAlpha(engine::Image* image);
};

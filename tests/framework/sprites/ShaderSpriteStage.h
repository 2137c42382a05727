#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../FrameworkStage.h"
#include "engine/math/Color.h"
#include "engine/node/Node.h"

// The colour maths the shader sprites are checked against, done on the CPU in doubles.
namespace colourmath {

struct RGBA {
    double r = 0, g = 0, b = 0, a = 0;
};

inline RGBA rgba(const engine::Color4B& c) {
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
}
// What a texture of this colour samples as once loaded premultiplied.
inline RGBA premultiplied(const engine::Color4B& c) {
    RGBA v = rgba(c);
    return {v.r * v.a, v.g * v.a, v.b * v.a, v.a};
}
// A premultiplied result drawn over an opaque background.
inline engine::Color4B over(const RGBA& c, const engine::Color4B& background) {
    auto channel = [](double v, uint8_t bg, double a) {
        double out = std::min(1.0, std::max(0.0, v)) + bg / 255.0 * (1.0 - a);
        return static_cast<uint8_t>(std::lround(std::min(1.0, out) * 255.0));
    };
    const double a = std::min(1.0, std::max(0.0, c.a));
    return {channel(c.r, background.r, a), channel(c.g, background.g, a), channel(c.b, background.b, a), 255};
}

// Hue, saturation and lightness in 0..1.
struct HSL {
    double h = 0, s = 0, l = 0;
};
inline HSL toHSL(const RGBA& c) {
    const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    HSL out;
    out.l = (mx + mn) / 2;
    const double d = mx - mn;
    if (d <= 0) return out;
    out.s = out.l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (mx == c.r)
        out.h = (c.g - c.b) / d + (c.g < c.b ? 6 : 0);
    else if (mx == c.g)
        out.h = (c.b - c.r) / d + 2;
    else
        out.h = (c.r - c.g) / d + 4;
    out.h /= 6;
    return out;
}
inline RGBA fromHSL(const HSL& v, double alpha) {
    if (v.s <= 0) return {v.l, v.l, v.l, alpha};
    const double q = v.l < 0.5 ? v.l * (1 + v.s) : v.l + v.s - v.l * v.s;
    const double p = 2 * v.l - q;
    auto hue = [&](double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    return {hue(v.h + 1.0 / 3), hue(v.h), hue(v.h - 1.0 / 3), alpha};
}

}  // namespace colourmath

// The framework stage plus pictures made of pixels.
class ShaderSpriteStage : public FrameworkStage {
protected:
    // Writes a w x h RGBA picture (rows top first) coloured by `at`(x, y).
    void writePicture(const std::string& name, int w, int h,
                      const std::function<engine::Color4B(int, int)>& at) {
        std::vector<uint8_t> px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const engine::Color4B c = at(x, y);
                px.insert(px.end(), {c.r, c.g, c.b, c.a});
            }
        const std::string path = dir + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(pngfixtures::write(path, pngfixtures::encode(w, h, PNG_COLOR_TYPE_RGBA, px))) << path;
    }

    // Puts the node's bottom-left corner at (x, y) on the running scene.
    template <typename N>
    N* place(N* node, float x, float y) {
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        node->setAnchorPoint(engine::Vec2(0, 0));
        node->setPosition(x, y);
        scene->addChild(node);
        return node;
    }

    // The bottom-left w x h pixels of the screen, top row first.
    static testsupport::Pixels bottomLeft(int w, int h) {
        const testsupport::Pixels screen = testsupport::readScreen();
        return screen.crop(0, screen.height - h, w, h);
    }
};

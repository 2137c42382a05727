/*
 * Plain value types for colours, as bytes from 0 to 255 or as floats, and for the pair of factors
 * used in blending. Conversions between the colour types are explicit, so a change of precision or
 * a lost alpha shows at the call. None of the types records whether its colour is premultiplied;
 * the code that pairs a colour with a blend has to keep track of that.
 */
#pragma once

#include <cstdint>

namespace engine {

// Declared ahead because the converting constructors refer to types defined further down.
struct Color4B;
struct Color4F;

struct Color3B {
    uint8_t r = 0, g = 0, b = 0;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
    explicit Color3B(const Color4B& c);
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    // Only declared here: a class is still incomplete inside its own body, so constants of its own
    // type need a definition outside it.
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, GRAY;
};

struct Color4B {
    // The default is transparent black, unlike a colour built from a Color3B, which must be given
    // its alpha.
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
    constexpr Color4B(const Color3B& c, uint8_t aa) : r(c.r), g(c.g), b(c.b), a(aa) {}
    // x 255, truncated.
    explicit Color4B(const Color4F& c);
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, GRAY;
};

struct Color4F {
    // Nothing clamps these, so values outside 0..1 are held as given.
    float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
    constexpr Color4F() = default;
    constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
    // / 255.
    explicit Color4F(const Color4B& c);
    // Without a second argument the colour is opaque.
    explicit Color4F(const Color3B& c, float aa = 1.f);
    // An exact comparison: two colours computed along different routes may differ in the last bit
    // and count as unequal.
    constexpr bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4F& o) const { return !(*this == o); }

    static const Color4F WHITE, BLACK, RED, GREEN, BLUE, YELLOW, GRAY;
};

// GL blend factors. The numbers are GL's own, so the engine's headers need no GL include.
namespace blend {
// These values must keep matching GL's constants and cannot be renumbered.
constexpr unsigned ZERO = 0;
constexpr unsigned ONE = 1;
constexpr unsigned SRC_COLOR = 0x0300;
constexpr unsigned ONE_MINUS_SRC_COLOR = 0x0301;
constexpr unsigned SRC_ALPHA = 0x0302;
constexpr unsigned ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr unsigned DST_ALPHA = 0x0304;
constexpr unsigned ONE_MINUS_DST_ALPHA = 0x0305;
constexpr unsigned DST_COLOR = 0x0306;
constexpr unsigned ONE_MINUS_DST_COLOR = 0x0307;
}  // namespace blend

// The source colour times src is added to the destination times dst. With the default pair, a
// premultiplied source of 0.5 at alpha 0.5 over 1.0 gives 0.5 + 1.0 * 0.5 = 1.0. A straight colour
// needs SRC_ALPHA as its source factor to get the same picture.
struct BlendFunc {
    unsigned src = blend::ONE;
    unsigned dst = blend::ONE_MINUS_SRC_ALPHA;

    constexpr bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    constexpr bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    static const BlendFunc DISABLE;                  // ONE, ZERO
    static const BlendFunc ALPHA_PREMULTIPLIED;      // ONE, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ADDITIVE;                 // SRC_ALPHA, ONE
};

}  // namespace engine

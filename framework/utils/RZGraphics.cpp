/*
 * Reads and writes single pixels, flood-fills regions and converts alpha in place. fillColor works
 * from a stack of seeds: each popped seed is spread along its row by two fillLine calls, then
 * searchNewSeed scans the rows above and below that span and pushes further seeds. Point access
 * goes through a bounds check, while the alpha conversions walk the whole buffer directly.
 */
#include "framework/utils/RZGraphics.h"

#include <algorithm>
#include <cstdlib>

#include "engine/textures/Image.h"

using engine::Color4B;
using engine::Image;
using engine::Vec2;

namespace {

// Has to pass before at() is called, since at() checks nothing itself.
bool inside(const Image* image, int x, int y) {
    return image && image->getData() && x >= 0 && y >= 0 && x < image->getWidth() && y < image->getHeight();
}

// Widens to size_t before multiplying, so a large image does not overflow int. With width 10,
// pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
unsigned char* at(const Image* image, int x, int y) {
    return image->getData() +
           (static_cast<size_t>(y) * static_cast<size_t>(image->getWidth()) + static_cast<size_t>(x)) * 4;
}

bool same(const Color4B& a, const Color4B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

void RZGraphics::setPointColor(Image* image, int x, int y, const Color4B& rgba) {
    if (!inside(image, x, y)) return;
    unsigned char* p = at(image, x, y);
    p[0] = rgba.r, p[1] = rgba.g, p[2] = rgba.b, p[3] = rgba.a;
}

void RZGraphics::setImagePointColor(Image* image, int x, int y, const Color4B& rgba) {
    setPointColor(image, x, y, rgba);
}

void RZGraphics::getPointColor(const Image* image, int x, int y, Color4B& out) {
    if (!inside(image, x, y)) {
        out = Color4B(0, 0, 0, 0);
        return;
    }
    const unsigned char* p = at(image, x, y);
    out = Color4B(p[0], p[1], p[2], p[3]);
}

void RZGraphics::getImagePointColor(const Image* image, int x, int y, Color4B& out) {
    getPointColor(image, x, y, out);
}

Color4B RZGraphics::getImagePointColor(const Image* image, int x, int y) {
    Color4B c;
    getPointColor(image, x, y, c);
    return c;
}

// An empty list matches nothing. (10, 0, 0, 255) against (12, 1, 0, 255) differs by 3, so it
// matches from tolerance 3 upwards.
bool RZGraphics::matchColor(const Color4B& color, const std::vector<Color4B>& colors, int tolerance) {
    for (const Color4B& c : colors) {
        int d = std::abs(color.r - c.r) + std::abs(color.g - c.g) + std::abs(color.b - c.b) +
                std::abs(color.a - c.a);
        if (d <= tolerance) return true;
    }
    return false;
}

// Only a border colour or the edge stops the run; pixels that already hold the fill are written
// and counted again.
int RZGraphics::fillLine(Image* image, const Vec2& seed, const Color4B& fill,
                         const std::vector<Color4B>& borders, bool leftward, int tolerance) {
    int y = static_cast<int>(seed.y);
    int x = static_cast<int>(seed.x);
    if (!image || y < 0 || y >= image->getHeight()) return 0;
    int width = image->getWidth();
    int filled = 0;
    if (leftward) {
        // Starting one pixel left of the seed keeps the two directions from counting the seed
        // twice.
        for (x = x - 1; x > 0 && x < width; --x) {
            if (matchColor(getImagePointColor(image, x, y), borders, tolerance)) break;
            setPointColor(image, x, y, fill);
            ++filled;
        }
    } else {
        for (; x >= 0 && x < width - 1; ++x) {
            if (matchColor(getImagePointColor(image, x, y), borders, tolerance)) break;
            setPointColor(image, x, y, fill);
            ++filled;
        }
    }
    return filled;
}

void RZGraphics::searchNewSeed(Image* image, std::vector<Vec2>& stack, int xLeft, int xRight, int y,
                               const Color4B& fill, const std::vector<Color4B>& borders, int tolerance) {
    // fillLine itself accepts the first and last row, so this check and the one on the start seed
    // in fillColor are what keep them unfilled.
    if (!image || y <= 0 || y >= image->getHeight() - 1) return;
    bool open = false;
    int lastOpen = xLeft;
    for (int x = xLeft; x <= xRight; ++x) {
        Color4B c = getImagePointColor(image, x, y);
        bool isOpen = !same(c, fill) && !matchColor(c, borders, tolerance);
        if (isOpen) {
            open = true;
            lastOpen = x;
        } else if (open) {
            // The seed is the closed pixel just after the run, because fillLine's leftward pass
            // begins one pixel to its left. With 3 to 5 open and a border at 6, seed 6 fills 5, 4
            // and 3.
            stack.emplace_back(static_cast<float>(x), static_cast<float>(y));
            open = false;
        }
    }
    // A run still open at xRight has no closing pixel in the span, so its last open pixel is the
    // seed and the rightward pass can carry on beyond xRight.
    if (open) stack.emplace_back(static_cast<float>(lastOpen), static_cast<float>(y));
}

void RZGraphics::fillColor(Image* image, const Vec2& seed, const Color4B& fill,
                           const std::vector<Color4B>& borders, int tolerance) {
    if (!image || !image->getData() || image->getWidth() <= 0 || image->getHeight() <= 0) return;
    int width = image->getWidth();
    int height = image->getHeight();
    Vec2 start(std::min(std::max(seed.x, 0.f), static_cast<float>(width - 1)),
               std::min(std::max(seed.y, 0.f), static_cast<float>(height - 1)));
    // The outermost rows stay unfilled: a seed moved onto one of them has nothing to fill.
    if (static_cast<int>(start.y) <= 0 || static_cast<int>(start.y) >= height - 1) return;
    std::vector<Vec2> stack{start};
    // Ends because searchNewSeed does not count pixels holding the fill as open, so filled areas
    // yield no new seeds.
    while (!stack.empty()) {
        Vec2 p = stack.back();
        stack.pop_back();
        int left = fillLine(image, p, fill, borders, true, tolerance);
        int right = fillLine(image, p, fill, borders, false, tolerance);
        int px = static_cast<int>(p.x);
        int xLeft = std::max(0, px - left);
        // right includes the seed pixel, hence the - 1: seed 5 with left 2 and right 3 spans
        // columns 3 to 7.
        int xRight = std::min(width - 1, px + right - 1);
        searchNewSeed(image, stack, xLeft, xRight, static_cast<int>(p.y - 1.f), fill, borders, tolerance);
        searchNewSeed(image, stack, xLeft, xRight, static_cast<int>(p.y + 1.f), fill, borders, tolerance);
    }
}

void RZGraphics::fillColor(Image* image, const Vec2& seed, const Color4B& fill, const Color4B& border,
                           int tolerance) {
    fillColor(image, seed, fill, std::vector<Color4B>{border}, tolerance);
}

void RZGraphics::blendAlpha(Image* image) {
    if (!image || !image->getData()) return;
    unsigned char* p = image->getData();
    size_t n = static_cast<size_t>(image->getWidth()) * static_cast<size_t>(image->getHeight());
    for (size_t i = 0; i < n; ++i, p += 4) {
        unsigned a = p[3];
        // The division truncates: 200 at alpha 128 becomes 100, which unblendAlpha turns back into
        // 199.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(p[c] * a / 255u);
    }
}

void RZGraphics::unblendAlpha(Image* image) {
    if (!image || !image->getData()) return;
    unsigned char* p = image->getData();
    size_t n = static_cast<size_t>(image->getWidth()) * static_cast<size_t>(image->getHeight());
    for (size_t i = 0; i < n; ++i, p += 4) {
        unsigned a = p[3];
        // Avoids dividing by zero; a fully transparent pixel keeps its colour bytes.
        if (a == 0) continue;
        for (int c = 0; c < 3; ++c) {
            // Computed in unsigned so the excess survives until the clamp: 200 at alpha 100 gives
            // 510, stored as 255.
            unsigned v = p[c] * 255u / a;
            p[c] = static_cast<unsigned char>(v > 255u ? 255u : v);
        }
    }
}

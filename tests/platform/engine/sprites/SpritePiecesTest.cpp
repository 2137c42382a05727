// Large translucent sprites draw as QuadPieces: their empty parts left out, their opaque interior in
// the renderer's depth pass. The pixels must be those of the whole quad; the shading must fall.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/QuadPieces.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "support/Golden.h"
#include "support/Headless.h"

using namespace engine;
using testsupport::describe;
using testsupport::near;
using testsupport::screenPixelAt;

namespace {

const Color4B kBackground(20, 30, 40, 255);

// A texture of `w` x `h` whose texel (x, y), rows from the top, is `texel(x, y)` (premultiplied).
Texture2D* makeTexture(int w, int h, const std::function<Color4B(int, int)>& texel) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color4B c = texel(x, y);
            uint8_t* p = &px[static_cast<size_t>(y * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    Image image;
    image.initWithRawData(px.data(), px.size(), w, h, 8, true);
    auto* texture = new Texture2D();
    texture->initWithImage(&image);
    texture->autorelease();
    return texture;
}

Color4B premultiplied(int r, int g, int b, int a) {
    return Color4B(static_cast<uint8_t>(r * a / 255), static_cast<uint8_t>(g * a / 255),
                   static_cast<uint8_t>(b * a / 255), static_cast<uint8_t>(a));
}

// A disc of radius 50 around (cx, cy): opaque inside 46 with a colour gradient, its edge fading out
// over 4 texels, nothing outside.
Color4B disc(int x, int y, float cx, float cy) {
    const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
    if (d >= 50.f) return Color4B(0, 0, 0, 0);
    const int a = d <= 46.f ? 255 : static_cast<int>((50.f - d) / 4.f * 255.f);
    return premultiplied(60 + x, 40 + 2 * y % 200, 200 - x, a);
}

class SpritePiecesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GL();
        testsupport::useDirectorFrames();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        renderer = Director::getInstance()->getRenderer();
    }
    void TearDown() override {
        if (testsupport::host()) Director::getInstance()->resetForTests();
    }
    // Draws the scene, or only `whole` (the quads as one command each, as a sprite drew before it
    // was cut in pieces), and returns the pixels of the window; `shaded` gets the renderer's
    // estimate of the pixels shaded.
    testsupport::Pixels draw(double* shaded, const std::vector<Sprite*>& whole = {}) {
        testsupport::clearScreen(kBackground);
        renderer->clearDrawStats();
        renderer->setCountShadedPixels(true, 1363, 768);
        std::vector<QuadCommand> commands(whole.size());
        if (whole.empty()) {
            scene->visit(renderer, Mat4(), 0);
        } else {
            for (size_t i = 0; i < whole.size(); ++i) {
                Sprite* s = whole[i];
                commands[i].init(0, s->getTexture()->getName(), nullptr, s->getBlendFunc(), &s->getQuad(), 1,
                                 s->getNodeToWorldTransform());
                renderer->addCommand(&commands[i]);
            }
        }
        renderer->render();
        renderer->setCountShadedPixels(false);
        *shaded = renderer->getShadedPixels();
        return testsupport::readScreen();
    }
    // Channels that differ by more than 1 (texture coordinates interpolated from a piece's corners
    // may round a channel the other way).
    static size_t differing(const testsupport::Pixels& a, const testsupport::Pixels& b) {
        if (a.rgba.size() != b.rgba.size()) return a.rgba.size() + b.rgba.size();
        size_t n = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i)
            if (std::abs(int(a.rgba[i]) - int(b.rgba[i])) > 1) ++n;
        return n;
    }
    Scene* scene = nullptr;
    Renderer* renderer = nullptr;
};

}  // namespace

TEST_F(SpritePiecesTest, PiecesDrawThePixelsOfTheWholeQuad) {
    Texture2D* own = makeTexture(128, 128, [](int x, int y) { return disc(x, y, 64, 64); });
    // A sheet: an opaque picture up to x 140, the disc's frame right beside it at (140, 50), so
    // linear filtering at the frame's left edge reads the neighbour's texels.
    Texture2D* sheet = makeTexture(300, 200, [](int x, int y) {
        if (x < 140) return Color4B(static_cast<uint8_t>(x), 200, static_cast<uint8_t>(y), 255);
        return disc(x, y, 204, 114);
    });
    struct Case {
        const char* what;
        std::function<Sprite*()> make;
        std::function<void(Sprite*)> set;
        bool inPieces;
    };
    const Case cases[] = {
        {"upright", [&] { return Sprite::createWithTexture(own); }, [](Sprite*) {}, true},
        {"flipped", [&] { return Sprite::createWithTexture(own); },
         [](Sprite* s) {
             s->setFlippedX(true);
             s->setFlippedY(true);
         },
         true},
        {"stretched unevenly, between pixels", [&] { return Sprite::createWithTexture(own); },
         [](Sprite* s) {
             s->setScaleX(2.37f);
             s->setScaleY(1.61f);
             s->setPosition(300.3f, 310.7f);
         },
         true},
        {"faded", [&] { return Sprite::createWithTexture(own); }, [](Sprite* s) { s->setOpacity(120); },
         true},
        {"a frame of a sheet", [&] { return Sprite::createWithTexture(sheet, Rect(140, 50, 128, 128)); },
         [](Sprite*) {}, true},
        {"a frame stored turned in its sheet",
         [&] { return Sprite::createWithTexture(sheet, Rect(150, 40, 128, 128), true); }, [](Sprite*) {},
         true},
        {"turned: drawn whole", [&] { return Sprite::createWithTexture(own); },
         [](Sprite* s) { s->setRotation(33); }, false},
    };
    for (const Case& c : cases) {
        Sprite* sprite = c.make();
        ASSERT_NE(sprite, nullptr) << c.what;
        sprite->setScale(3);
        sprite->setPosition(300, 300);
        c.set(sprite);
        scene->addChild(sprite);
        double cutShaded = 0, wholeShaded = 0;
        const testsupport::Pixels cut = draw(&cutShaded);
        const size_t vertices = renderer->getDrawnVertices();
        const testsupport::Pixels whole = draw(&wholeShaded, {sprite});
        EXPECT_EQ(differing(cut, whole), 0u) << c.what;
        if (c.inPieces) {
            EXPECT_GT(vertices, 4u) << c.what;
            EXPECT_LT(cutShaded, wholeShaded * 0.95) << c.what;
        } else {
            EXPECT_EQ(vertices, 4u) << c.what;
        }
        sprite->removeFromParent();
    }
}

// The rasteriser shades every pixel of a quad, transparent texels too: a picture whose upper half
// is empty shades about half its box once the empty half is left out, also when it is a frame of a
// sheet (classified by the frame's own texels, whatever its neighbour holds).
TEST_F(SpritePiecesTest, APictureWithAnEmptyHalfShadesAboutHalfItsBox) {
    auto halfEmpty = [](int x, int y) {
        return y < 64 ? Color4B(0, 0, 0, 0) : premultiplied(90, 140, x, 128);
    };
    Texture2D* own = makeTexture(128, 128, halfEmpty);
    // Frames packed a texel apart, as the pack builder's sheets are: an opaque one, then this one.
    Texture2D* sheet = makeTexture(257, 128, [&](int x, int y) {
        if (x < 128) return Color4B(200, 100, static_cast<uint8_t>(y), 255);
        return x == 128 ? Color4B(0, 0, 0, 0) : halfEmpty(x - 129, y);
    });
    struct Case {
        const char* what;
        Texture2D* texture;
        Rect rect;
    };
    const Case cases[] = {{"a picture of its own", own, Rect(0, 0, 128, 128)},
                          {"a frame of a sheet beside an opaque one", sheet, Rect(129, 0, 128, 128)}};
    for (const Case& c : cases) {
        Sprite* sprite = Sprite::createWithTexture(c.texture, c.rect);
        sprite->setScale(3);
        sprite->setPosition(400, 300);
        scene->addChild(sprite);
        double cutShaded = 0, wholeShaded = 0;
        const testsupport::Pixels cut = draw(&cutShaded);
        const testsupport::Pixels whole = draw(&wholeShaded, {sprite});
        EXPECT_DOUBLE_EQ(wholeShaded, 384.0 * 384.0) << c.what;
        // Half, and at most a cell of margin.
        EXPECT_GE(cutShaded, wholeShaded * 0.5) << c.what;
        EXPECT_LE(cutShaded, wholeShaded * (64.0 + Texture2D::kCoverageCell) / 128.0) << c.what;
        EXPECT_EQ(differing(cut, whole), 0u) << c.what;
        sprite->removeFromParent();
    }
}

// An opaque interior is drawn first, front to back: four translucent panes behind the picture are
// not shaded where it covers them, and the picture is the one drawing in order gives.
TEST_F(SpritePiecesTest, AnOpaqueInteriorHidesWhatIsBehindItFromShading) {
    // An opaque square [16, 112) in a translucent ring to 8 texels out, empty beyond.
    Texture2D* framed = makeTexture(128, 128, [](int x, int y) {
        const int edge = std::min(std::min(x, y), std::min(127 - x, 127 - y));
        if (edge < 8) return Color4B(0, 0, 0, 0);
        if (edge < 16) return premultiplied(250, 220, 40, 128);
        return Color4B(static_cast<uint8_t>(2 * x), 60, static_cast<uint8_t>(2 * y), 255);
    });
    // Small pictures stretched: drawn whole, whatever they hold.
    Texture2D* glass = makeTexture(8, 8, [](int, int) { return premultiplied(40, 90, 200, 100); });
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 4; ++i) {
        Sprite* pane = Sprite::createWithTexture(glass);
        pane->setScale(50);  // 400 x 400
        pane->setPosition(380.f + 8.f * static_cast<float>(i), 300);
        scene->addChild(pane);
        sprites.push_back(pane);
    }
    Sprite* picture = Sprite::createWithTexture(framed);
    picture->setScale(3);  // 384 x 384
    picture->setPosition(400, 300);
    scene->addChild(picture);
    sprites.push_back(picture);

    double cutShaded = 0, wholeShaded = 0;
    const testsupport::Pixels cut = draw(&cutShaded);
    const testsupport::Pixels whole = draw(&wholeShaded, sprites);
    EXPECT_EQ(differing(cut, whole), 0u);
    EXPECT_DOUBLE_EQ(wholeShaded, 4 * 400.0 * 400.0 + 384.0 * 384.0);
    // At least the interior less a block and its filtering texel on each side is opaque, and the
    // panes are not shaded under it.
    const double opaqueTexels = 96 - 2 * (QuadPieces::kBlock + 1);
    const double hidden = 4 * (opaqueTexels * 3) * (opaqueTexels * 3);
    EXPECT_LE(cutShaded, wholeShaded - hidden);
    const Color4B centre = screenPixelAt(400, 300);
    EXPECT_TRUE(near(centre, Color4B(128, 60, 128, 255), 3)) << describe(centre);
}

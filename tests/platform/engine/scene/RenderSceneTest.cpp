// The renderer's acceptance scene: one screen with every kind of drawn node the game uses, each in
// a cell of its own, compared cell by cell with golden pictures and probed where a golden alone
// would not say what is right (which way up, what is clipped).

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/label/Label.h"
#include "engine/layers/LayerColor.h"
#include "engine/layers/LayerGradient.h"
#include "engine/misc/DrawNode.h"
#include "engine/misc/MotionStreak.h"
#include "engine/misc/ProgressTimer.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/NineSliceSprite.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteBatchNode.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/textures/Image.h"
#include "engine/value/Value.h"
#include "support/Driver.h"

using namespace engine;
using testsupport::describe;
using testsupport::Driver;
using testsupport::near;

namespace {

const std::string kFixtures = std::string(MIREL_FIXTURES_DIR) + "/scene/";

std::string golden(const std::string& name) {
    return std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png";
}

// Draws its children only inside a screen rectangle, with GL's scissor test, as the framework's
// clipping layers do.
class ScissorClip : public Node {
public:
    static ScissorClip* create(const Rect& clip) {
        auto* node = new ScissorClip();
        node->init();
        node->_clip = clip;
        node->autorelease();
        return node;
    }
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        if (!isVisible()) return;
        GLView* view = Director::getInstance()->getOpenGLView();
        const Rect& viewport = view->getViewPortRect();
        const Rect box(_clip.origin.x * view->getScaleX() + viewport.origin.x,
                       _clip.origin.y * view->getScaleY() + viewport.origin.y,
                       _clip.size.width * view->getScaleX(), _clip.size.height * view->getScaleY());
        _begin.init(getGlobalZOrder(), [box] {
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(box.origin.x), static_cast<GLint>(box.origin.y),
                      static_cast<GLsizei>(box.size.width), static_cast<GLsizei>(box.size.height));
        });
        renderer->addCommand(&_begin);
        Node::visit(renderer, parentTransform, parentFlags);
        _end.init(getGlobalZOrder(), [] { glDisable(GL_SCISSOR_TEST); });
        renderer->addCommand(&_end);
    }

private:
    Rect _clip;
    CustomCommand _begin, _end;
};

// Children with z < 0 are the mask: they only mark the stencil buffer; the other children show
// where the mask drew.
class StencilClip : public Node {
public:
    static StencilClip* create() {
        auto* node = new StencilClip();
        node->init();
        node->autorelease();
        return node;
    }
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        if (!isVisible()) return;
        _begin.init(getGlobalZOrder(), [] {
            glEnable(GL_STENCIL_TEST);
            glStencilMask(0xFF);
            glClearStencil(0);
            glClear(GL_STENCIL_BUFFER_BIT);
            glStencilFunc(GL_ALWAYS, 1, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        });
        renderer->addCommand(&_begin);
        Node::visit(renderer, parentTransform, parentFlags);
        _end.init(getGlobalZOrder(), [] { glDisable(GL_STENCIL_TEST); });
        renderer->addCommand(&_end);
    }
    // Runs between the mask (z < 0) and the content.
    void draw(Renderer* renderer, const Mat4&, uint32_t) override {
        _contents.init(getGlobalZOrder(), [] {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glStencilFunc(GL_EQUAL, 1, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        });
        renderer->addCommand(&_contents);
    }

private:
    CustomCommand _begin, _contents, _end;
};

Sprite* frameSprite(const char* name, Node* parent, Vec2 position, float scale = 2.f) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(name);
    if (!sprite) return nullptr;
    sprite->setScale(scale);
    sprite->setPosition(position);
    parent->addChild(sprite);
    return sprite;
}

Sprite* block(Node* parent, const Rect& rect, const Color3B& color) {
    Sprite* sprite = Sprite::create();
    sprite->setTextureRect(Rect(0, 0, rect.size.width, rect.size.height));
    sprite->setColor(color);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(rect.origin);
    parent->addChild(sprite);
    return sprite;
}

Label* label(Node* parent, const std::string& text, Vec2 position, float size) {
    Label* l = Label::createWithSystemFont(text, "DejaVu Sans", size);
    if (!l) return nullptr;
    l->setAnchorPoint(Vec2(0, 0));
    l->setPosition(position);
    l->setTextColor(Color4B(255, 230, 120, 255));
    l->enableOutline(Color4B(30, 40, 120, 255), 3);
    l->enableShadow(Color4B(0, 0, 0, 200), Size(4, -4));
    parent->addChild(l);
    return l;
}

ValueMap particleSettings() {
    ValueMap m;
    auto real = [&m](const char* key, double v) { m[key] = Value(v); };
    real("maxParticles", 60);
    real("duration", -1);
    real("emitterType", 0);
    real("particleLifespan", 1.0);
    real("particleLifespanVariance", 0.2);
    real("angle", 90);
    real("angleVariance", 25);
    real("speed", 120);
    real("speedVariance", 20);
    real("gravityx", 0);
    real("gravityy", -90);
    real("sourcePositionVariancex", 10);
    real("sourcePositionVariancey", 0);
    real("startColorRed", 1);
    real("startColorGreen", 0.7);
    real("startColorBlue", 0.2);
    real("startColorAlpha", 1);
    real("finishColorRed", 0.9);
    real("finishColorGreen", 0.1);
    real("finishColorBlue", 0.1);
    real("finishColorAlpha", 0.3);
    real("startParticleSize", 20);
    real("startParticleSizeVariance", 4);
    real("finishParticleSize", 6);
    real("blendFuncSource", 770);
    real("blendFuncDestination", 1);
    m["textureFileName"] = Value("dot.png");
    return m;
}

struct Cell {
    const char* name;
    Rect rect;  // design space, y up
};

// Where each element sits on the 1363 x 768 screen.
const Cell kSprites{"sprites", Rect(10, 590, 420, 170)};
const Cell kColourLayers{"colour_layers", Rect(440, 590, 200, 170)};
const Cell kGradients{"gradients", Rect(650, 590, 300, 170)};
const Cell kLatin{"label_latin", Rect(10, 490, 700, 90)};
const Cell kChinese{"label_chinese", Rect(720, 490, 400, 90)};
const Cell kParticles{"particles", Rect(10, 250, 220, 230)};
const Cell kDrawNode{"draw_node", Rect(240, 300, 200, 180)};
const Cell kRenderTexture{"render_texture", Rect(450, 300, 200, 180)};
const Cell kScissor{"scissor", Rect(660, 300, 200, 180)};
const Cell kStencil{"stencil", Rect(870, 300, 200, 180)};
const Cell kNineSlice{"nine_slice", Rect(10, 30, 330, 200)};
const Cell kBatch{"sprite_batch", Rect(350, 30, 260, 200)};
const Cell kProgress{"progress_timer", Rect(620, 30, 240, 200)};
const Cell kStreak{"motion_streak", Rect(870, 30, 300, 200)};

// Where the streak's head is at frame k of the run before the pictures: a half turn of a circle.
Vec2 streakHead(int k) {
    const float a = 3.14159265f * static_cast<float>(k) / 40.f;
    return Vec2(kStreak.rect.getMidX() - std::cos(a) * 110.f,
                kStreak.rect.origin.y + 30.f + std::sin(a) * 140.f);
}

class RenderSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFixtures + "sheet.plist"));
        scene = Scene::create();
        build();
        driver.run(scene);
    }
    void TearDown() override {
        if (driver.ready()) SpriteFrameCache::getInstance()->removeSpriteFrames();
    }

    void build() {
        // Sheet frames: plain, half transparent, stored turned, trimmed; and a plain one turned,
        // mirrored and faded.
        Node* sprites = Node::create();
        scene->addChild(sprites);
        const float y = kSprites.rect.getMidY();
        frameSprite("plain.png", sprites, Vec2(60, y));
        frameSprite("half.png", sprites, Vec2(140, y));
        frameSprite("turned.png", sprites, Vec2(230, y));
        frameSprite("trimmed.png", sprites, Vec2(320, y));
        if (Sprite* s = frameSprite("plain.png", sprites, Vec2(395, y), 1.5f)) {
            s->setRotation(30);
            s->setFlippedX(true);
            s->setOpacity(160);
        }

        // A solid layer with a half-transparent white one over its right half.
        const Rect& cl = kColourLayers.rect;
        LayerColor* solid = LayerColor::create(Color4B(30, 120, 200, 255), 180, 150);
        solid->setPosition(cl.origin.x + 10, cl.origin.y + 10);
        scene->addChild(solid);
        LayerColor* veil = LayerColor::create(Color4B(255, 255, 255, 128), 90, 150);
        veil->setPosition(cl.origin.x + 100, cl.origin.y + 10);
        scene->addChild(veil);

        // The default vector (red at the top, blue at the bottom) and a diagonal one.
        const Rect& gr = kGradients.rect;
        LayerGradient* down = LayerGradient::create(Color4B(230, 40, 40, 255), Color4B(40, 40, 230, 255));
        down->setContentSize(Size(130, 150));
        down->setPosition(gr.origin.x + 10, gr.origin.y + 10);
        scene->addChild(down);
        LayerGradient* diagonal =
            LayerGradient::create(Color4B(250, 250, 60, 255), Color4B(40, 200, 80, 80), Vec2(1, 1));
        diagonal->setContentSize(Size(130, 150));
        diagonal->setPosition(gr.origin.x + 160, gr.origin.y + 10);
        scene->addChild(diagonal);

        // A light ground so the shadow shows.
        for (const Cell* cell : {&kLatin, &kChinese}) {
            LayerColor* ground =
                LayerColor::create(Color4B(90, 110, 140, 255), cell->rect.size.width, cell->rect.size.height);
            ground->setPosition(cell->rect.origin);
            scene->addChild(ground);
        }
        label(scene, "Vimsy fixes the clock!", Vec2(kLatin.rect.origin.x + 10, kLatin.rect.origin.y + 20),
              44);
        label(scene, "维姆西修好了钟", Vec2(kChinese.rect.origin.x + 10, kChinese.rect.origin.y + 20), 44);

        ParticleSystemQuad* particles = ParticleSystemQuad::create(particleSettings(), kFixtures);
        if (particles) {
            particles->setPosition(kParticles.rect.getMidX(), kParticles.rect.origin.y + 40);
            scene->addChild(particles);
        }

        // A thin and a thick segment, a disc, and a translucent one across them.
        DrawNode* draw = DrawNode::create();
        const Rect& dr = kDrawNode.rect;
        draw->setPosition(dr.origin);
        draw->drawSegment(Vec2(20, 150), Vec2(180, 150), 2.5f, Color4F(1, 1, 1, 1));
        draw->drawSegment(Vec2(30, 40), Vec2(170, 110), 12, Color4F(0.2f, 0.8f, 0.9f, 1));
        draw->drawSegment(Vec2(50, 130), Vec2(50, 130), 15, Color4F(0.9f, 0.3f, 0.6f, 1));
        draw->drawSegment(Vec2(100, 20), Vec2(100, 170), 20, Color4F(1, 0.9f, 0.2f, 0.5f));
        scene->addChild(draw);

        // A render texture drawn into before the first frame: the plain frame in its top-left
        // corner and a bar along its bottom, on a dark clear.
        renderTexture = RenderTexture::create(160, 120);
        ASSERT_NE(renderTexture, nullptr);
        Sprite* inTexture = Sprite::createWithSpriteFrameName("plain.png");
        inTexture->setAnchorPoint(Vec2(0, 1));
        inTexture->setPosition(8, 112);
        Sprite* bar = Sprite::create();
        bar->setTextureRect(Rect(0, 0, 140, 12));
        bar->setColor(Color3B(80, 220, 120));
        bar->setAnchorPoint(Vec2(0, 0));
        bar->setPosition(10, 6);
        renderTexture->beginWithClear(0.15f, 0.1f, 0.3f, 1);
        inTexture->visit();
        bar->visit();
        renderTexture->end();
        Director::getInstance()->getRenderer()->render();
        renderTexture->setPosition(kRenderTexture.rect.getMidX(), kRenderTexture.rect.getMidY());
        scene->addChild(renderTexture);

        // A gradient bigger than its clip window.
        const Rect& sc = kScissor.rect;
        scissorWindow = Rect(sc.origin.x + 40, sc.origin.y + 50, 120, 80);
        ScissorClip* clip = ScissorClip::create(scissorWindow);
        LayerGradient* behind =
            LayerGradient::create(Color4B(250, 120, 30, 255), Color4B(30, 200, 250, 255), Vec2(1, 0));
        behind->setContentSize(Size(sc.size.width, sc.size.height));
        behind->setPosition(sc.origin);
        clip->addChild(behind);
        scene->addChild(clip);

        // A diamond mask (a square turned 45 degrees) over a striped square.
        const Rect& st = kStencil.rect;
        StencilClip* stencil = StencilClip::create();
        Sprite* mask = Sprite::create();
        mask->setTextureRect(Rect(0, 0, 110, 110));
        mask->setRotation(45);
        mask->setPosition(st.getMidX(), st.getMidY());
        stencil->addChild(mask, -1);
        for (int i = 0; i < 6; ++i)
            block(stencil, Rect(st.origin.x + 10 + i * 30, st.origin.y + 10, 30, 160),
                  i % 2 ? Color3B(240, 240, 240) : Color3B(200, 60, 160));
        scene->addChild(stencil);

        // The panel frame sliced to a wide box (corners keep their 6 pixels), and stretched whole.
        const Rect& ns = kNineSlice.rect;
        NineSliceSprite* sliced = NineSliceSprite::createWithSprite(
            Sprite::createWithSpriteFrameName("panel.png"), Rect(6, 6, 12, 12));
        ASSERT_NE(sliced, nullptr);
        sliced->setAnchorPoint(Vec2(0, 0));
        sliced->setContentSize(Size(200, 120));
        sliced->setPosition(ns.origin.x + 10, ns.origin.y + 70);
        scene->addChild(sliced);
        slicedBox = Rect(ns.origin.x + 10, ns.origin.y + 70, 200, 120);
        NineSliceSprite* stretched =
            NineSliceSprite::createWithSprite(Sprite::createWithSpriteFrameName("panel.png"));
        stretched->setScale9Enabled(false);
        stretched->setAnchorPoint(Vec2(0, 0));
        stretched->setContentSize(Size(96, 48));
        stretched->setPosition(ns.origin.x + 224, ns.origin.y + 10);
        scene->addChild(stretched);

        // Sheet frames through one batch, one of them the child of another.
        const Rect& bt = kBatch.rect;
        SpriteBatchNode* batch = SpriteBatchNode::create(kFixtures + "sheet.png");
        ASSERT_NE(batch, nullptr);
        const char* names[] = {"plain.png", "half.png", "turned.png", "trimmed.png", "panel.png"};
        for (int i = 0; i < 10; ++i) {
            Sprite* s = Sprite::createWithSpriteFrameName(names[i % 5]);
            s->setPosition(bt.origin.x + 30 + (i % 5) * 50, bt.origin.y + 150 - (i / 5) * 70);
            s->setRotation(static_cast<float>(i * 12));
            batch->addChild(s);
            if (i == 9) {
                Sprite* child = Sprite::createWithSpriteFrameName("plain.png");
                child->setScale(0.5f);
                child->setPosition(16, -20);
                s->addChild(child);
            }
        }
        scene->addChild(batch);

        // Bars: 40 % from the left; 75 % from the bottom; 50 % from the centre both ways.
        const Rect& pr = kProgress.rect;
        struct Bar {
            Vec2 midpoint, rate;
            float percentage;
            Vec2 at;
        };
        const Bar bars[] = {{Vec2(0, 1), Vec2(1, 0), 40, Vec2(pr.origin.x + 45, pr.origin.y + 140)},
                            {Vec2(0, 0), Vec2(0, 1), 75, Vec2(pr.origin.x + 125, pr.origin.y + 140)},
                            {Vec2(0.5f, 0.5f), Vec2(1, 1), 50, Vec2(pr.origin.x + 195, pr.origin.y + 140)}};
        for (const Bar& b : bars) {
            ProgressTimer* timer = ProgressTimer::create(Sprite::createWithSpriteFrameName("plain.png"));
            ASSERT_NE(timer, nullptr);
            timer->setType(ProgressTimer::Type::BAR);
            timer->setMidpoint(b.midpoint);
            timer->setBarChangeRate(b.rate);
            timer->setPercentage(b.percentage);
            timer->setScale(2);
            timer->setPosition(b.at);
            scene->addChild(timer);
        }
        leftBar = Rect(bars[0].at.x - 32, bars[0].at.y - 32, 64, 64);

        streak = MotionStreak::create(0.5f, 3, 18, Color3B(120, 230, 255), kFixtures + "dot.png");
        ASSERT_NE(streak, nullptr);
        streak->setPosition(streakHead(0));
        scene->addChild(streak);
    }

    // The frames before the pictures: the particles run and the streak's head makes its arc.
    void runUp(int frames) {
        for (int k = 1; k <= frames; ++k) {
            if (streak) streak->setPosition(streakHead(k));
            driver.step();
        }
    }

    Driver driver;
    Scene* scene = nullptr;
    RenderTexture* renderTexture = nullptr;
    Rect scissorWindow;
    Rect slicedBox;
    Rect leftBar;
    MotionStreak* streak = nullptr;
};

// Frames the particles run before the pictures are taken.
constexpr int kParticleFrames = 40;

TEST_F(RenderSceneTest, EveryCellMatchesItsGolden) {
    runUp(kParticleFrames);
    for (const Cell* cell :
         {&kSprites, &kColourLayers, &kGradients, &kLatin, &kChinese, &kParticles, &kDrawNode,
          &kRenderTexture, &kScissor, &kStencil, &kNineSlice, &kBatch, &kProgress, &kStreak})
        EXPECT_TRUE(driver.matchesGolden(cell->rect, golden(cell->name))) << cell->name;
    if (::testing::Test::HasFailure())
        driver.saveScreenshot(std::string(MIREL_TEST_DIR) + "/goldens/scene.actual.png");
}

TEST_F(RenderSceneTest, PicturesShowTheRightWayUp) {
    const Color4B yellow(250, 220, 40, 255), white(255, 255, 255, 255), orange(240, 150, 40, 255),
        black(0, 0, 0, 255);
    const float y = kSprites.rect.getMidY();
    struct Probe {
        const char* what;
        Vec2 at;
        Color4B expected;
    };
    const Probe probes[] = {
        // plain at (60, y), 64 x 64 on screen: its mark is the top-left 20 x 20.
        {"plain: mark top left", Vec2(60 - 25, y + 25), yellow},
        {"plain: no mark bottom left", Vec2(60 - 25, y - 25), Color4B(220, 60, 60, 255)},
        // turned at (230, y), 64 x 32: its white mark is the top-left 16 x 16.
        {"turned: mark top left", Vec2(230 - 28, y + 12), white},
        {"turned: no mark top right", Vec2(230 + 28, y + 12), Color4B(60, 90, 220, 255)},
        {"turned: nothing above it", Vec2(230 - 28, y + 20), black},
        // trimmed at (320, y): a 32 x 32 square in the top-right quarter of its 64 x 64 frame.
        {"trimmed: top right", Vec2(320 + 16, y + 16), orange},
        {"trimmed: its dark corner", Vec2(320 + 3, y + 29), Color4B(40, 40, 40, 255)},
        {"trimmed: bottom left empty", Vec2(320 - 16, y - 16), black},
        // render texture centred in its cell: the mark at the top-left, the bar at the bottom.
        {"render texture: mark top left",
         Vec2(kRenderTexture.rect.getMidX() - 80 + 12, kRenderTexture.rect.getMidY() + 60 - 12), yellow},
        {"render texture: bar at the bottom",
         Vec2(kRenderTexture.rect.getMidX(), kRenderTexture.rect.getMidY() - 60 + 12),
         Color4B(80, 220, 120, 255)},
        // gradient with the default vector: the start colour at the top.
        {"gradient: red at the top", Vec2(kGradients.rect.origin.x + 75, kGradients.rect.origin.y + 159),
         Color4B(229, 40, 41, 255)},
        {"gradient: blue at the bottom", Vec2(kGradients.rect.origin.x + 75, kGradients.rect.origin.y + 11),
         Color4B(41, 40, 229, 255)},
    };
    for (const Probe& p : probes) {
        const Color4B got = driver.pixelAt(p.at);
        EXPECT_TRUE(near(got, p.expected, 3))
            << p.what << ": " << describe(got) << " vs " << describe(p.expected);
    }

    // Sliced, the magenta corner stays 6 x 6 in the top-left and the border 6 wide, however big the
    // box; the 40 % bar shows the left of its picture only.
    const Color4B magenta(220, 40, 200, 255), border(40, 60, 110, 255), centre(200, 210, 230, 255);
    const Rect& b = slicedBox;
    const Probe shapes[] = {
        {"nine-slice: corner", Vec2(b.getMinX() + 3, b.getMaxY() - 3), magenta},
        // Edges and centre are sampled smoothly where they are stretched, so these look a little
        // away from where the slices meet.
        {"nine-slice: top edge", Vec2(b.getMinX() + 30, b.getMaxY() - 3), border},
        {"nine-slice: left edge", Vec2(b.getMinX() + 3, b.getMaxY() - 25), border},
        {"nine-slice: bottom-left is border", Vec2(b.getMinX() + 3, b.getMinY() + 3), border},
        {"nine-slice: centre", Vec2(b.getMidX(), b.getMidY()), centre},
        {"nine-slice: right edge", Vec2(b.getMaxX() - 3, b.getMidY()), border},
        {"bar: left part", Vec2(leftBar.getMinX() + 20, leftBar.getMinY() + 10), Color4B(220, 60, 60, 255)},
        {"bar: mark", Vec2(leftBar.getMinX() + 5, leftBar.getMaxY() - 5), yellow},
        {"bar: right part empty", Vec2(leftBar.getMinX() + 30, leftBar.getMinY() + 10), black},
    };
    for (const Probe& p : shapes) {
        const Color4B got = driver.pixelAt(p.at);
        EXPECT_TRUE(near(got, p.expected, 3))
            << p.what << ": " << describe(got) << " vs " << describe(p.expected);
    }

    // Read back, the render texture's picture has the mark in its first rows (top row first).
    Image* image = renderTexture->newImage(true);
    ASSERT_NE(image, nullptr);
    auto texel = [image](int x, int row) {
        const uint8_t* p = image->getData() + (static_cast<size_t>(row) * image->getWidth() + x) * 4;
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    EXPECT_TRUE(near(texel(12, 12), yellow, 3)) << describe(texel(12, 12));
    EXPECT_TRUE(near(texel(80, 120 - 12), Color4B(80, 220, 120, 255), 3)) << describe(texel(80, 108));
    EXPECT_TRUE(near(texel(4, 120 - 12), Color4B(38, 26, 77, 255), 3)) << describe(texel(4, 108));
    image->release();
}

TEST_F(RenderSceneTest, ClippingKeepsDrawingInsideTheScissorBoxAndTheStencilMask) {
    const Color4B black(0, 0, 0, 255);
    const Rect& w = scissorWindow;
    struct Probe {
        const char* what;
        Vec2 at;
        bool drawn;
    };
    const Rect& st = kStencil.rect;
    const float cx = st.getMidX(), cy = st.getMidY();
    // The diamond's half diagonal is 110 / sqrt(2) = 77.8.
    const Probe probes[] = {
        {"scissor: inside", Vec2(w.getMidX(), w.getMidY()), true},
        {"scissor: inside the corner", Vec2(w.getMinX() + 1, w.getMinY() + 1), true},
        {"scissor: left of it", Vec2(w.getMinX() - 2, w.getMidY()), false},
        {"scissor: above it", Vec2(w.getMidX(), w.getMaxY() + 1), false},
        {"scissor: below it", Vec2(w.getMidX(), w.getMinY() - 2), false},
        {"stencil: centre", Vec2(cx, cy), true},
        {"stencil: near the left tip", Vec2(cx - 70, cy), true},
        {"stencil: near the top tip", Vec2(cx, cy + 70), true},
        {"stencil: square corner outside the diamond", Vec2(cx - 70, cy + 70), false},
        {"stencil: lower right, outside", Vec2(cx + 60, cy - 60), false},
    };
    for (const Probe& p : probes) {
        const Color4B got = driver.pixelAt(p.at);
        EXPECT_EQ(got != black, p.drawn) << p.what << ": " << describe(got);
    }
    // Nothing leaks into the next draws: the layers drawn after the clips are whole.
    GLboolean scissor = GL_TRUE, stencil = GL_TRUE;
    glGetBooleanv(GL_SCISSOR_TEST, &scissor);
    glGetBooleanv(GL_STENCIL_TEST, &stencil);
    EXPECT_FALSE(scissor);
    EXPECT_FALSE(stencil);
}

}  // namespace

/*
 * Builds an animated street scene from colour layers, labels and one sprite. The scene is created
 * and filled in one go, back to front: sky, ground, houses, titles, then a walking hero whose
 * texture is painted pixel by pixel and kept in the texture cache for later calls. After that,
 * repeating actions do the moving, and a touch listener tied to the hero adds a hop on demand.
 */
#include "app/DemoScene.h"

#include <cmath>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/SingleTouchListener.h"
#include "engine/events/Touch.h"
#include "engine/label/Label.h"
#include "engine/layers/LayerColor.h"
#include "engine/layers/LayerGradient.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"

namespace app {

using namespace engine;

namespace {

// The hero stand-in: a round face drawn into an image, so the scene needs no file at all.
Texture2D* heroTexture() {
    const char* key = "demo/hero";
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (Texture2D* cached = cache->getTextureForKey(key)) return cached;
    const int size = 128;
    // Zero filled, so the pixels outside the circle, which the loop skips, keep alpha 0.
    std::vector<unsigned char> rgba(static_cast<size_t>(size * size * 4), 0);
    auto put = [&](int x, int y, Color4B c) {
        unsigned char* p = &rgba[static_cast<size_t>((y * size + x) * 4)];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    };
    // 62 for the 128 pixel square, which leaves a clear margin of two pixels around the face.
    const float r = size / 2.f - 2.f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Measured from pixel centres, so the face comes out symmetric: columns 0 and 127 give
            // dx -63.5 and 63.5.
            const float dx = x + 0.5f - size / 2.f, dy = y + 0.5f - size / 2.f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > r) continue;
            Color4B c(250, 206, 120, 255);
            // The tests run in paint order, a later one replacing the colour of an earlier one.
            // The rim is the band where d is above 57.
            if (d > r - 5.f) c = Color4B(120, 70, 40, 255);
            // Taking the absolute value of dx folds both halves together, so one test draws two
            // eyes of radius 8, centred 20 pixels to either side.
            const float ex = std::fabs(dx) - 20.f, ey = dy + 14.f;
            if (ex * ex + ey * ey < 64.f) c = Color4B(40, 30, 30, 255);  // eyes
            // The mouth covers rows 78 to 87 and narrows by one pixel a side per row: half-width
            // 27.5 at dy 14.5, 18.5 at dy 23.5.
            if (dy > 14.f && dy < 24.f && std::fabs(dx) < 28.f - (dy - 14.f)) c = Color4B(200, 60, 60, 255);
            put(x, y, c);
        }
    }
    Image* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithRawData(rgba.data(), rgba.size(), size, size)) texture = cache->addImage(image, key);
    // Gives back the reference held since new, whether or not a texture was made; on failure the
    // caller gets null.
    image->release();
    return texture;
}

LayerColor* block(const Color4B& color, float x, float y, float w, float h) {
    LayerColor* layer = LayerColor::create(color, w, h);
    layer->setPosition(Vec2(x, y));
    return layer;
}

}  // namespace

DemoScene* DemoScene::create() {
    auto* scene = new DemoScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    // Not yet in the autorelease pool at this point, so a scene that failed to initialise is
    // deleted directly.
    delete scene;
    return nullptr;
}

bool DemoScene::init() {
    if (!Scene::init()) return false;
    const Size size = Director::getInstance()->getWinSize();

    addChild(LayerGradient::create(Color4B(120, 190, 250, 255), Color4B(230, 244, 255, 255), Vec2(0, 1)),
             -10);
    addChild(block(Color4B(110, 180, 90, 255), 0, 0, size.width, 170), -5);

    // A small street: three houses, the middle one gently breathing as if it wanted repairing.
    const Color4B walls[3] = {Color4B(236, 170, 120, 255), Color4B(200, 120, 160, 255),
                              Color4B(150, 170, 230, 255)};
    for (int i = 0; i < 3; ++i) {
        // Left edges at 180, 560 and 940; each house is 240 wide and stands on the ground's top
        // edge at y 170.
        const float x = 180.f + i * 380.f;
        LayerColor* house = block(walls[i], x, 170.f, 240.f, 200.f);
        house->addChild(block(Color4B(110, 80, 60, 255), 95.f, 0.f, 50.f, 90.f));
        house->addChild(block(Color4B(250, 250, 210, 255), 25.f, 110.f, 50.f, 50.f));
        house->addChild(block(Color4B(250, 250, 210, 255), 165.f, 110.f, 50.f, 50.f));
        if (i == 1) {
            // Scaling has to start from the middle of the base, or the house would lift off the
            // ground. The position moves by half the width to make up for the new anchor: 680 -
            // 0.5 * 240 is still 560.
            house->setIgnoreAnchorPointForPosition(false);
            house->setAnchorPoint(Vec2(0.5f, 0.f));
            house->setPosition(Vec2(x + 120.f, 170.f));
            // One second to 249.6 x 194, one second back to 240 x 200; the door and windows are
            // children and scale along.
            house->runAction(RepeatForever::create(
                Sequence::create(EaseSineInOut::create(ScaleTo::create(1.f, 1.04f, 0.97f)),
                                 EaseSineInOut::create(ScaleTo::create(1.f, 1.f, 1.f)), nullptr)));
        }
        addChild(house);
    }

    Label* title = Label::createWithSystemFont("Vimsy's Repair Town", "", 56);
    // A label that cannot be made is left out, and the scene still opens.
    if (title) {
        title->setTextColor(Color4B(255, 255, 255, 255));
        title->enableOutline(Color4B(40, 60, 120, 255), 3);
        title->setPosition(Vec2(size.width / 2, size.height - 90));
        addChild(title, 5);
    }
    Label* subtitle = Label::createWithSystemFont("修理小镇", "", 40);
    if (subtitle) {
        subtitle->setTextColor(Color4B(255, 230, 120, 255));
        subtitle->enableShadow(Color4B(0, 0, 0, 160), Size(3, -3));
        subtitle->setPosition(Vec2(size.width / 2, size.height - 160));
        addChild(subtitle, 5);
    }

    Texture2D* texture = heroTexture();
    Sprite* hero = texture ? Sprite::createWithTexture(texture) : nullptr;
    if (hero) {
        hero->setPosition(Vec2(140, 230));
        // The two moves cancel out, so the walk never drifts: at a width of 1363 the hero goes
        // from x 140 to 1223 and back in six seconds.
        hero->runAction(RepeatForever::create(Sequence::create(
            EaseSineInOut::create(MoveBy::create(3.f, Vec2(size.width - 280, 0))),
            EaseSineInOut::create(MoveBy::create(3.f, Vec2(-(size.width - 280), 0))), nullptr)));
        addChild(hero, 10);

        // A tap on the hero makes it hop: the window's mouse reaches the scene as a finger.
        SingleTouchListener* listener = SingleTouchListener::create();
        listener->setSwallowTouches(true);
        // The lambda keeps a plain pointer to the hero, so the listener must not outlive the
        // sprite it is registered with.
        listener->onTouchBegan = [hero](Touch* touch, Event*) {
            // Tested in the hero's own space, so the hit area follows it as it walks. Returning
            // false leaves the touch to other listeners.
            const Vec2 local = hero->convertTouchToNodeSpace(touch);
            const Size s = hero->getContentSize();
            if (!Rect(0, 0, s.width, s.height).containsPoint(local)) return false;
            // Tag 7 marks a running hop: a second tap within its half second is still claimed but
            // does not stack another jump.
            if (!hero->getActionByTag(7)) {
                Action* hop = JumpBy::create(0.5f, Vec2::ZERO, 80.f, 1);
                hop->setTag(7);
                hero->runAction(hop);
            }
            return true;
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, hero);
    }
    return true;
}

}  // namespace app

/*
 * Recolours a sprite by drawing it once into a render texture and wrapping that texture in a new
 * sprite. The public variants all end in createSprbyHS; those with a key look in the cache first
 * and store what they make. The cache holds one reference to each copy until the generator is
 * destroyed.
 */
#include "core/effects/HSLSprGenerator.h"

#include "core/effects/ColorAdjustableSpr.h"
#include "engine/director/Director.h"
#include "engine/math/Color.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/textures/Texture2D.h"
#include "framework/sprites/RZSprite.h"

HSLSprGenerator* HSLSprGenerator::s_instance = nullptr;

// The last generator made wins; the destructor therefore clears the pointer only if it still names
// the dying one.
HSLSprGenerator::HSLSprGenerator() {
    s_instance = this;
}

HSLSprGenerator::~HSLSprGenerator() {
    for (auto& entry : _cache) entry.second->release();
    _cache.clear();
    if (s_instance == this) s_instance = nullptr;
}

HSLSprGenerator* HSLSprGenerator::getInstance() {
    if (!s_instance) new HSLSprGenerator();  // registers itself; lives for the process
    return s_instance;
}

RZSprite* HSLSprGenerator::generateSprbyHS(const char* file, float hue, float sat, float l) {
    return createSprbyHS(file ? RZSprite::create(file, true) : nullptr, hue, sat, l);
}

RZSprite* HSLSprGenerator::generateSprbyHS(RZSprite* sprite, float hue, float sat, float l) {
    return createSprbyHS(sprite, hue, sat, l);
}

// The target has the size of the unscaled content, cut to whole pixels: 100.7 by 40.2 gives 100 by
// 40, and a side below 1 gives null. The source sprite itself isn't changed.
RZSprite* HSLSprGenerator::createSprbyHS(RZSprite* sprite, float hue, float sat, float l) {
    if (!sprite || !sprite->getTexture()) return nullptr;
    const engine::Size size = sprite->getContentSize();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    if (w <= 0 || h <= 0) return nullptr;
    engine::RenderTexture* target = engine::RenderTexture::create(w, h);
    ColorAdjustableSpr* colour = ColorAdjustableSpr::createWithTexture(sprite->getTexture());
    if (!target || !colour) return nullptr;
    // The sprite's own frame: a picture packed into a sheet is one rectangle of its texture.
    colour->setSpriteFrame(sprite->getSpriteFrame());
    colour->setBlendFunc(engine::BlendFunc::DISABLE);  // the program's output is written as it is
    // With the anchor ignored, position zero puts the lower left corner at the target's origin, so
    // the picture fills it exactly.
    colour->setIgnoreAnchorPointForPosition(true);
    colour->setPosition(engine::Vec2::ZERO);
    // A render texture keeps its picture bottom row first; drawn upside down here, a plain sprite
    // on that texture shows it the right way up.
    colour->setFlippedY(true);
    colour->setHue(hue);
    colour->setSat(sat);
    colour->setL(l);
    target->beginWithClear(0.f, 0.f, 0.f, 0.f);
    colour->visit();
    target->end();
    target->getSprite()->getTexture()->setAntiAliasTexParameters();
    // Runs the queued draw commands now, so the texture holds its picture before this method
    // returns.
    engine::Director::getInstance()->getRenderer()->render();

    RZSprite* copy = RZSprite::createWithTexture(target->getSprite()->getTexture(), nullptr);
    if (!copy) return nullptr;
    copy->setScaleX(sprite->getScaleX());
    copy->setScaleY(sprite->getScaleY());
    // The texture's colours are taken as already multiplied by alpha. A fade must then scale red,
    // green and blue along with alpha, or the picture would glow as it fades; the next line sees
    // to that.
    copy->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    copy->setOpacityModifyRGB(true);
    return copy;
}

// A hit returns the very same node each time, not a fresh copy, so take it off its old parent
// before adding it to another. A failed copy isn't stored, so the next call tries again. A null
// key bypasses the cache.
RZSprite* HSLSprGenerator::generateSprbyHSInMap(RZSprite* sprite, const char* key, float hue, float sat,
                                                float l) {
    if (!key) return createSprbyHS(sprite, hue, sat, l);
    if (RZSprite* cached = getGeneratedSprByKey(key)) return cached;
    RZSprite* copy = createSprbyHS(sprite, hue, sat, l);
    if (copy) {
        copy->retain();
        _cache[key] = copy;
    }
    return copy;
}

RZSprite* HSLSprGenerator::generateSprbyHSInMap(const char* file, const char* key, float hue, float sat,
                                                float l) {
    // Looking here first saves loading the picture when the copy already exists.
    if (key) {
        if (RZSprite* cached = getGeneratedSprByKey(key)) return cached;
    }
    return generateSprbyHSInMap(file ? RZSprite::create(file, true) : nullptr, key, hue, sat, l);
}

RZSprite* HSLSprGenerator::getGeneratedSprByKey(const char* key) const {
    if (!key) return nullptr;
    auto it = _cache.find(key);
    return it == _cache.end() ? nullptr : it->second;
}

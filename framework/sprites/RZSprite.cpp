/*
 * Keeps one picture on a sprite and replaces it in place, from a file, a ready texture, a named
 * sprite frame or the placeholder. _spriteFileName says what to load, _fromSpriteFrame how to look
 * it up, and _spriteLoaded whether a load is still due. The suffix calls and setEnabled work out
 * another name and end in the three-argument loadSpriteTexture, which clears the flag and calls
 * the one-argument version. That one numbers the request, so that late answers can be told apart,
 * and hands a file's texture to asyncLoadCallback.
 */
#include "framework/sprites/RZSprite.h"

#include "engine/director/Director.h"
#include "engine/math/Mat4.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "framework/utils/RZUtils.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Texture2D;
using engine::Vec2;

namespace {

// Holds the straight-alpha switch for a scope when asked to.
class StraightAlpha {
public:
    // The switch is static in Image, not tied to one sprite, so the scope should cover a single
    // load and nothing more.
    explicit StraightAlpha(bool on) : _on(on) {
        if (_on) engine::Image::setPremultiplyAlphaOff();
    }
    ~StraightAlpha() {
        if (_on) engine::Image::setPremultiplyAlphaOn();
    }
    StraightAlpha(const StraightAlpha&) = delete;
    StraightAlpha& operator=(const StraightAlpha&) = delete;

private:
    bool _on;
};

// What a picture change must not disturb.
struct Look {
    // Copies the values on construction, so it has to be built before the sprite is initialised
    // again.
    explicit Look(const engine::Sprite* s)
        : anchor(s->getAnchorPoint()),
          color(s->getColor()),
          opacity(s->getOpacity()),
          flippedX(s->isFlippedX()),
          flippedY(s->isFlippedY()) {}
    void restore(engine::Sprite* s) const {
        s->setAnchorPoint(anchor);
        s->setColor(color);
        s->setOpacity(opacity);
        s->setFlippedX(flippedX);
        s->setFlippedY(flippedY);
    }
    Vec2 anchor;
    engine::Color3B color;
    uint8_t opacity;
    bool flippedX, flippedY;
};

// Runs init on a fresh object. Success leaves the creation reference to the autorelease pool;
// failure deletes the object directly, as nothing else has been given it yet.
template <typename T, typename Init>
T* made(T* object, Init init) {
    if (init(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace

RZSprite::RZSprite() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

// Pairs with the retain in getProtectedNode.
RZSprite::~RZSprite() {
    if (_protectedNode) _protectedNode->release();
}

// ---------------------------------------------------------------------------------------------------
// Making

RZSprite* RZSprite::create() {
    return made(new RZSprite(), [](RZSprite* s) { return s->init(); });
}

RZSprite* RZSprite::create(const std::string& file, bool premultiplied) {
    return made(new RZSprite(), [&](RZSprite* s) { return s->initWithFile(file, premultiplied); });
}

RZSprite* RZSprite::spriteWithFile(const std::string& file) {
    return create(file, true);
}

RZSprite* RZSprite::spriteWithoutLoad(const char* file) {
    auto* sprite = new RZSprite();
    sprite->loadLazySpriteTexture();
    // Without the placeholder the sprite still has to be a valid, empty one.
    if (!sprite->getTexture()) sprite->init();
    // A null file leaves the name empty, and the suffix calls then do nothing unless the suffix
    // starts with "|".
    if (file) sprite->_spriteFileName = file;
    sprite->autorelease();
    return sprite;
}

RZSprite* RZSprite::createWithTexture(Texture2D* texture, const char* name) {
    return made(new RZSprite(), [&](RZSprite* s) {
        if (!s->initWithTexture(texture)) return false;
        if (name) s->_spriteFileName = name;
        return true;
    });
}

RZSprite* RZSprite::createWithSpriteFrame(engine::SpriteFrame* frame) {
    if (!frame) return nullptr;
    return made(new RZSprite(), [&](RZSprite* s) { return s->initWithSpriteFrame(frame); });
}

RZSprite* RZSprite::createWithSpriteFrameName(const std::string& name) {
    // Looked up before a sprite is made, so an unknown name never reaches initWithSpriteFrame as a
    // null frame.
    if (!engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) return nullptr;
    return made(new RZSprite(), [&](RZSprite* s) { return s->initWithSpriteFrameName(name); });
}

RZSprite* RZSprite::createWithSpriteFrame() {
    return made(new RZSprite(), [](RZSprite* s) {
        if (!s->init()) return false;
        // _spriteLoaded is still true here, so the frame name should come through the
        // three-argument loadSpriteTexture: it clears that flag, and its file argument is then
        // looked up as a frame name.
        s->_fromSpriteFrame = true;
        return true;
    });
}

// ---------------------------------------------------------------------------------------------------
// Initialisation

bool RZSprite::initWithFile(const std::string& file, bool premultiplied) {
    _spriteLoaded = true;
    _spriteFileName = file;
    // Has to live until the return expression has been evaluated, because the picture is loaded
    // there.
    StraightAlpha straight(!premultiplied);
    return engine::Sprite::initWithFile(file);
}

bool RZSprite::initWithFile(const std::string& file, const Rect& rect, bool premultiplied) {
    _spriteLoaded = true;
    _spriteFileName = file;
    StraightAlpha straight(!premultiplied);
    return engine::Sprite::initWithFile(file, rect);
}

bool RZSprite::initWithSpriteFrame(engine::SpriteFrame* frame) {
    _spriteLoaded = true;
    // From now on loadSpriteTexture looks _spriteFileName up in the frame cache instead of the
    // texture cache.
    _fromSpriteFrame = true;
    return engine::Sprite::initWithSpriteFrame(frame);
}

bool RZSprite::initWithSpriteFrameName(const std::string& name) {
    _spriteFileName = name;
    return initWithSpriteFrame(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

Node* RZSprite::getProtectedNode() {
    if (!_protectedNode) {
        _protectedNode = Node::create();
        // A hold of the sprite's own, besides its place in the tree, so the pointer stays valid
        // until the destructor.
        _protectedNode->retain();
        _protectedNode->setCascadeOpacityEnabled(true);
        _protectedNode->setCascadeColorEnabled(true);
        addProtectedChild(_protectedNode, 0);
    }
    return _protectedNode;
}

// ---------------------------------------------------------------------------------------------------
// Stage

void RZSprite::onEnter() {
    doOnEnter();
    engine::Sprite::onEnter();
}

void RZSprite::onExit() {
    doOnExit();
    engine::Sprite::onExit();
}

void RZSprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    engine::Sprite::updateDisplayedOpacity(parentOpacity);
    // With cascading off the base call does not pass the opacity down, so the protected node is
    // handed the displayed value here and keeps fading with the sprite.
    if (_protectedNode && !_cascadeOpacityEnabled) _protectedNode->updateDisplayedOpacity(_displayedOpacity);
}

void RZSprite::updateDisplayedColor(const engine::Color3B& parentColor) {
    engine::Sprite::updateDisplayedColor(parentColor);
    if (_protectedNode && !_cascadeColorEnabled) _protectedNode->updateDisplayedColor(_displayedColor);
}

void RZSprite::disableCascadeOpacity() {
    engine::Sprite::disableCascadeOpacity();
    // Takes the sprite's opacity off the protected node by giving it a full parent value; the next
    // updateDisplayedOpacity supplies the current one again.
    if (_protectedNode) _protectedNode->updateDisplayedOpacity(255);
}

void RZSprite::disableCascadeColor() {
    engine::Sprite::disableCascadeColor();
    if (_protectedNode) _protectedNode->updateDisplayedColor(engine::Color3B::WHITE);
}

// ---------------------------------------------------------------------------------------------------
// Loading

void RZSprite::loadLazySpriteTexture() {
    // Calls the engine's version directly: this class's initWithFile would record the placeholder
    // as _spriteFileName and lose the name of the real picture.
    engine::Sprite::initWithFile(kPlaceholderFile);
    _spriteLoaded = false;
}

void RZSprite::loadSpriteTexture(bool asynchronous) {
    if (_spriteLoaded) return;
    // Taken before the branches, so an immediate load also makes older background loads stale. On
    // a new sprite a background load gets 1; an unload then moves the counter to 2, and when the
    // answer for 1 arrives it no longer matches and its texture is dropped.
    const uint32_t request = nextLoadRequest();
    if (_fromSpriteFrame) {
        const Look look(this);
        initWithSpriteFrameName(_spriteFileName);
        look.restore(this);
    } else if (asynchronous) {
        // Both callbacks below capture a bare this. Whichever one runs gives this hold back, so an
        // override of either must still release exactly once.
        retain();
        engine::Director::getInstance()->getTextureCache()->addImageAsync(
            _spriteFileName,
            [this, request](Texture2D* texture) {
                // A later load or an unload has taken over: only the hold is let go.
                asyncLoadCallback(isCurrentLoadRequest(request) ? texture : nullptr, true);
            },
            [this] { asyncLoadFailCallback(); });
    } else {
        // No hold was taken on this path, hence false. A null texture from the cache leaves the
        // present picture alone.
        asyncLoadCallback(engine::Director::getInstance()->getTextureCache()->addImage(_spriteFileName),
                          false);
    }
    // Set as soon as a background load is started, not when it ends, so a second call meanwhile
    // returns early. It also stays set after a failure; trying again takes an unload or a load by
    // file name.
    _spriteLoaded = true;
}

void RZSprite::asyncLoadCallback(Texture2D* texture, bool releaseSelf) {
    if (texture) {
        const Look look(this);
        initWithTexture(texture);
        look.restore(this);
    }
    // Last: it may be the final reference.
    if (releaseSelf) release();
}

// The release may destroy the sprite, so nothing may touch it afterwards.
void RZSprite::asyncLoadFailCallback() {
    release();
}

void RZSprite::loadSpriteTexture(const std::string& file, bool asynchronous, bool premultiplied) {
    _spriteFileName = file;
    // Gets the call below past its early return, even when the file is the same as before.
    _spriteLoaded = false;
    // Used for immediate loads only: the scope ends when this method returns, which can be before
    // a background decode has run.
    StraightAlpha straight(!asynchronous && !premultiplied);
    loadSpriteTexture(asynchronous);
}

void RZSprite::unloadSpriteTexture() {
    if (!_spriteLoaded) return;
    // The number itself is not needed; raising the counter is enough to make a running background
    // load stale.
    nextLoadRequest();
    const Vec2 anchor = getAnchorPoint();
    loadLazySpriteTexture();
    setAnchorPoint(anchor);
}

void RZSprite::loadSpriteTextureAddSuffix(const char* suffix, const char* fileName, bool asynchronous) {
    if (!suffix) return;
    const std::string extra = fileName ? fileName : "";
    if (suffix[0] == '|') {
        loadSpriteTexture(extra, asynchronous, true);
        return;
    }
    if (_spriteFileName.empty()) return;
    const std::string variant = RZUtils::addFileSuffix(_spriteFileName, suffix, extra);
    // The variant becomes the new _spriteFileName, and that is the name
    // loadSpriteTextureRemoveSuffix later strips. An unchanged name means there is nothing to
    // swap.
    if (variant != _spriteFileName) loadSpriteTexture(variant, asynchronous, true);
}

void RZSprite::loadSpriteTextureRemoveSuffix(const char* suffix, bool asynchronous) {
    if (!suffix) return;
    if (suffix[0] == '|') {
        // A "|" variant has a file name of its own with no suffix to strip, so the recorded normal
        // name is used.
        loadSpriteTexture(getNormalFileName(), asynchronous, true);
        return;
    }
    if (_spriteFileName.empty()) return;
    const std::string base = RZUtils::removeFileSuffix(_spriteFileName, suffix);
    if (base != _spriteFileName) loadSpriteTexture(base, asynchronous, true);
}

// ---------------------------------------------------------------------------------------------------
// Rectangles, enable, clone

Rect RZSprite::getContentRectInNode() {
    return Rect(0.f, 0.f, _contentSize.width, _contentSize.height);
}

Rect RZSprite::getContentRectInWorld() {
    return engine::RectApplyTransform(getContentRectInNode(), getNodeToWorldTransform());
}

Size RZSprite::getContentScaleSize() {
    // With content of 100 by 50, an x scale of 2 and a y scale of 3, the result is 200 by 100.
    return Size(_contentSize.width * _scaleX, _contentSize.height * _scaleX);
}

void RZSprite::setEnabled(bool enabled, bool recursive) {
    RZBase::setEnabled(enabled, recursive);
    // A null suffix means there is no disabled look, and only the state kept by RZBase changes.
    // Otherwise the swap is immediate and is finished on return.
    const char* suffix = getDisabledSpriteSuffix();
    if (!suffix) return;
    if (enabled)
        loadSpriteTextureRemoveSuffix(suffix, false);
    else
        loadSpriteTextureAddSuffix(suffix, getDisabledFileName().c_str(), false);
}

RZBase* RZSprite::clone(bool withEvents, bool withPlainNodes) {
    RZSprite* copy = RZSprite::create();
    if (!copy) return nullptr;
    // The rectangle too, so a frame of a sheet stays that frame rather than the whole sheet.
    if (_texture) copy->initWithTexture(_texture, _rect, _rectRotated);
    copy->_spriteFileName = _spriteFileName;
    copy->_fromSpriteFrame = _fromSpriteFrame;
    // A sprite still on the placeholder gives a copy that is also unloaded and can load the
    // picture by itself later.
    copy->_spriteLoaded = _spriteLoaded;
    RZBase::copyProperties(this, copy, withEvents);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    copy->setBlendFunc(getBlendFunc());
    copy->setFlippedX(isFlippedX());
    copy->setFlippedY(isFlippedY());
    // Tested first because getProtectedNode would create an empty node in the copy.
    if (_protectedNode)
        RZBase::cloneSubNodes(_protectedNode, copy->getProtectedNode(), withEvents, withPlainNodes);
    RZBase::cloneSubNodes(this, copy, withEvents, withPlainNodes);
    return copy;
}

#pragma once

#include <cstdint>
#include <string>

#include "engine/sprites/Sprite.h"
#include "framework/base/RZBase.h"

namespace engine {
class SpriteFrame;
class Texture2D;
}  // namespace engine

// The framework's sprite: an engine sprite that takes touches and keeps saved state through RZBase.
//
// It remembers the image it shows (a file, or a sprite-frame name), can stand in a small placeholder
// ("base/none.png") until the picture is needed, loads it at once or in the background, drops it
// again on request and swaps to variants named by a suffix before the extension (the pressed and
// disabled looks). Straight-alpha loads are available for pictures whose pixels are read back.
//
// Background loads: the sprite holds itself until the texture cache answers, so it outlives its
// removal from the stage. Only the newest request of a sprite may change its picture: a load that
// finishes after a later load, or after an unload, is dropped, so a pressed-and-released button
// never ends up showing its pressed picture, and an unloaded sprite stays on the placeholder.
//
// The protected node works as in RZLayer: drawn between the children of negative z-order and the
// rest, tinted and staged with the sprite, invisible to child walks.
class RZSprite : public engine::Sprite, public RZBase {
public:
    static constexpr const char* kPlaceholderFile = "base/none.png";

    // An empty sprite.
    static RZSprite* create();
    // Null when the file cannot be loaded.
    static RZSprite* create(const std::string& file, bool premultiplied);
    static RZSprite* spriteWithFile(const std::string& file);
    // Shows the placeholder and records the file for a later loadSpriteTexture; never null.
    static RZSprite* spriteWithoutLoad(const char* file);
    // The name, when not null, is recorded as the file name.
    static RZSprite* createWithTexture(engine::Texture2D* texture, const char* name);
    // Null for a null frame.
    static RZSprite* createWithSpriteFrame(engine::SpriteFrame* frame);
    // Null when the frame cache has no frame of that name.
    static RZSprite* createWithSpriteFrameName(const std::string& name);
    // An empty sprite for a frame name given later.
    static RZSprite* createWithSpriteFrame();

    ~RZSprite() override;

    int getRZInstanceType() const override { return kTypeSprite; }

    const std::string& getSpriteFileName() const { return _spriteFileName; }
    void setSpriteFileName(const std::string& name) { _spriteFileName = name; }
    bool isSpriteLoaded() const { return _spriteLoaded; }
    bool isFromSpriteFrame() const { return _fromSpriteFrame; }

    engine::Node* getProtectedNode();
    bool hasProtectedNode() const { return _protectedNode != nullptr; }

    // ---- Engine node
    void onEnter() override;
    void onExit() override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const engine::Color3B& parentColor) override;
    bool initWithSpriteFrame(engine::SpriteFrame* frame) override;
    using engine::Sprite::initWithFile;

    // ---- Loading
    // Applies a loaded texture, keeping anchor, opacity, colour and flips; null changes nothing.
    // With releaseSelf the hold of a background load is let go.
    virtual void asyncLoadCallback(engine::Texture2D* texture, bool releaseSelf);
    // A background load failed: the placeholder stays.
    virtual void asyncLoadFailCallback();
    // Shows the placeholder; the file name stays.
    virtual void loadLazySpriteTexture();
    // False (nothing shown) when the file cannot be loaded. premultiplied false decodes with
    // straight alpha.
    virtual bool initWithFile(const std::string& file, bool premultiplied);
    virtual bool initWithFile(const std::string& file, const engine::Rect& rect, bool premultiplied);
    virtual bool initWithSpriteFrameName(const std::string& name);
    // Nothing when the picture is in place.
    void loadSpriteTexture(bool asynchronous) override;
    // Switches to another file and loads it; a background load always decodes premultiplied.
    virtual void loadSpriteTexture(const std::string& file, bool asynchronous, bool premultiplied);
    // With the suffix "|" fileName is the variant's whole file name; otherwise it is inserted
    // after the suffix before the extension. Nothing for a sprite without a file name.
    void loadSpriteTextureAddSuffix(const char* suffix, const char* fileName, bool asynchronous) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool asynchronous) override;
    void unloadSpriteTexture() override;

    // ---- Rectangles: the content rectangle; the scale size uses the x scale on both axes.
    engine::Size getContentScaleSize() override;
    engine::Rect getContentRectInWorld() override;
    engine::Rect getContentRectInNode() override;

    // Also swaps to or from the disabled image when one is set.
    void setEnabled(bool enabled, bool recursive) override;

    RZBase* clone(bool withEvents, bool withPlainNodes) override;

protected:
    RZSprite();

    void disableCascadeOpacity() override;
    void disableCascadeColor() override;
    // Starts a request that supersedes every earlier one.
    uint32_t nextLoadRequest() { return ++_loadRequest; }
    bool isCurrentLoadRequest(uint32_t request) const { return request == _loadRequest; }

    std::string _spriteFileName;
    bool _spriteLoaded = true;
    bool _fromSpriteFrame = false;
    engine::Node* _protectedNode = nullptr;

private:
    uint32_t _loadRequest = 0;
};

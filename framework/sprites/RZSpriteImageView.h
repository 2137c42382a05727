#pragma once

#include <string>

#include "engine/math/Geometry.h"
#include "framework/sprites/RZSprite.h"

namespace engine {
class NineSliceSprite;
}

// A framework sprite that shows its picture through a nine-slice sprite in its protected node:
// sliced by the cap insets, or as a plain picture stretched over the view's content size.
//
// With keep content size on, the first non-zero content size set stays when the picture changes
// (pressed and disabled variants of another size); otherwise the view takes each new picture's
// size. Pictures always load at once.
class RZSpriteImageView : public RZSprite {
public:
    ENGINE_CREATE_FUNC(RZSpriteImageView)
    // Null when the file cannot be loaded.
    static RZSpriteImageView* create(const std::string& file, bool premultiplied);

    ~RZSpriteImageView() override;

    engine::NineSliceSprite* getNineSlice() const { return _nineSlice; }

    void setCapInsets(const engine::Rect& capInsets);
    const engine::Rect& getCapInsets() const { return _capInsets; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void keepContentSize(bool keep) { _keepContentSize = keep; }
    bool isKeepContentSize() const { return _keepContentSize; }
    const engine::Size& getKeptContentSize() const { return _keptContentSize; }

    // ---- Engine node
    bool init() override;
    void setContentSize(const engine::Size& size) override;
    void setBlendFunc(const engine::BlendFunc& blend) override;

    // ---- Framework sprite
    void asyncLoadCallback(engine::Texture2D* texture, bool releaseSelf) override;
    void loadLazySpriteTexture() override;
    bool initWithFile(const std::string& file, bool premultiplied) override;
    bool initWithFile(const std::string& file, const engine::Rect& rect, bool premultiplied) override;
    using RZSprite::initWithFile;
    // A frame of a sprite sheet in the frame cache; the view's other looks are then frames too.
    bool initWithSpriteFrameName(const std::string& name) override;
    void loadSpriteTexture(bool asynchronous) override;
    void loadSpriteTexture(const std::string& file, bool asynchronous, bool premultiplied) override;
    RZBase* clone(bool withEvents, bool withPlainNodes) override;
    // Takes the nine-slice sprite's new picture as the view's.
    virtual bool loadTextureAfter(const std::string& file);
    void setGrayEnabled(bool on, bool recursive) override;

protected:
    RZSpriteImageView() = default;

    // A fresh nine-slice sprite with the view's settings, not yet shown.
    engine::NineSliceSprite* newNineSlice() const;
    // Shows `nineSlice` in place of the current one.
    void installNineSlice(engine::NineSliceSprite* nineSlice);
    void refreshNineSlice();
    // Loads the file name into a fresh nine-slice sprite, at once.
    void loadNow(bool premultiplied);

    engine::NineSliceSprite* _nineSlice = nullptr;  // retained; a child of the protected node
    bool _scale9Enabled = false;
    engine::Rect _capInsets;
    bool _keepContentSize = false;
    engine::Size _keptContentSize;
};

#pragma once

#include <cstdint>

#include "engine/renderer/CustomCommand.h"
#include "framework/sprites/RZSprite.h"

// A framework sprite that can draw itself and its children with another GL blend equation
// (subtract or reverse subtract), putting the usual add equation back afterwards so the sprites
// drawn later are not affected.
class RZSpriteBlendEquation : public RZSprite {
public:
    enum BlendMode : int { kBlendAdd = 0, kBlendSubtract = 1, kBlendReverseSubtract = 2 };

    // Loads the file premultiplied. The sprite is returned even when the file does not load.
    static RZSpriteBlendEquation* create(const char* file);

    void setBlendGlFuncAdd() { _blendMode = kBlendAdd; }
    void setBlendGlFuncSubtract() { _blendMode = kBlendSubtract; }
    void setBlendGlFuncReverseSutract() { _blendMode = kBlendReverseSubtract; }
    int getBlendMode() const { return _blendMode; }

    using RZSprite::visit;
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;

    // Run from the render queue just before and just after the sprite's subtree.
    virtual void onBeforeVisitScissor();
    virtual void onAfterVisitScissor();

protected:
    RZSpriteBlendEquation() = default;

    // Loads `file` premultiplied into a new sprite and autoreleases it, loaded or not.
    template <typename T>
    static T* createLoaded(T* sprite, const char* file) {
        sprite->initWithFile(file ? file : "", true);
        sprite->autorelease();
        return sprite;
    }

    int _blendMode = kBlendAdd;
    engine::CustomCommand _beforeVisitCommand;
    engine::CustomCommand _afterVisitCommand;
};

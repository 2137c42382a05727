#pragma once

#include "engine/math/Color.h"
#include "framework/sprites/RZSpriteShader.h"

// Recolours the sprite with a colour of its own: the colour's hue, the product of both saturations
// and both lightnesses, each product scaled by a factor. No mask texture is read.
class RZSpriteShaderColorHSL : public RZSpriteShader {
public:
    // Loads the file premultiplied; the sprite is returned even when the file does not load.
    static RZSpriteShaderColorHSL* create(const char* file);

    const char* getShaderFrag() override;
    const char* getShaderName() override { return "colorhsl"; }
    void onInitShaderEnded() override;
    void onDrawBindParameters(engine::ProgramState* state) override;

    void setSaturationScale(float scale) { _saturationScale = scale; }
    float getSaturationScale() const { return _saturationScale; }
    void setLuminosityScale(float scale) { _luminosityScale = scale; }
    float getLuminosityScale() const { return _luminosityScale; }
    void setMaskColor(const engine::Color3B& color);
    // Components in 0..1.
    const engine::Vec3& getMaskColor() const { return _maskColor; }

protected:
    RZSpriteShaderColorHSL() = default;

    float _saturationScale = 1.f;
    float _luminosityScale = 1.f;
    engine::Vec3 _maskColor{0.f, 0.f, 0.f};
    int _saturationLocation = -1;
    int _luminosityLocation = -1;
    int _maskColorLocation = -1;
};

#pragma once

#include <string>

#include "framework/sprites/RZSprite.h"

namespace engine {
class Texture2D;
}

// A framework sprite drawn through the hue, saturation and lightness program
// ("shader/HSLadjust.fsh", uniforms "uH", "uS", "uL"). All three 0 draws the picture as it is.
class ColorAdjustableSpr : public RZSprite {
public:
    static constexpr const char* kShaderFile = "shader/HSLadjust.fsh";

    // Null when the picture or the program cannot be made.
    static ColorAdjustableSpr* create(const char* file, bool premultiplied);
    static ColorAdjustableSpr* createWithTexture(engine::Texture2D* texture);

    void setHue(float hue);
    void setSat(float sat);
    void setL(float l);
    float getHue() const { return _hue; }
    float getSat() const { return _sat; }
    float getL() const { return _l; }

protected:
    ColorAdjustableSpr() = default;
    // The cached program (built from the shader file on first use) with hue, sat and l at 0.
    bool initGLProgram();

    float _hue = 0.f;
    float _sat = 0.f;
    float _l = 0.f;
};

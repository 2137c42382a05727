#pragma once

#include "engine/actions/FadeTo.h"

namespace engine {

// Fades to full opacity.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

    FadeIn* clone() const override;
    // A FadeOut of the same length.
    FadeTo* reverse() const override;

protected:
    FadeIn() = default;
};

}  // namespace engine

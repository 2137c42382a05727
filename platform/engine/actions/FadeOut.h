#pragma once

#include "engine/actions/FadeTo.h"

namespace engine {

// Fades to transparent.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

    FadeOut* clone() const override;
    // A FadeIn of the same length.
    FadeTo* reverse() const override;

protected:
    FadeOut() = default;
};

}  // namespace engine

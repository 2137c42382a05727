#pragma once

#include "engine/base/Ref.h"

namespace engine {
class ParticleSystemQuad;
}

// One crack of the floor: how long the drill has worked on its present stage, the stage (at 3 it
// is gone) and its dust, which lives in the crack's parent.
class TileInfo : public engine::Ref {
public:
    static TileInfo* create();

    float drillTime = 0.f;
    int stage = 0;
    engine::ParticleSystemQuad* smoke = nullptr;

private:
    TileInfo() = default;
};

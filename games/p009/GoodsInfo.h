#pragma once

#include "engine/base/Ref.h"

// What a decoration knows of itself: whether it rests in the bowl (from the moment it has sunk to
// the bottom until it is taken out again).
class GoodsInfo : public engine::Ref {
public:
    static GoodsInfo* create();

    bool inBowl = false;

private:
    GoodsInfo() = default;
};

#pragma once

#include "framework/scroll/RZScrollLayer.h"

// A scroll list that runs left to right; dragging moves it along x only.
class RZHScrollLayer : public RZScrollLayer {
public:
    ENGINE_CREATE_FUNC(RZHScrollLayer)

    bool isHScrollbox() const override { return true; }
    float getItemScrollPosition(int index) override;

protected:
    RZHScrollLayer();
};

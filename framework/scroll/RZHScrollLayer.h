#pragma once

#include "framework/scroll/RZScrollLayer.h"

// A scroll list that runs left to right; dragging moves it along x only.
class RZHScrollLayer : public RZScrollLayer {
public:
    static RZHScrollLayer* create();

    bool isHScrollbox() const override { return true; }
    float getItemScrollPosition(int index) override;

protected:
    RZHScrollLayer();
};

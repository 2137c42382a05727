#pragma once

#include "framework/scroll/RZScrollLayer.h"

// A scroll list that runs top to bottom; dragging moves it along y only, and scrolling on moves
// it up.
class RZVScrollLayer : public RZScrollLayer {
public:
    ENGINE_CREATE_FUNC(RZVScrollLayer)

    bool isHScrollbox() const override { return false; }
    float getItemScrollPosition(int index) override;
    void getPageItems(float page, int* first, int* last, float* offset) override;

protected:
    RZVScrollLayer();
};

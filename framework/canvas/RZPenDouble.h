#pragma once

#include <cstdint>

#include "framework/canvas/RZPen.h"

// A pen that draws every stroke twice, the second time with a second brush. During a canvas stroke
// each pen draws into a render texture of its own, which the canvas composites (first pen under
// the second) after every piece.
class RZPenDouble : public RZPen {
public:
    // Autoreleased; null when either brush image cannot be loaded.
    static RZPenDouble* create(const char* file, uint8_t opacity, const char* secondFile);
    using RZPen::init;
    virtual bool init(const char* file, uint8_t opacity, const char* secondFile);

    // The render textures the two pens draw into during a continuous line (nulls for none).
    void setPenRender(engine::RenderTexture* first, engine::RenderTexture* second);
    RZPen* getSecondPen() const { return _secondPen; }

    void beginDrawContinuousLine() override;
    void endDrawContinuousLine() override;
    void drawLine(const engine::Vec2& from, const engine::Vec2& to) override;
    void drawBezier(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2,
                    const engine::Vec2& p3) override;
    void drawQuadraticBezier(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2) override;
    void setPenSize(float size) override;
    float getPenSize() const override;
    void setDrawStep(int step) override;
    bool isDoublePen() const override { return true; }
    // The second pen's queued stamps are rendered with the first's, so its pool is reused too.
    void resetBatchIndex() override;

protected:
    RZPenDouble() = default;

    RZPen* _secondPen = nullptr;  // a child at z-order 1
};

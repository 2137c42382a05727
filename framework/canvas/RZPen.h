#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/node/Node.h"

namespace engine {
class RenderTexture;
}

class RZPenSprite;

// A pen stamps copies of a brush image along a path into whatever render target is current; it
// knows nothing of touches (the canvas brackets every piece of a stroke with its begin and end).
//
// Spacing: stamps go every draw-step points, measured from the last stamp rather than from the
// start of each piece, so consecutive pieces continue the spacing and a piece that ends within one
// step of the last stamp draws nothing yet loses nothing. The first piece of a line also stamps its
// start point (with auto rotate the first stamp waits until the line shows a direction).
//
// Queued stamps keep pointing at their brush sprite until the renderer runs, so each stamp of one
// rendered piece takes its own sprite from a pool that grows to the largest piece and is reused
// after resetBatchIndex.
//
// The pen node shows nothing itself; it is a child of the canvas only so that it lives as long as
// the canvas holds it.
class RZPen : public engine::Node {
public:
    // Autoreleased; null when the brush image cannot be loaded.
    static RZPen* create(const char* file);
    using engine::Node::init;
    virtual bool init(const char* file);
    ~RZPen() override;

    // ---- Lines (virtual so that a double pen can follow with its second pen)
    virtual void beginDrawContinuousLine();
    virtual void endDrawContinuousLine();
    virtual void drawLine(const engine::Vec2& from, const engine::Vec2& to);
    virtual void drawBezier(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2,
                            const engine::Vec2& p3);
    virtual void drawQuadraticBezier(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2);
    // A smooth curve through the points; tension 0 picks it per point from the corner's angle.
    // A list whose first and last points are equal is drawn as a closed loop.
    virtual void drawSmoothLine(const std::vector<engine::Vec2>& points, float tension);

    // ---- Brush
    virtual void setPenSize(float size);
    virtual float getPenSize() const;
    // Each stamp gets a scale in [min, max); equal values are a fixed size.
    void setRandomPenSize(float minSize, float maxSize);
    float getPenMinSize() const { return _minSize; }
    float getPenMaxSize() const { return _maxSize; }
    void setPenColor(const engine::Color3B& color);
    engine::Color3B getPenColor() const;
    void setPenOpacity(uint8_t opacity);
    uint8_t getPenOpacity() const;
    void setPenRotate(float degrees);
    float getPenRotation() const;
    void setPenBlendMode(const engine::BlendFunc& blend);
    engine::BlendFunc getPenBlendMode() const;
    // True: stamps take away what is under them, by the brush's alpha.
    void setPenEraserMode(bool eraser);
    void setAntiAliasTexParameters();
    // The larger side of the brush at its current scale.
    float getPenTextureSize() const;
    const std::string& getPenImageFileName() const { return _imageFileName; }

    // Distance in points between stamps; 0 or less keeps the old step.
    virtual void setDrawStep(int step);
    int getDrawStep() const { return _drawStep; }

    virtual bool isDoublePen() const { return false; }
    // A new pen (autoreleased) from the same image with the same size, size range, colour, opacity,
    // rotation, blend and step; null when the image cannot be loaded again.
    virtual RZPen* clone();

    // ---- Colour per stamp
    void setRandomPenColorEveryPoint(bool on) { _randomColorEveryPoint = on; }
    bool isRandomPenColorEveryPoint() const { return _randomColorEveryPoint; }
    void setPenColorArray(const std::vector<engine::Color3B>& colors);
    const std::vector<engine::Color3B>& getPenColorArray() const { return _colors; }
    // An entry of the list, or any colour when the list is empty.
    engine::Color3B getPenRandomColor() const;
    // Stamps walk through the colour list, `steps` stamps from one colour to the next (at least 1).
    void setSmoothPenColorEveryPoint(bool on, int steps);
    bool isSmoothPenColorEveryPoint() const { return _smoothColorEveryPoint; }
    int getSmoothPenColorSteps() const { return _smoothSteps; }
    engine::Color3B getNextSmoothPenColor();
    // Moves to a position of the walk (phases beyond the steps carry into the index) and takes its
    // colour.
    void setSmoothPenColor(int64_t index, int64_t phase);
    int getSmoothPenColorIndex() const { return _smoothIndex; }
    int getSmoothPenColorPhase() const { return _smoothPhase; }
    void randomSmoothPenColor();
    virtual void randomPenColor();
    virtual void backupPenColor();
    virtual void restorePenColor();

    // ---- Rotation per stamp
    // Each stamp turns by a whole number of degrees in (-range, range].
    void setRandomPenRotate(bool on, int range);
    bool isRandomPenRotate() const { return _randomRotate; }
    int getRandomPenRotateRange() const { return _randomRotateRange; }
    // Each stamp turns along the stroke.
    void setPenAutoRotate(bool on) { _autoRotate = on; }
    bool isPenAutoRotate() const { return _autoRotate; }

    // ---- Drawing state
    // The render texture this pen draws into by itself during a continuous line (the pens of a
    // double pen); null for none. Retained.
    void setDrawContinuousLineRender(engine::RenderTexture* render);
    engine::RenderTexture* getDrawContinuousLineRender() const { return _lineRender; }
    bool isDrawContinuousLine() const { return _inContinuousLine; }
    virtual void resetBatchIndex() { _batchIndex = -1; }
    // The brush sprites stamped so far since the last resetBatchIndex are the first
    // (batch index + 1) of the pool.
    int getBatchIndex() const { return _batchIndex; }
    const std::vector<RZPenSprite*>& getPenSprites() const { return _pool; }
    RZPenSprite* getBrushSprite() const { return _brush; }
    const engine::Vec2& getLastPoint() const { return _lastPoint; }

    // One draw bracket: the line render (when drawing one by itself) is bound between them. Outside
    // a continuous line the outermost bracket starts a new line.
    void beginDraw();
    void endDraw();
    void beginDrawStep();
    void endDrawStep();

    // The control points of a smooth curve at b, between its neighbours a and c: out[0] on a's
    // side, out[1] on c's.
    static void computeControlPoint(const engine::Vec2& a, const engine::Vec2& b, const engine::Vec2& c,
                                    engine::Vec2 out[2], float tension);

    using engine::Node::draw;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

protected:
    RZPen();

    // One straight piece; false when it ended within one step of the last stamp.
    bool _drawLine(const engine::Vec2& from, const engine::Vec2& to);
    void _drawBezier(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2,
                     const engine::Vec2& p3);
    // One stamp at `position`, turned along from -> to when auto rotating.
    void _visitSprite(const engine::Vec2& position, const engine::Vec2& from, const engine::Vec2& to);
    engine::Color3B smoothColorAt(int index, int phase) const;

    std::string _imageFileName;
    RZPenSprite* _brush = nullptr;    // also _pool[0]
    std::vector<RZPenSprite*> _pool;  // each retained
    int _batchIndex = -1;
    engine::Vec2 _lastPoint;
    bool _firstPointPending = false;
    int _drawStep = 1;
    int _drawNesting = 0;
    bool _randomColorEveryPoint = false;
    std::vector<engine::Color3B> _colors;
    bool _smoothColorEveryPoint = false;
    int _smoothSteps = 1;
    int _smoothIndex = 0;
    int _smoothPhase = 0;
    engine::Color3B _backupColor = engine::Color3B::WHITE;
    int _backupSmoothIndex = 0;
    int _backupSmoothPhase = 0;
    bool _inContinuousLine = false;
    engine::RenderTexture* _lineRender = nullptr;  // retained
    bool _randomRotate = false;
    int _randomRotateRange = 0;
    bool _autoRotate = false;
    bool _autoRotateStampPending = false;
    float _minSize = 1.f;
    float _maxSize = 1.f;
};

#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "framework/layers/RZLayer.h"

namespace engine {
class Image;
class RenderTexture;
class Sprite;
class Touch;
}  // namespace engine

class RZPen;

// What changed in the undo list, as told to doEventUndoChanged.
enum CanvasUndoType : int {
    CanvasUndoCleared = 0,         // emptied by clearUndo (or by a resize, which no snapshot fits)
    CanvasUndoPushed = 1,          // a snapshot was added
    CanvasUndoUndone = 2,          // the newest snapshot was put back and dropped
    CanvasUndoPushedDropFirst = 3  // a snapshot was added after the oldest was dropped at the maximum
};

// A finger-painting surface: the picture lives in a render texture of the canvas's size, and
// strokes are stamped into it with a pen.
//
// Drawing is synchronous: every piece of a stroke (and every clear) reaches the render texture
// before the call returns, so the picture can be read back in the same touch handler. In the
// default render-queue mode the stamps are queued like any draw and the canvas runs the renderer's
// queue at once after each piece; with the mode off the render textures bind their framebuffer at
// once and the brushes draw with their own GL calls. Call it from input handlers, the scheduler or
// actions, not from inside a draw.
//
// Touch points are in the canvas's node space, which is also the render texture's pixel space
// (y up, (0, 0) at the lower left). A stroke is down, moves, up: the down makes the first stamp,
// so a tap leaves exactly one.
//
// Undo keeps whole-picture snapshots (taken as each stroke begins) and puts the newest back byte
// for byte.
class RZCanvas : public RZLayer {
public:
    using TouchDrawCallback = std::function<void(RZCanvas*, engine::Touch*)>;
    using UndoChangedCallback = std::function<void(RZCanvas*, CanvasUndoType)>;

    static bool isUseRenderQueueMode() { return s_useRenderQueueMode; }
    static void setUseRenderQueueMode(bool on) { s_useRenderQueueMode = on; }

    // A canvas of size 0 (no picture until setCanvasSize); null when it cannot be made.
    ENGINE_CREATE_FUNC(RZCanvas)
    // Sizes are cut to whole points.
    static RZCanvas* create(float width, float height);
    ~RZCanvas() override;

    // ---- Size
    // Keeps the picture, centred and upright, in the new size; the touch rectangle becomes the
    // whole canvas. The same size does nothing; a size that is not positive both ways is refused.
    // Undo snapshots of the old size cannot go back into the new picture and are dropped.
    void setCanvasSize(int width, int height);
    engine::Size getCanvasSize() const;
    void recreateRender(bool flip);
    void createTempRender();
    void recreateTempRender();
    void createPenRender();
    void recreatePenRender();

    // ---- Pen
    // The pen becomes a child at z-order 100; the previous one is removed.
    void setPen(RZPen* pen);
    RZPen* getPen() const { return _pen; }

    // ---- Picture (colour components 0..1)
    void clear(float r, float g, float b, float a);
    void clearWithRandomColor();
    void setRandomCanvasColorArray(const std::vector<engine::Color3B>& colors) { _randomColors = colors; }
    // Drawing with the pen; each needs a pen and is bracketed by beginDraw / endDraw.
    void beginDraw();
    void endDraw();
    void beginDrawWithClear(float r, float g, float b, float a);
    void drawLine(const engine::Vec2& from, const engine::Vec2& to);
    void drawPoint(const engine::Vec2& point);
    void drawBezier(const engine::Vec2& p0, const engine::Vec2& p1, const engine::Vec2& p2,
                    const engine::Vec2& p3);
    void drawSmoothLine(const std::vector<engine::Vec2>& points, float tension);
    // Draws the sprite at `position` into the picture at once.
    void drawSprite(engine::Sprite* sprite, const engine::Vec2& position);
    // For a caller that visits nodes into the picture in between (it renders them itself).
    void beginRenderVisit();
    void endRenderVisit();
    engine::RenderTexture* getRender() const { return _mainRender; }
    // The sprite that shows the picture (screens set its blend function and read its texture).
    engine::Sprite* getCanvasSprite() const;
    engine::RenderTexture* getStrokeRender() const { return _strokeRender; }
    // A new image of the picture, top row first, owned by the caller (one reference); null
    // without a picture.
    engine::Image* getCanvasImageNew();
    // The lower-left pixels of the picture, bottom row first, into an RGBA8888 image of its own
    // size or smaller.
    void readCanvasImage(engine::Image* image);

    // ---- Touch drawing
    // strokeOnly: strokes show while drawn and are dropped at the end. smooth: moves under 5
    // points are skipped and the stroke is redrawn as a smooth curve at the end. beganOnly: each
    // stroke is the one stamp of its touch down.
    void setTouchDrawEnabled(bool enabled, bool strokeOnly = false, bool smooth = false,
                             bool beganOnly = false);
    bool isTouchDrawEnabled() const { return _touchDrawEnabled; }
    bool isStrokeOnly() const { return _strokeOnly; }
    bool isSmoothMode() const { return _smoothMode; }
    bool isBeganOnly() const { return _beganOnly; }
    // Added to every touch point: after converting it to node space (inNodeSpace) or to the world
    // location before converting.
    void setTouchDrawOffset(const engine::Vec2& offset, bool inNodeSpace);
    const engine::Vec2& getTouchDrawOffset() const { return _touchOffset; }
    bool isTouchDrawOffsetInNodeSpace() const { return _offsetInNodeSpace; }
    // Strokes may start outside the touch rectangle.
    void setTouchDrawOutside(bool outside) { _drawOutside = outside; }
    bool isTouchDrawOutside() const { return _drawOutside; }
    // Every touch point's y becomes height - y.
    void setTouchDrawFlipY(bool flip) { _flipY = flip; }
    bool isTouchDrawFlipY() const { return _flipY; }
    // Where strokes may start, in node space.
    using RZBase::setCustomizeTouchRect;
    void setCustomizeTouchRect(const engine::Rect& rect) { _touchRect = rect; }
    const engine::Rect& getTouchDrawRect() const { return _touchRect; }
    void setOnTouchDrawBegan(const TouchDrawCallback& callback) { _onTouchDrawBegan = callback; }
    void setOnTouchDrawBeganAfter(const TouchDrawCallback& callback) { _onTouchDrawBeganAfter = callback; }
    void setOnTouchDrawEnd(const TouchDrawCallback& callback) { _onTouchDrawEnd = callback; }
    void setOnTouchDrawing(const TouchDrawCallback& callback) { _onTouchDrawing = callback; }

    // The listener's entry points.
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;
    // The stroke steps, for screens that drive the canvas from their own touch handlers (in pairs).
    void doTouchBegan(engine::Touch* touch);
    void doTouchMoved(engine::Touch* touch);
    void doTouchEnded(engine::Touch* touch);
    bool isTouchDrawing() const { return _touchDrawing; }
    // Smooth mode: the raw points of the stroke, and the key points its curve goes through.
    const std::vector<engine::Vec2>& getTouchDrawPoints() const { return _touchPoints; }
    const std::vector<engine::Vec2>& getTouchDrawSmoothPoints() const { return _smoothPoints; }
    void beginContinuousLine(bool finish);
    void endContinuousLine(bool finish);
    // The points of a hand-drawn path where its direction turns: the first, the last, and the
    // sharpest corner of each stretch that turns by more than 5 degrees over more than 10 points.
    static void computeBezierCurveKeyPoint(const std::vector<engine::Vec2>& points,
                                           std::vector<engine::Vec2>& keyPoints);

    // ---- Undo
    // Off drops every snapshot. On with a list adopts it (the canvas takes the vector, made with
    // new, and one reference of each image); on without one starts empty. maxCount is at least 1.
    void setEnableUndo(bool on, int maxCount, std::vector<engine::Image*>* imageList = nullptr);
    bool isEnableUndo() const { return _undoList != nullptr; }
    bool isUndoAble() const { return _undoList && !_undoList->empty(); }
    int getUndoSize() const { return _undoList ? static_cast<int>(_undoList->size()) : 0; }
    int getUndoMaxCount() const { return _undoMax; }
    // A snapshot of the picture as it is now.
    void pushUndo();
    // Puts the newest snapshot back; false when there is none.
    bool undo();
    void clearUndo(bool notify);
    void releaseUndoTextures();
    virtual void doEventUndoChanged(CanvasUndoType type);
    void setOnUndoChanged(const UndoChangedCallback& callback) { _onUndoChanged = callback; }

    // ---- Copies
    // The target's picture becomes this one (centred in the target), and it gets a copy of the pen.
    void cloneTo(RZCanvas* target);
    // A canvas of the same size, picture, settings and undo state (with no snapshots of its own).
    RZBase* clone(bool withCallbacks, bool withChildren) override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

protected:
    RZCanvas();

private:
    static bool s_useRenderQueueMode;

    // What one beginDraw started, for its endDraw.
    struct Bracket {
        engine::RenderTexture* target = nullptr;
        bool penRenders = false;
    };

    engine::RenderTexture* createRender();
    // Replaces a retained render child with a new one at z-order `z` (hidden unless told).
    void replaceRender(engine::RenderTexture*& slot, int z, bool visible);
    void clearRender(engine::RenderTexture* render, float r, float g, float b, float a);
    void renderNow();
    // Where the pen draws now (a render, or null without a picture).
    engine::RenderTexture* drawTarget() const;
    bool drawsIntoPenRenders() const;
    void commitStroke();
    engine::Vec2 touchDrawPoint(engine::Touch* touch) const;
    void dropUndoSnapshots();

    engine::Vec2 _previousPoint;
    int _width = 0;
    int _height = 0;
    engine::RenderTexture* _mainRender = nullptr;    // retained; child at z-order 0
    engine::RenderTexture* _strokeRender = nullptr;  // retained; child at z-order 10
    engine::RenderTexture* _penRender1 = nullptr;    // retained; child at z-order 98
    engine::RenderTexture* _penRender2 = nullptr;    // retained; child at z-order 99
    RZPen* _pen = nullptr;                           // retained; child at z-order 100
    bool _touchDrawing = false;
    bool _touchDrawEnabled = false;
    bool _smoothMode = false;
    bool _strokeOnly = false;
    bool _beganOnly = false;
    bool _drawOutside = false;
    engine::Rect _touchRect;
    engine::Vec2 _touchOffset;
    bool _offsetInNodeSpace = true;
    bool _flipY = false;
    std::vector<engine::Color3B> _randomColors;
    TouchDrawCallback _onTouchDrawBegan;
    TouchDrawCallback _onTouchDrawBeganAfter;
    TouchDrawCallback _onTouchDrawEnd;
    TouchDrawCallback _onTouchDrawing;
    // Each image holds one reference of the canvas's.
    std::unique_ptr<std::vector<engine::Image*>> _undoList;
    int _undoMax = 1;
    UndoChangedCallback _onUndoChanged;
    std::vector<engine::Vec2> _touchPoints;
    std::vector<engine::Vec2> _smoothPoints;
    std::vector<Bracket> _brackets;
};

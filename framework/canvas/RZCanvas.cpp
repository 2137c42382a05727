/*
 * Keeps a picture in an off-screen render and lets a pen paint on it, from code or by touch. A
 * touch becomes a continuous line: the picture is saved for undo, steps are painted between
 * beginDraw and endDraw, and the lift closes the line. Paint goes straight into the main render,
 * or first into a stroke render shown above it, which endContinuousLine merges, redraws as a
 * smooth curve or hides. The renders and the pen are children the canvas also retains. A size
 * change rebuilds the renders and drops the undo snapshots.
 */
#include "framework/canvas/RZCanvas.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "framework/canvas/RZPen.h"
#include "framework/canvas/RZPenDouble.h"
#include "framework/utils/RZUtils.h"

using engine::Image;
using engine::Rect;
using engine::RenderTexture;
using engine::Size;
using engine::Texture2D;
using engine::Touch;
using engine::Vec2;

namespace {

const char* const kTag = "RZUtils";

// Smooth mode skips moves closer than this to the previous point.
constexpr float kSmoothMinMove = 5.f;

// Child order on the canvas: the picture lies at the bottom, the stroke in progress over it, then
// the double pen's two renders, and the pen above them.
constexpr int kMainZ = 0;
constexpr int kStrokeZ = 10;
constexpr int kPenRender1Z = 98;
constexpr int kPenRender2Z = 99;
constexpr int kPenZ = 100;

// Draws `texture` (a render texture's, bottom row first) centred at the point into the render that
// is begun, upright when `flip`. Nearest filtering for the copy: a picture moved by whole pixels
// comes out byte for byte, and one moved by half a pixel is not smeared over its neighbours.
void drawPictureCentred(Texture2D* texture, float centreX, float centreY, bool flip) {
    engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
    if (!sprite) return;
    sprite->setPosition(centreX, centreY);
    if (flip) sprite->setScaleY(-1.f);
    // The filter belongs to the texture, not to this sprite, and the draw may still be queued. The
    // caller must therefore render first and only then set the smooth filter again.
    texture->setAliasTexParameters();
    sprite->visit();
}

}  // namespace

// Shared by all canvases. When true, draws are queued and endDraw and clear flush the renderer
// themselves; when false, a render is switched out of queue mode for the length of one clear or
// bracket and then set back.
bool RZCanvas::s_useRenderQueueMode = true;

RZCanvas::RZCanvas() {
    setTouchSwallowsTouches(true);
}

RZCanvas::~RZCanvas() {
    // The renders were retained in replaceRender and the pen in setPen, on top of the reference
    // each has as a child, so these releases give back the canvas's own share.
    releaseUndoTextures();
    engine::releaseAndNull(_mainRender);
    engine::releaseAndNull(_strokeRender);
    engine::releaseAndNull(_penRender1);
    engine::releaseAndNull(_penRender2);
    engine::releaseAndNull(_pen);
}

RZCanvas* RZCanvas::create(float width, float height) {
    RZCanvas* canvas = create();
    // Fractions are cut off, so a width of 100.7 makes a canvas 100 wide. A size that is not
    // positive still returns a canvas, but one without renders, on which picture calls do nothing.
    if (canvas) canvas->setCanvasSize(static_cast<int>(width), static_cast<int>(height));
    return canvas;
}

bool RZCanvas::init() {
    if (!RZLayer::init()) return false;
    RZUtils::randomize();
    return true;
}

void RZCanvas::onEnter() {
    RZLayer::onEnter();
    addTouchEventListener(true, false);
}

void RZCanvas::onExit() {
    // The listener lives only while the canvas is on stage; onEnter adds it again.
    removeTouchEventListener();
    // The lift of a stroke in progress can no longer arrive: the stroke ends here, keeping its
    // paint, or the canvas would refuse every touch once back on stage. The game's stroke-end
    // callback is not run from inside the exit.
    if (_touchDrawing) {
        if (_pen) endContinuousLine(true);
        _touchDrawing = false;
    }
    RZLayer::onExit();
}

// ---------------------------------------------------------------------------------------------------
// Size and render textures

void RZCanvas::setCanvasSize(int width, int height) {
    // Asking for the present size keeps the picture, the stroke render and the undo snapshots as
    // they are.
    if (width == _width && height == _height) return;
    if (width <= 0 || height <= 0) {
        engine::logPrint(engine::LogPriority::Debug, kTag, "%s: %s %d", "setCanvasSize",
                         "size must be positive:", width <= 0 ? width : height);
        return;
    }
    _width = width;
    _height = height;
    _touchRect = Rect(0.f, 0.f, static_cast<float>(width), static_cast<float>(height));
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    // The size fields must be set before this, because createRender reads them. The old picture is
    // carried over about the centre: going from 100 to 200 wide leaves 50 new transparent columns
    // on each side, and shrinking crops both sides alike.
    recreateRender(true);
    // A snapshot of the old size would give the texture pixels of a size it no longer has.
    if (isUndoAble()) {
        dropUndoSnapshots();
        doEventUndoChanged(CanvasUndoCleared);
    }
}

Size RZCanvas::getCanvasSize() const {
    return Size(static_cast<float>(_width), static_cast<float>(_height));
}

// Returns an autoreleased render of the canvas size, or null while the canvas has no size;
// replaceRender takes the reference that keeps it.
RenderTexture* RZCanvas::createRender() {
    if (_width <= 0 || _height <= 0) return nullptr;
    // A new render texture starts transparent black.
    RenderTexture* render = RenderTexture::create(_width, _height, Texture2D::PixelFormat::RGBA8888, 0);
    if (!render) return nullptr;
    render->getTexture()->setAntiAliasTexParameters();
    render->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    render->setIgnoreAnchorPointForPosition(false);
    render->setPosition(static_cast<float>(_width / 2), static_cast<float>(_height / 2));
    return render;
}

// Swaps the render held in a member. The slot is emptied before the new one is made, so after a
// failed creation it is null rather than stale, which is why the other methods test their renders
// before use.
void RZCanvas::replaceRender(RenderTexture*& slot, int z, bool visible) {
    if (slot) {
        removeChild(slot, true);
        engine::releaseAndNull(slot);
    }
    RenderTexture* made = createRender();
    if (!made) return;
    made->retain();
    made->setVisible(visible);
    addChild(made, z);
    slot = made;
}

void RZCanvas::recreateRender(bool flip) {
    Texture2D* old = _mainRender ? _mainRender->getTexture() : nullptr;
    // Replacing the main render frees it together with its texture, so the old picture needs its
    // own reference until it has been copied.
    if (old) old->retain();
    replaceRender(_mainRender, kMainZ, true);
    if (old && _mainRender) {
        _mainRender->begin();
        drawPictureCentred(old, static_cast<float>(_width) / 2.f, static_cast<float>(_height) / 2.f, flip);
        _mainRender->end();
        // The copy has to be carried out before the filter is put back and the old texture
        // released, since until then it is only a queued command.
        renderNow();
        old->setAntiAliasTexParameters();
    }
    if (old) old->release();
    recreateTempRender();
    // The double pen's renders must match the picture they are composited into.
    if (_penRender1 || _penRender2) recreatePenRender();
}

// Makes the stroke render only when there is none, keeping its paint otherwise; recreateTempRender
// throws the old one away, as a size change requires.
void RZCanvas::createTempRender() {
    if (!_strokeRender) replaceRender(_strokeRender, kStrokeZ, false);
}

void RZCanvas::recreateTempRender() {
    replaceRender(_strokeRender, kStrokeZ, false);
}

void RZCanvas::createPenRender() {
    if (!_penRender1) replaceRender(_penRender1, kPenRender1Z, false);
    if (!_penRender2) replaceRender(_penRender2, kPenRender2Z, false);
}

// Both renders are replaced by blank ones, so paint of a double-pen stroke not yet composited is
// lost.
void RZCanvas::recreatePenRender() {
    replaceRender(_penRender1, kPenRender1Z, false);
    replaceRender(_penRender2, kPenRender2Z, false);
}

// Runs everything waiting in the shared renderer's queue, not only this canvas's commands.
void RZCanvas::renderNow() {
    engine::Director::getInstance()->getRenderer()->render();
}

// The queue mode is set back to true afterwards, so drawing outside a clear or bracket finds the
// render in queue mode.
void RZCanvas::clearRender(RenderTexture* render, float r, float g, float b, float a) {
    if (!render) return;
    render->setQueueRenderMode(s_useRenderQueueMode);
    render->clear(r, g, b, a);
    render->setQueueRenderMode(true);
}

// ---------------------------------------------------------------------------------------------------
// Pen

void RZCanvas::setPen(RZPen* pen) {
    // Without this test, setting the same pen again would remove and release it before it is
    // retained once more, which could destroy it.
    if (pen == _pen) return;
    if (_pen) {
        removeChild(_pen, true);
        engine::releaseAndNull(_pen);
    }
    _pen = pen;
    if (_pen) {
        _pen->retain();
        addChild(_pen, kPenZ);
    }
}

// ---------------------------------------------------------------------------------------------------
// Picture

void RZCanvas::clear(float r, float g, float b, float a) {
    if (!_mainRender) return;
    // In immediate mode the clear would overtake commands still queued, and those would then paint
    // over the cleared picture. They are run first.
    if (!s_useRenderQueueMode) renderNow();
    clearRender(_mainRender, r, g, b, a);
    // Like every other change of the picture, the clear is in the texture when this returns: a
    // read-back sees it, and an undo right after is not wiped by a clear still waiting in the queue.
    if (s_useRenderQueueMode) renderNow();
}

void RZCanvas::clearWithRandomColor() {
    if (!_randomColors.empty()) {
        const engine::Color3B& c =
            _randomColors[static_cast<size_t>(RZUtils::randomInt(static_cast<int>(_randomColors.size())))];
        // Channels go from 0..255 to 0..1, so 51 becomes 0.2. The clear is opaque in both
        // branches.
        clear(c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f);
        return;
    }
    constexpr double kScale = 1.0 / 2147483648.0;  // lrand48 gives 0 .. 2^31 - 1
    // Scaling brings the draw into 0..1: a value of 1073741824, half of 2^31, gives 0.5.
    const auto r = static_cast<float>(static_cast<double>(lrand48()) * kScale);
    const auto g = static_cast<float>(static_cast<double>(lrand48()) * kScale);
    const auto b = static_cast<float>(static_cast<double>(lrand48()) * kScale);
    clear(r, g, b, 1.f);
}

// The double pen's own renders are used only while its line is open and all three renders exist.
// In other cases beginDraw falls back to drawTarget.
bool RZCanvas::drawsIntoPenRenders() const {
    return _pen && _pen->isDoublePen() && _pen->isDrawContinuousLine() && _penRender1 && _penRender2 &&
           _strokeRender;
}

// Stroke-only and smooth lines are kept off the picture until they end, since they may be hidden
// or redrawn. The choice depends on the pen having its line open, so beginDrawContinuousLine must
// come before beginDraw.
RenderTexture* RZCanvas::drawTarget() const {
    if ((_strokeOnly || _smoothMode) && _pen && _pen->isDrawContinuousLine() && _strokeRender)
        return _strokeRender;
    return _mainRender;
}

void RZCanvas::beginDraw() {
    if (!_pen) return;
    // The bracket records where this begin draws, because drawTarget may give another answer by
    // the time of endDraw. Brackets are stacked, so nested pairs end in reverse order.
    Bracket bracket;
    if (drawsIntoPenRenders()) {
        // The pens bind their own renders; the canvas composites them at the end.
        bracket.penRenders = true;
        // A hidden node draws nothing when visited, so both renders are shown for the compositing
        // in endDraw. It hides them again, or the stage would draw them as well as the stroke
        // render.
        _penRender1->setVisible(true);
        _penRender2->setVisible(true);
    } else {
        bracket.target = drawTarget();
        if (bracket.target) {
            bracket.target->setQueueRenderMode(s_useRenderQueueMode);
            bracket.target->begin();
        }
    }
    _brackets.push_back(bracket);
}

void RZCanvas::endDraw() {
    if (!_pen) return;
    // The bracket ends what its begin started, even if the pen left its line in between (its
    // closing stamp is drawn inside one).
    if (!_brackets.empty()) {
        const Bracket bracket = _brackets.back();
        _brackets.pop_back();
        if (bracket.penRenders) {
            if (_strokeRender && _penRender1 && _penRender2) {
                _strokeRender->setQueueRenderMode(s_useRenderQueueMode);
                // The two pen renders gather the paint of the whole stroke, so the stroke render
                // is rebuilt from nothing at each step. Without the clear, translucent paint would
                // pile up on itself and darken. The first render goes below the second.
                _strokeRender->beginWithClear(0.f, 0.f, 0.f, 0.f);
                _penRender1->visit();
                _penRender2->visit();
                _strokeRender->end();
                _strokeRender->setQueueRenderMode(true);
                _penRender1->setVisible(false);
                _penRender2->setVisible(false);
            }
        } else if (bracket.target) {
            bracket.target->end();
            bracket.target->setQueueRenderMode(true);
        }
    }
    if (s_useRenderQueueMode) {
        renderNow();
        // The reset follows renderNow because the queued commands must have run before the pen
        // starts its batch index over.
        _pen->resetBatchIndex();
    }
}

void RZCanvas::beginDrawWithClear(float r, float g, float b, float a) {
    clear(r, g, b, a);
    beginDraw();
}

void RZCanvas::drawLine(const Vec2& from, const Vec2& to) {
    if (_pen) _pen->drawLine(from, to);
}

void RZCanvas::drawPoint(const Vec2& point) {
    // A point is a line whose two ends are equal, so the pen's drawLine must accept zero length.
    if (_pen) _pen->drawLine(point, point);
}

void RZCanvas::drawBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    if (_pen) _pen->drawBezier(p0, p1, p2, p3);
}

void RZCanvas::drawSmoothLine(const std::vector<Vec2>& points, float tension) {
    if (_pen) _pen->drawSmoothLine(points, tension);
}

// Draws into the picture itself, past any stroke in progress, and needs no pen. The sprite keeps
// the new position. The render is flushed before returning, so the caller may change or release
// the sprite afterwards.
void RZCanvas::drawSprite(engine::Sprite* sprite, const Vec2& position) {
    if (!sprite || !_mainRender) return;
    sprite->setPosition(position);
    _mainRender->begin();
    sprite->visit();
    _mainRender->end();
    renderNow();
}

// Leaves the picture bound so that the caller can visit nodes into it, and must be followed by
// endRenderVisit. Neither call flushes the queue, so a read-back right after may miss the drawing.
void RZCanvas::beginRenderVisit() {
    if (_mainRender) _mainRender->begin();
}

void RZCanvas::endRenderVisit() {
    if (_mainRender) _mainRender->end();
}

engine::Sprite* RZCanvas::getCanvasSprite() const {
    return _mainRender ? _mainRender->getSprite() : nullptr;
}

// Null without a picture. The caller owns the returned image and must release it, as the undo list
// does with images from the same call.
Image* RZCanvas::getCanvasImageNew() {
    return _mainRender ? _mainRender->newImage(true) : nullptr;
}

void RZCanvas::readCanvasImage(Image* image) {
    if (_mainRender) _mainRender->readImage(image);
}

// ---------------------------------------------------------------------------------------------------
// Touch drawing

void RZCanvas::setTouchDrawEnabled(bool enabled, bool strokeOnly, bool smooth, bool beganOnly) {
    // The modes apply at once, even during a stroke: endContinuousLine reads them again when it
    // decides what becomes of the paint.
    _touchDrawEnabled = enabled;
    _strokeOnly = strokeOnly;
    _smoothMode = smooth;
    _beganOnly = beganOnly;
}

void RZCanvas::setTouchDrawOffset(const Vec2& offset, bool inNodeSpace) {
    _touchOffset = offset;
    _offsetInNodeSpace = inNodeSpace;
}

// The offset is added either in canvas units or on screen before conversion. On a canvas scaled by
// 2, an offset of 10 moves the paint 10 units in the first case and 5 in the second. With the
// vertical flip and a height of 200, y 30 becomes 170.
Vec2 RZCanvas::touchDrawPoint(Touch* touch) const {
    const Vec2 world = touch->getLocation();
    Vec2 point = _offsetInNodeSpace ? convertToNodeSpace(world) + _touchOffset
                                    : convertToNodeSpace(world + _touchOffset);
    if (_flipY) point.y = static_cast<float>(_height) - point.y;
    return point;
}

bool RZCanvas::touchBegan(Touch* touch, engine::Event* event) {
    // One stroke at a time: a second finger is refused while the first is drawing.
    if (!touch || !_touchDrawEnabled || !isEnabled() || _touchDrawing) return false;
    // The test uses the point where paint would land, after offset and flip, not the finger's own
    // place.
    if (!_drawOutside && !_touchRect.containsPoint(touchDrawPoint(touch))) return false;
    RZBase::touchBegan(touch, event);
    doTouchBegan(touch);
    return true;
}

void RZCanvas::touchMoved(Touch* touch, engine::Event* event) {
    if (!touch || !_touchDrawEnabled) return;
    RZBase::touchMoved(touch, event);
    doTouchMoved(touch);
}

void RZCanvas::touchEnded(Touch* touch, engine::Event* event) {
    // A stroke that began still ends when drawing was switched off during it (a screen may do
    // that from the drawing callback once the picture is done); left open, it would make the
    // canvas refuse every later touch.
    if (!touch || (!_touchDrawEnabled && !_touchDrawing)) return;
    RZBase::touchEnded(touch, event);
    doTouchEnded(touch);
}

void RZCanvas::doTouchBegan(Touch* touch) {
    if (!_pen || !touch) return;
    // A callback may take the canvas off the stage; it stays alive until the step is done.
    retain();
    _touchDrawing = true;
    // Taken before the callback runs, so a callback that moves the canvas does not shift the first
    // point.
    const Vec2 point = touchDrawPoint(touch);
    if (_onTouchDrawBegan) _onTouchDrawBegan(this, touch);
    // The snapshot must come before any paint, so that one undo removes the whole stroke. Paint
    // added by the began callback is already in it and survives that undo.
    if (isEnableUndo()) pushUndo();
    // Asked again because the callbacks above may have taken the pen away; doTouchEnded then
    // closes the stroke without it.
    if (_pen) {
        _previousPoint = point;
        if (_smoothMode) {
            _touchPoints.clear();
            _smoothPoints.clear();
            _touchPoints.push_back(point);
            // endContinuousLine puts this colour back before it draws the smoothed curve.
            _pen->backupPenColor();
        }
        beginContinuousLine(true);
        beginDraw();
        // A first stamp at the touch point lets a tap without movement leave a mark.
        drawPoint(_previousPoint);
        endDraw();
        if (_onTouchDrawBeganAfter) _onTouchDrawBeganAfter(this, touch);
    }
    release();
}

void RZCanvas::doTouchMoved(Touch* touch) {
    if (!_pen || !touch || _beganOnly) return;
    const Vec2 point = touchDrawPoint(touch);
    if (_smoothMode) {
        // A skipped move leaves _previousPoint alone, so slow movement adds up: of two moves of 3
        // units in one direction, the first is skipped and the second, now 6 away, is drawn.
        if (point.distance(_previousPoint) < kSmoothMinMove) return;
        _touchPoints.push_back(point);
    }
    retain();
    beginDraw();
    drawLine(_previousPoint, point);
    endDraw();
    _previousPoint = point;
    if (_onTouchDrawing) _onTouchDrawing(this, touch);
    release();
}

void RZCanvas::doTouchEnded(Touch* touch) {
    // A pen taken away mid-stroke leaves nothing to finish, but the stroke is still over: left
    // open, it would make the canvas refuse every later touch.
    if (!_pen) {
        _touchDrawing = false;
        return;
    }
    // The lift adds no point of its own; the line ends at the last move drawn. The end callback
    // runs after the paint is merged, but with the stroke still marked as open, so a new touch
    // during it is refused.
    retain();
    endContinuousLine(true);
    if (_onTouchDrawEnd) _onTouchDrawEnd(this, touch);
    _touchDrawing = false;
    release();
}

// Prepares the renders a line needs, then opens the line on the pen. A plain pen with finish set
// and neither stroke-only nor smooth mode needs none of them and paints straight into the picture.
void RZCanvas::beginContinuousLine(bool finish) {
    if (!_pen) return;
    const bool doublePen = _pen->isDoublePen();
    if (doublePen) {
        createPenRender();
        clearRender(_penRender1, 0.f, 0.f, 0.f, 0.f);
        clearRender(_penRender2, 0.f, 0.f, 0.f, 0.f);
        // The cast relies on isDoublePen being true only for an RZPenDouble.
        static_cast<RZPenDouble*>(_pen)->setPenRender(_penRender1, _penRender2);
    }
    if (doublePen || !finish || _strokeOnly || _smoothMode) {
        createTempRender();
        if (_strokeRender) {
            clearRender(_strokeRender, 0.f, 0.f, 0.f, 0.f);
            // Visibility does two jobs: it shows the stroke live above the picture, and it tells
            // endContinuousLine that there is a stroke to deal with.
            _strokeRender->setVisible(true);
        }
    }
    _pen->beginDrawContinuousLine();
}

// Draws the stroke render onto the picture, then hides it; left visible, the same stroke would
// appear twice on stage. Its pixels stay until the next clear.
void RZCanvas::commitStroke() {
    if (_mainRender && _strokeRender) {
        _mainRender->begin();
        _strokeRender->visit();
        _mainRender->end();
        renderNow();
    }
    if (_strokeRender) _strokeRender->setVisible(false);
}

// Closes the line in one of three ways. Smooth mode with finish replaces the rough stroke by a
// curve, stroke-only with finish just hides it and leaves the picture untouched, and other cases
// merge it as painted. A line painted straight into the picture skips this and only closes the
// pen.
void RZCanvas::endContinuousLine(bool finish) {
    if (!_pen) return;
    const bool doublePen = _pen->isDoublePen();
    if (_strokeRender && _strokeRender->isVisible()) {
        if (finish && _smoothMode && !_strokeOnly) {
            _pen->restorePenColor();
            computeBezierCurveKeyPoint(_touchPoints, _smoothPoints);
            // The pen starts again from a first stamp; a closing stamp of the old line goes into
            // the stroke render, which is cleared right after.
            if (_pen->isPenAutoRotate()) {
                beginDraw();
                _pen->endDrawContinuousLine();
                endDraw();
            } else {
                _pen->endDrawContinuousLine();
            }
            // The line must be open again before beginDraw, or drawTarget would choose the main
            // render and the curve would bypass the stroke render.
            _pen->beginDrawContinuousLine();
            if (doublePen) {
                // The rough stroke is also held in the pen renders, and endDraw would composite it
                // under the curve if they were not emptied.
                clearRender(_penRender1, 0.f, 0.f, 0.f, 0.f);
                clearRender(_penRender2, 0.f, 0.f, 0.f, 0.f);
            }
            clearRender(_strokeRender, 0.f, 0.f, 0.f, 0.f);
            beginDraw();
            _pen->drawSmoothLine(_smoothPoints, 0.f);
            endDraw();
            commitStroke();
        } else if (finish && _strokeOnly) {
            _strokeRender->setVisible(false);
        } else {
            commitStroke();
        }
    }
    // An auto-rotating pen closes its line inside a bracket so that its closing stamp has a render
    // to go into. For a line painted straight into the picture, that is the main render.
    if (_pen->isPenAutoRotate()) {
        beginDraw();
        _pen->endDrawContinuousLine();
        endDraw();
    } else {
        _pen->endDrawContinuousLine();
    }
    // Takes the renders back from the pen, since a later size change may replace them.
    if (doublePen) static_cast<RZPenDouble*>(_pen)->setPenRender(nullptr, nullptr);
}

// Thins touch points to the ones that shape the curve: the first, the last and the corners
// between. The points (0,0), (10,0), (20,0), (20,10), (20,20) become (0,0), (20,0), (20,20). The
// two vectors must be different objects, because the output is cleared before the input is read.
void RZCanvas::computeBezierCurveKeyPoint(const std::vector<Vec2>& points, std::vector<Vec2>& keyPoints) {
    keyPoints.clear();
    const size_t count = points.size();
    if (count < 3) {
        keyPoints = points;
        return;
    }
    auto direction = [](const Vec2& a, const Vec2& from) {
        return RZUtils::radianToDegree(RZUtils::twoPointRadianNormal(a, from));
    };
    keyPoints.push_back(points[0]);
    Vec2 anchor = points[0];
    float length = 0.f;
    float reference = -1.f;
    size_t segmentStart = 0;
    for (size_t i = 1; i < count; ++i) {
        if (i == count - 1) {
            keyPoints.push_back(points[i]);
            anchor = points[i];
            length = 0.f;
            reference = -1.f;
            continue;
        }
        length += points[i].distance(points[i - 1]);
        const float d = direction(points[i], anchor);
        // The first point after an anchor sets the direction later points are compared with; -1
        // means none is set yet. In the example that is (10,0), seen from (0,0).
        if (reference == -1.f) {
            reference = d;
            segmentStart = i;
        } else if (RZUtils::subDegree(d, reference) > 5.f && length > 10.f) {
            float sharpest = 999.f;
            // Fallback when no point lies between the segment start and this one.
            size_t pick = i;
            for (size_t j = segmentStart + 1; j < i; ++j) {
                // Compares the directions from a point to its two neighbours: 180 degrees apart on
                // a straight run, 90 at the example's corner (20,0). The smallest difference marks
                // the sharpest turn. Index j + 1 never passes i, so it stays inside the list.
                const float corner = RZUtils::subDegree(direction(points[j - 1], points[j]),
                                                        direction(points[j + 1], points[j]));
                if (corner < sharpest) {
                    sharpest = corner;
                    pick = j;
                }
            }
            keyPoints.push_back(points[pick]);
            // The next stretch starts at the current point, not at the corner just picked, so
            // points already searched are not searched again.
            anchor = points[i];
            length = 0.f;
            reference = -1.f;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Undo

void RZCanvas::dropUndoSnapshots() {
    if (!_undoList) return;
    for (Image* image : *_undoList) image->release();
    _undoList->clear();
}

void RZCanvas::setEnableUndo(bool on, int maxCount, std::vector<Image*>* imageList) {
    if (!on) {
        releaseUndoTextures();
    } else if (imageList) {
        releaseUndoTextures();
        // The canvas takes over the list and the references to its images. The list must come from
        // new, and the caller must not delete it.
        _undoList.reset(imageList);
        // Null entries are removed because the images are later released and read without a test.
        _undoList->erase(std::remove(_undoList->begin(), _undoList->end(), nullptr), _undoList->end());
    } else if (_undoList) {
        dropUndoSnapshots();
    } else {
        _undoList = std::make_unique<std::vector<Image*>>();
        _undoList->reserve(static_cast<size_t>(std::max(1, maxCount)));
    }
    // Undo that keeps nothing could never undo; at least the last stroke is kept.
    _undoMax = std::max(1, maxCount);
}

void RZCanvas::pushUndo() {
    if (!_undoList) return;
    // The picture is taken before the oldest is let go, so a failed read loses nothing.
    Image* image = _mainRender ? _mainRender->newImage(false) : nullptr;
    if (!image) {
        engine::logPrint(engine::LogPriority::Debug, kTag, "%s: %s", "pushUndo", "get render image failed.");
        return;
    }
    bool droppedFirst = false;
    // With a limit of 2 and snapshots A and B, a new one C releases A and leaves B and C. The
    // callback runs after the list is updated and is told that the oldest was dropped.
    if (static_cast<int>(_undoList->size()) >= _undoMax && !_undoList->empty()) {
        _undoList->front()->release();
        _undoList->erase(_undoList->begin());
        droppedFirst = true;
        engine::logPrint(engine::LogPriority::Debug, kTag, "%s: %s %d", "pushUndo",
                         "pop first:", static_cast<int>(_undoList->size()));
    }
    _undoList->push_back(image);
    doEventUndoChanged(droppedFirst ? CanvasUndoPushedDropFirst : CanvasUndoPushed);
    engine::logPrint(engine::LogPriority::Debug, kTag, "%s: %s %d", "pushUndo", "push undo:", getUndoSize());
}

// The newest snapshot is used up whether or not it fits, and the callback reports an undo in both
// cases; only the return value tells whether the picture changed.
bool RZCanvas::undo() {
    if (!isUndoAble()) return false;
    engine::logPrint(engine::LogPriority::Debug, kTag, "%s: %s %d", "undo", "undo:", getUndoSize());
    Image* image = _undoList->back();
    _undoList->pop_back();
    Texture2D* texture = _mainRender ? _mainRender->getTexture() : nullptr;
    // Four bytes per pixel are required, so a picture of 100 by 50 needs at least 20000 bytes.
    const bool fits = texture && image->getWidth() == texture->getPixelsWide() &&
                      image->getHeight() == texture->getPixelsHigh() &&
                      image->getDataLen() >= static_cast<size_t>(image->getWidth()) *
                                                 static_cast<size_t>(image->getHeight()) * 4;
    if (fits) {
        texture->rz_replaceTextureFromImage(image);
        texture->setAntiAliasTexParameters();
        // The pixels went directly into the texture and were not drawn through the render texture,
        // so it has to be told.
        _mainRender->rz_renderTextureChanged();
    } else {
        // An adopted snapshot of another size would be uploaded past its buffer or change the
        // texture's size under the render texture: it is dropped instead.
        engine::logPrint(engine::LogPriority::Debug, kTag, "%s: %s", "undo",
                         "snapshot does not fit the picture.");
    }
    image->release();
    doEventUndoChanged(CanvasUndoUndone);
    return fits;
}

void RZCanvas::clearUndo(bool notify) {
    if (!_undoList) return;
    dropUndoSnapshots();
    if (notify) doEventUndoChanged(CanvasUndoCleared);
}

void RZCanvas::releaseUndoTextures() {
    // Without the list, pushUndo returns at once; setEnableUndo must switch undo on again.
    dropUndoSnapshots();
    _undoList.reset();
}

void RZCanvas::doEventUndoChanged(CanvasUndoType type) {
    if (_onUndoChanged) _onUndoChanged(this, type);
}

// ---------------------------------------------------------------------------------------------------
// Copies

void RZCanvas::cloneTo(RZCanvas* target) {
    // Copying onto itself would clear the picture before it is read.
    if (!target || target == this) return;
    if (_mainRender && target->_mainRender) {
        Texture2D* texture = _mainRender->getTexture();
        target->_mainRender->beginWithClear(0.f, 0.f, 0.f, 0.f);
        // The picture is centred without scaling: a source 200 wide on a target 100 wide keeps
        // only its middle 100 columns.
        drawPictureCentred(texture, static_cast<float>(target->_width) / 2.f,
                           static_cast<float>(target->_height) / 2.f, true);
        target->_mainRender->end();
        renderNow();
        texture->setAntiAliasTexParameters();
    }
    // The target gets its own copy of the pen, so later pen changes on one canvas do not reach the
    // other. If this canvas has no pen, the target loses its own.
    target->setPen(_pen ? _pen->clone() : nullptr);
}

RZBase* RZCanvas::clone(bool withCallbacks, bool withChildren) {
    RZCanvas* copy = RZCanvas::create(static_cast<float>(_width), static_cast<float>(_height));
    if (!copy) return nullptr;
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    RZBase::copyProperties(this, copy, withCallbacks);
    cloneTo(copy);
    copy->setTouchDrawEnabled(_touchDrawEnabled, _strokeOnly, _smoothMode, _beganOnly);
    copy->setTouchDrawOffset(_touchOffset, _offsetInNodeSpace);
    copy->_flipY = _flipY;
    copy->_drawOutside = _drawOutside;
    // The copy starts with an empty undo list and the same limit; the snapshots are not shared.
    if (isEnableUndo()) copy->setEnableUndo(true, _undoMax);
    // Creating the copy set its touch rectangle to the full canvas, so a custom one has to be
    // applied afterwards.
    copy->setCustomizeTouchRect(_touchRect);
    if (withCallbacks) {
        // The copied functions are called with the copy as their canvas argument, but whatever
        // they captured still refers to the original's surroundings.
        copy->_onTouchDrawBegan = _onTouchDrawBegan;
        copy->_onTouchDrawBeganAfter = _onTouchDrawBeganAfter;
        copy->_onTouchDrawEnd = _onTouchDrawEnd;
        copy->_onTouchDrawing = _onTouchDrawing;
        copy->_onUndoChanged = _onUndoChanged;
    }
    RZBase::cloneSubNodes(this, copy, withCallbacks, withChildren);
    return copy;
}

/*
 * Stamps a brush image along lines and curves. Line, curve and smooth-line calls break down into
 * straight pieces for _drawLine, which places the stamps by distance from the last one and hands
 * each to _visitSprite. The last stamp's position carries the spacing from piece to piece; it is
 * forgotten when an outermost draw bracket or a continuous line begins, so pieces meant to join
 * must share one of those. Brush settings are written to every pooled sprite and read back from
 * the brush, the pool's first. Per-stamp colour, turn and scale are applied just before a stamp is
 * visited.
 */
#include "framework/canvas/RZPen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/base/Random.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/textures/Texture2D.h"
#include "framework/canvas/RZCanvas.h"
#include "framework/canvas/RZPenSprite.h"
#include "framework/utils/RZUtils.h"

using engine::Color3B;
using engine::Vec2;

namespace {

// Where a line starts fresh: no stamp is anywhere near it.
const Vec2 kNoPoint(-99999.f, -99999.f);

// Multiplies before dividing, so the integer division loses less than one level, and truncates
// towards zero: from 200 to 100 at phase 1 of 3 gives 200 - 33 = 167. Phase 0 gives exactly `from`
// and phase `steps` exactly `to`. The phase has to stay within 0..steps, or the result may not fit
// the byte.
uint8_t channelBetween(uint8_t from, uint8_t to, int phase, int steps) {
    return static_cast<uint8_t>(from + (static_cast<int>(to) - static_cast<int>(from)) * phase / steps);
}

}  // namespace

RZPen::RZPen() = default;

RZPen::~RZPen() {
    // The brush is in the pool too and holds a single reference for both places, so it gets no
    // release of its own.
    for (RZPenSprite* sprite : _pool) sprite->release();
    _pool.clear();
    engine::releaseAndNull(_lineRender);
}

RZPen* RZPen::create(const char* file) {
    auto* pen = new RZPen();
    if (pen->init(file)) {
        pen->autorelease();
        return pen;
    }
    delete pen;
    return nullptr;
}

// The getters use the brush without a null check, so a pen is usable only after this has
// succeeded; create deletes one that failed.
bool RZPen::init(const char* file) {
    if (!engine::Node::init() || !file) return false;
    RZPenSprite* brush = RZPenSprite::create(file);
    if (!brush) return false;
    brush->retain();
    _brush = brush;
    _pool.push_back(brush);
    _brush->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _brush->setIgnoreAnchorPointForPosition(false);
    _imageFileName = file;
    return true;
}

void RZPen::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) {
    engine::Node::draw(renderer, transform, flags);
}

// ---------------------------------------------------------------------------------------------------
// Brush

void RZPen::setPenSize(float size) {
    _minSize = _maxSize = size;
    for (RZPenSprite* sprite : _pool) sprite->setScale(size);
}

float RZPen::getPenSize() const {
    return _brush->getScale();
}

// A real range leaves the sprites' scales alone until each is stamped, so getPenSize then gives
// whatever scale the brush last had.
void RZPen::setRandomPenSize(float minSize, float maxSize) {
    _minSize = minSize;
    _maxSize = maxSize;
    if (minSize == maxSize) setPenSize(minSize);
}

void RZPen::setPenColor(const Color3B& color) {
    for (RZPenSprite* sprite : _pool) sprite->setColor(color);
}

Color3B RZPen::getPenColor() const {
    return _brush->getColor();
}

void RZPen::setPenOpacity(uint8_t opacity) {
    for (RZPenSprite* sprite : _pool) sprite->setOpacity(opacity);
}

uint8_t RZPen::getPenOpacity() const {
    return _brush->getOpacity();
}

void RZPen::setPenRotate(float degrees) {
    for (RZPenSprite* sprite : _pool) sprite->setRotation(degrees);
}

float RZPen::getPenRotation() const {
    return _brush->getRotation();
}

void RZPen::setPenBlendMode(const engine::BlendFunc& blend) {
    for (RZPenSprite* sprite : _pool) sprite->setBlendFunc(blend);
}

engine::BlendFunc RZPen::getPenBlendMode() const {
    return _brush->getBlendFunc();
}

void RZPen::setPenEraserMode(bool eraser) {
    setPenBlendMode(eraser ? engine::BlendFunc{engine::blend::ZERO, engine::blend::ONE_MINUS_SRC_ALPHA}
                           : engine::BlendFunc{engine::blend::ONE, engine::blend::ONE_MINUS_SRC_ALPHA});
}

void RZPen::setAntiAliasTexParameters() {
    if (engine::Texture2D* texture = _brush->getTexture()) texture->setAntiAliasTexParameters();
}

// A 64 x 32 brush at scale 0.5 gives 32. With a random size the answer follows the scale the brush
// got from its latest stamp.
float RZPen::getPenTextureSize() const {
    const engine::Size& size = _brush->getContentSize();
    return std::max(size.width * _brush->getScaleX(), size.height * _brush->getScaleY());
}

void RZPen::setDrawStep(int step) {
    if (step > 0) _drawStep = step;
}

// The size range is copied after setPenSize because that call sets both ends to the one size. The
// colour list, the walk through it and the per-stamp rotation modes are not carried over.
RZPen* RZPen::clone() {
    RZPen* pen = RZPen::create(_imageFileName.c_str());
    if (!pen) return nullptr;
    pen->setPenSize(getPenSize());
    pen->_minSize = _minSize;
    pen->_maxSize = _maxSize;
    pen->setPenColor(getPenColor());
    pen->setPenOpacity(getPenOpacity());
    pen->setPenRotate(getPenRotation());
    pen->setPenBlendMode(getPenBlendMode());
    pen->setDrawStep(_drawStep);
    return pen;
}

// ---------------------------------------------------------------------------------------------------
// Colour per stamp

void RZPen::setPenColorArray(const std::vector<Color3B>& colors) {
    _colors = colors;
}

Color3B RZPen::getPenRandomColor() const {
    if (!_colors.empty())
        return _colors[static_cast<size_t>(RZUtils::randomInt(static_cast<int>(_colors.size())))];
    // Separate statements fix the order in which the three channels are drawn; as constructor
    // arguments their order would be unspecified.
    const auto r = static_cast<uint8_t>(RZUtils::randomInt(256));
    const auto g = static_cast<uint8_t>(RZUtils::randomInt(256));
    const auto b = static_cast<uint8_t>(RZUtils::randomInt(256));
    return Color3B(r, g, b);
}

void RZPen::setSmoothPenColorEveryPoint(bool on, int steps) {
    _smoothColorEveryPoint = on;
    // Steps divide every colour of the walk: fewer than one would divide by zero.
    _smoothSteps = std::max(1, steps);
    // Has to follow the new step count, since the random phase is drawn from it.
    if (on) randomSmoothPenColor();
}

void RZPen::randomSmoothPenColor() {
    _smoothIndex = RZUtils::randomInt(static_cast<int>(_colors.size()));
    _smoothPhase = RZUtils::randomInt(_smoothSteps);
}

Color3B RZPen::smoothColorAt(int index, int phase) const {
    if (_colors.empty()) return Color3B::WHITE;
    // The list may have been replaced by a shorter one since the walk moved.
    const int count = static_cast<int>(_colors.size());
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again: with 3 colours, -1 becomes 2 and 4 becomes 1.
    index = ((index % count) + count) % count;
    phase = std::clamp(phase, 0, _smoothSteps);
    const Color3B& from = _colors[static_cast<size_t>(index)];
    const Color3B& to = _colors[static_cast<size_t>((index + 1) % count)];
    return Color3B(channelBetween(from.r, to.r, phase, _smoothSteps),
                   channelBetween(from.g, to.g, phase, _smoothSteps),
                   channelBetween(from.b, to.b, phase, _smoothSteps));
}

// Advances first and then reads. The phase runs from 0 to the step count inclusive, and its last
// value already equals the next colour, which phase 0 of the next index repeats. With 4 steps the
// phases are 0, 1, 2, 3, 4 and then 0 of the next pair; after the last colour the walk goes on to
// the first.
Color3B RZPen::getNextSmoothPenColor() {
    if (_colors.empty()) return Color3B::WHITE;
    if (++_smoothPhase > _smoothSteps) {
        _smoothPhase = 0;
        if (++_smoothIndex >= static_cast<int>(_colors.size())) _smoothIndex = 0;
    }
    return smoothColorAt(_smoothIndex, _smoothPhase);
}

void RZPen::setSmoothPenColor(int64_t index, int64_t phase) {
    const int64_t steps = _smoothSteps;
    const int64_t count = static_cast<int64_t>(_colors.size());
    if (phase > steps || phase < -steps) {
        index += phase / steps;
        phase %= steps;
        if (phase <= 0) phase += steps;
    }
    // Wraps the index into the list while it is still 64 bits wide, so narrowing it to int below
    // cannot change it. With an empty list the index is 0 and the pen turns white.
    if (count > 0) {
        index %= count;
        if (index < 0) index += count;
    } else {
        index = 0;
    }
    _smoothIndex = static_cast<int>(index);
    _smoothPhase = static_cast<int>(phase);
    setPenColor(smoothColorAt(_smoothIndex, _smoothPhase));
}

// During a colour walk only the position jumps, and the new colour appears with the next stamp;
// otherwise the sprites change colour at once.
void RZPen::randomPenColor() {
    if (_smoothColorEveryPoint)
        randomSmoothPenColor();
    else
        setPenColor(getPenRandomColor());
}

// The walk position is saved along with the colour because each stamp of a walk moves it and may
// recolour the brush itself. There is one slot, so a second backup overwrites the first.
void RZPen::backupPenColor() {
    _backupColor = getPenColor();
    _backupSmoothIndex = _smoothIndex;
    _backupSmoothPhase = _smoothPhase;
}

void RZPen::restorePenColor() {
    setPenColor(_backupColor);
    _smoothIndex = _backupSmoothIndex;
    _smoothPhase = _backupSmoothPhase;
}

void RZPen::setRandomPenRotate(bool on, int range) {
    _randomRotate = on;
    _randomRotateRange = range;
}

// ---------------------------------------------------------------------------------------------------
// Draw brackets

void RZPen::setDrawContinuousLineRender(engine::RenderTexture* render) {
    engine::setRetained(_lineRender, render);
}

// The line render and the continuous-line flag must not change before the matching endDraw, which
// tests them again to decide whether to end the render. The queue mode is set before begin so that
// the binding follows the canvas's current mode; endDraw puts it back to true.
void RZPen::beginDraw() {
    if (_lineRender && _inContinuousLine) {
        _lineRender->setQueueRenderMode(RZCanvas::isUseRenderQueueMode());
        _lineRender->begin();
    }
    beginDrawStep();
}

void RZPen::endDraw() {
    if (_lineRender && _inContinuousLine) {
        _lineRender->end();
        _lineRender->setQueueRenderMode(true);
    }
    endDrawStep();
}

// Only the outermost bracket forgets the last stamp. Inner ones leave the spacing running, which
// lets several curve calls inside one bracket form a single line.
void RZPen::beginDrawStep() {
    if (_drawNesting++ == 0) {
        _lastPoint = kNoPoint;
        _firstPointPending = true;
    }
}

void RZPen::endDrawStep() {
    // An unpaired end must not leave the count below zero, or the next line would join the last.
    if (_drawNesting > 0) --_drawNesting;
}

void RZPen::beginDrawContinuousLine() {
    _inContinuousLine = true;
    _autoRotateStampPending = _autoRotate;
    // Clears any leftover nesting so that the next call counts as outermost and resets the line.
    // It leaves the count at 1, so the brackets of the following pieces are inner ones and keep
    // the spacing.
    _drawNesting = 0;
    beginDrawStep();
}

void RZPen::endDrawContinuousLine() {
    // Still set only when auto rotate was on and no piece reached a full step, so nothing has been
    // stamped. This runs before the continuous-line flag is cleared, because beginDraw binds the
    // line render only while that flag is set.
    if (_autoRotateStampPending) {
        // The whole line was shorter than one step: it still gets its one stamp, turned any way.
        beginDraw();
        const Vec2 towards(_lastPoint.x + static_cast<float>(RZUtils::randomInt(10)),
                           _lastPoint.y + static_cast<float>(RZUtils::randomInt(10)));
        _visitSprite(_lastPoint, _lastPoint, towards);
        endDraw();
        _autoRotateStampPending = false;
    }
    _inContinuousLine = false;
    endDrawStep();
}

// ---------------------------------------------------------------------------------------------------
// Stamping

void RZPen::_visitSprite(const Vec2& position, const Vec2& from, const Vec2& to) {
    // Outside queue mode the brush itself serves for every stamp. In queue mode the index starts
    // at -1, so the first stamp after a reset takes pool entry 0, the brush, and later ones take
    // the following entries.
    RZPenSprite* sprite = _brush;
    if (RZCanvas::isUseRenderQueueMode()) {
        ++_batchIndex;
        if (static_cast<size_t>(_batchIndex) < _pool.size()) {
            sprite = _pool[static_cast<size_t>(_batchIndex)];
        } else {
            sprite = RZPenSprite::createWithTexture(_brush->getTexture());
            if (!sprite) {
                // Steps back so that batch index + 1 still equals the number of sprites stamped;
                // this stamp is skipped.
                --_batchIndex;
                return;
            }
            sprite->retain();
            // The setters reach only sprites already in the pool, so a new one has to copy the
            // brush's present state.
            sprite->setScaleX(_brush->getScaleX());
            sprite->setScaleY(_brush->getScaleY());
            sprite->setOpacity(_brush->getOpacity());
            sprite->setColor(_brush->getColor());
            sprite->setRotation(_brush->getRotation());
            sprite->setBlendFunc(_brush->getBlendFunc());
            sprite->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            sprite->setIgnoreAnchorPointForPosition(false);
            _pool.push_back(sprite);
        }
    }
    sprite->setPosition(position);
    // Random colour wins over the walk, and random rotation over auto rotate. What is set here
    // stays on the sprite after the stamp, so switching a mode off does not bring back the old
    // colour, turn or scale until the matching setter is called.
    if (_randomColorEveryPoint)
        sprite->setColor(getPenRandomColor());
    else if (_smoothColorEveryPoint)
        sprite->setColor(getNextSmoothPenColor());
    if (_randomRotate) {
        // lrand48() % (2 * range) needs a range of at least 1; none turns the stamp not at all.
        const long range = _randomRotateRange;
        sprite->setRotation(range > 0 ? static_cast<float>(range - lrand48() % (2 * range)) : 0.f);
    } else if (_autoRotate) {
        sprite->setRotation(-RZUtils::radianToDegree(RZUtils::twoPointRadianNormal(to, from)));
    }
    if (_minSize != _maxSize)
        sprite->setScale(_minSize + engine::Random::shared().uniform01() * (_maxSize - _minSize));
    sprite->visit();
}

// `from` counts only for the first piece of a line; later pieces run from the last stamp straight
// to `to`. With step 4, a first piece from (0,0) to (10,0) stamps at x = 0, 4 and 8, and a next
// piece to (13,0) measures 5 from x = 8 and stamps at 12.
bool RZPen::_drawLine(const Vec2& from, const Vec2& to) {
    Vec2 start = _lastPoint;
    if (_firstPointPending) {
        start = from;
        _lastPoint = from;
    }
    const float dist = start.distance(to);
    const auto step = static_cast<float>(_drawStep);
    // The step is at least 1, so equal points end up here and the division by the distance below
    // never sees zero. A short first piece puts its stamp at `to`; with auto rotate it only moves
    // the last point there.
    if (dist < step) {
        if (!_firstPointPending) return false;
        if (!_autoRotate) _visitSprite(to, _lastPoint, to);
        _lastPoint = to;
    } else {
        float c = (_firstPointPending && !_autoRotate) ? 0.f : step;
        for (; c <= dist; c += step) {
            const Vec2 q = start + (to - start) * (c / dist);
            // The stamp held back by auto rotate goes to the start of this piece, turned towards
            // the first point a step along, before the regular stamp is made.
            if (_autoRotateStampPending) {
                _visitSprite(start, start, q);
                _autoRotateStampPending = false;
            }
            _visitSprite(q, _lastPoint, q);
            _lastPoint = q;
        }
    }
    _firstPointPending = false;
    return true;
}

void RZPen::drawLine(const Vec2& from, const Vec2& to) {
    beginDraw();
    _drawLine(from, to);
    endDraw();
}

// The three control sides together are at least as long as the curve, so cutting it into a quarter
// of that many pieces keeps them about 4 points long or less on average. Sides adding up to 43
// give 10 pieces: t = 0, 0.1 up to 0.9, then the closing line to p3 itself. Below 4 the loop does
// not run and only that closing line is drawn.
void RZPen::_drawBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    const float length = p1.distance(p0) + p2.distance(p1) + p3.distance(p2);
    const int n = static_cast<int>(length) / 4;
    Vec2 prev = p0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float u = 1.f - t;
        const Vec2 b = p0 * (u * u * u) + p1 * (3.f * u * u * t) + p2 * (3.f * u * t * t) + p3 * (t * t * t);
        if (_drawLine(prev, b)) prev = b;
    }
    _drawLine(prev, p3);
}

void RZPen::drawBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    beginDraw();
    _drawBezier(p0, p1, p2, p3);
    endDraw();
}

// Raises the curve to the equal cubic, with controls two thirds of the way from each end to p1.
// Points (0,0), (3,6), (6,0) give controls (2,4) and (4,4).
void RZPen::drawQuadraticBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2) {
    const Vec2 c1 = p0 + (p1 - p0) * (2.f / 3.f);
    const Vec2 c2 = c1 + (p2 - p0) * (1.f / 3.f);
    beginDraw();
    _drawBezier(p0, c1, c2, p2);
    endDraw();
}

// Both controls lie on a line through b parallel to a-c, so the curves on either side share a
// tangent there. The tension is split by side length, the longer side getting the longer handle:
// a, b, c at x = 0, 10, 40 with tension 0.4 give shares 0.1 and 0.3, and controls at x = 6 and 22.
void RZPen::computeControlPoint(const Vec2& a, const Vec2& b, const Vec2& c, Vec2 out[2], float tension) {
    const float d1 = b.distance(a);
    const float d2 = c.distance(b);
    // An angle of up to 15 degrees keeps both controls on b, which leaves a sharp corner; 60
    // degrees gives 45 / 90 / 3 = 1/6.
    if (tension == 0.f) {
        const float angle = RZUtils::subDegree(RZUtils::radianToDegree(RZUtils::twoPointRadianNormal(a, b)),
                                               RZUtils::radianToDegree(RZUtils::twoPointRadianNormal(c, b)));
        if (angle <= 15.f)
            tension = 0.f;
        else if (angle >= 135.f)
            tension = 1.f / 3.f;
        else
            tension = (angle - 15.f) / 90.f / 3.f;
    }
    // Three equal points have no sides to share out: the controls stay on the point.
    const float o = d1 + d2 > 0.f ? tension * d1 / (d1 + d2) : 0.f;
    const float r = d1 + d2 > 0.f ? tension - o : 0.f;
    out[0] = b + (a - c) * o;
    out[1] = b - (a - c) * r;
}

// Each segment opens its own bracket, so the spacing carries across segments only when the caller
// already holds a bracket or a continuous line.
void RZPen::drawSmoothLine(const std::vector<Vec2>& points, float tension) {
    const size_t n = points.size();
    if (n == 0) return;
    if (n == 1) {
        drawLine(points[0], points[0]);
        return;
    }
    if (n == 2) {
        drawLine(points[0], points[1]);
        return;
    }
    const bool closed = points.front() == points.back();
    std::vector<std::array<Vec2, 2>> controls(n);
    if (!closed) {
        for (size_t i = 1; i + 1 < n; ++i)
            computeControlPoint(points[i - 1], points[i], points[i + 1], controls[i].data(), tension);
        // An end point of an open line has one neighbour and so no controls of its own; the first
        // and last segments are quadratic and use the inner point's control. With three points
        // these two make up the whole line.
        drawQuadraticBezier(points[0], controls[1][0], points[1]);
        for (size_t i = 1; i + 2 < n; ++i)
            drawBezier(points[i], controls[i][1], controls[i + 1][0], points[i + 1]);
        drawQuadraticBezier(points[n - 2], controls[n - 2][1], points[n - 1]);
        return;
    }
    // Closed: the point before the last stands in front of the first, so every given point but
    // the last (which is the first again) has two neighbours.
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec2& before = i == 0 ? points[n - 2] : points[i - 1];
        computeControlPoint(before, points[i], points[i + 1], controls[i].data(), tension);
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        // The segment that closes the loop ends at the first point and takes that point's
        // controls. With 5 points, the last repeating the first, controls 0 to 3 are computed and
        // segment 3 joins controls[3] to controls[0].
        const std::array<Vec2, 2>& next = i + 2 == n ? controls[0] : controls[i + 1];
        drawBezier(points[i], controls[i][1], next[0], points[i + 1]);
    }
}

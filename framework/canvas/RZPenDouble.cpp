/*
 * Builds a pen out of two brushes by sending each drawing call first to its own RZPen base and
 * then to a second pen held as a child. Size, draw step and batch resets go the same way, which
 * keeps the two in step. The forwarding methods use the second pen unchecked, so a successful
 * three-argument init must come before them.
 */
#include "framework/canvas/RZPenDouble.h"

using engine::Vec2;

RZPenDouble* RZPenDouble::create(const char* file, uint8_t opacity, const char* secondFile) {
    auto* pen = new RZPenDouble();
    if (pen->init(file, opacity, secondFile)) {
        pen->autorelease();
        return pen;
    }
    delete pen;
    return nullptr;
}

bool RZPenDouble::init(const char* file, uint8_t opacity, const char* secondFile) {
    if (!RZPen::init(file)) return false;
    setPenOpacity(opacity);
    // A null second file ends the same way as a failed load: init returns false and create deletes
    // the pen.
    _secondPen = secondFile ? RZPen::create(secondFile) : nullptr;
    if (!_secondPen) return false;
    // As a child, the autoreleased second pen is kept alive by this one.
    addChild(_secondPen, 1);
    return true;
}

void RZPenDouble::setPenRender(engine::RenderTexture* first, engine::RenderTexture* second) {
    setDrawContinuousLineRender(first);
    _secondPen->setDrawContinuousLineRender(second);
}

void RZPenDouble::beginDrawContinuousLine() {
    RZPen::beginDrawContinuousLine();
    _secondPen->beginDrawContinuousLine();
}

void RZPenDouble::endDrawContinuousLine() {
    RZPen::endDrawContinuousLine();
    _secondPen->endDrawContinuousLine();
}

void RZPenDouble::drawLine(const Vec2& from, const Vec2& to) {
    RZPen::drawLine(from, to);
    _secondPen->drawLine(from, to);
}

void RZPenDouble::drawBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    RZPen::drawBezier(p0, p1, p2, p3);
    _secondPen->drawBezier(p0, p1, p2, p3);
}

void RZPenDouble::drawQuadraticBezier(const Vec2& p0, const Vec2& p1, const Vec2& p2) {
    RZPen::drawQuadraticBezier(p0, p1, p2);
    _secondPen->drawQuadraticBezier(p0, p1, p2);
}

void RZPenDouble::setPenSize(float size) {
    RZPen::setPenSize(size);
    _secondPen->setPenSize(size);
}

float RZPenDouble::getPenSize() const {
    // setPenSize gives both pens the same value, so the first answers for the pair.
    return RZPen::getPenSize();
}

void RZPenDouble::setDrawStep(int step) {
    RZPen::setDrawStep(step);
    _secondPen->setDrawStep(step);
}

void RZPenDouble::resetBatchIndex() {
    RZPen::resetBatchIndex();
    _secondPen->resetBatchIndex();
}

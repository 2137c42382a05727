// The helpers the close-ups share: coverage counts of the work picture, drawing a node into an open
// render texture, particles at a point, the trays sliding in and out, and picking a piece up or
// sending it back.
#include <cmath>

#include "core/helpers/GameUtils.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/textures/Image.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/base/RZBase.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layout/RZLayerJson.h"
#include "games/p009/P009.h"

using engine::Vec2;

// Tells whether the share of counted pixels reaches a percentage, with the threshold itself
// included: 3 of 4 pixels reach 75. The buffer must hold four bytes per pixel.
bool P009::coverageReaches(const unsigned char* rgba, size_t pixels, float threshold, bool countCleared) {
    if (!rgba || pixels == 0) return false;
    size_t count = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char* p = rgba + i * 4;
        // A pixel is full only if all four bytes are non-zero, so 255, 0, 0, 255 counts as
        // cleared.
        const bool full = p[0] && p[1] && p[2] && p[3];
        // The flag picks the side: full pixels are counted when it is false, the others when it is
        // true.
        if (full != countCleared) ++count;
    }
    return static_cast<double>(count) / static_cast<double>(pixels) * 100.0 >= static_cast<double>(threshold);
}

bool P009::_isPaintComplete(float threshold, bool countCleared) {
    if (!_workRender) return false;
    // Queued drawing is carried out first, so that the image read back holds the latest strokes.
    renderNow();
    engine::Image* image = _workRender->newImage(true);
    if (!image) return false;
    const size_t pixels = static_cast<size_t>(image->getWidth()) * static_cast<size_t>(image->getHeight());
    const bool done = coverageReaches(image->getData(), pixels, threshold, countCleared);
    // newImage hands over ownership, so the image is released here once its bytes have been
    // counted.
    image->release();
    return done;
}

// Draws the node shifted so that the rect's origin falls on the origin of the target. A node at
// (400, 300) with a rect origin of (100, 50) is drawn at (300, 250). A hidden node is shown for
// the visit, and both its place and visibility are put back.
void P009::_visitNode(engine::Node* node, const engine::Rect& rect) {
    if (!node) return;
    const bool visible = node->isVisible();
    const Vec2 position = node->getPosition();
    node->setVisible(true);
    node->setPosition(position - rect.origin);
    node->visit();
    node->setPosition(position);
    node->setVisible(visible);
}

// Covers the node's own content size, not children that reach beyond it. For a turned node the
// result is the upright box around it.
engine::Rect P009::_getWorldBoundingBox(engine::Node* node) {
    if (!node) return engine::Rect();
    const engine::Size size = node->getContentSize();
    return engine::RectApplyTransform(engine::Rect(0.f, 0.f, size.width, size.height),
                                      node->getNodeToWorldTransform());
}

// The particle removes itself when it finishes, so the returned pointer must not be kept beyond
// that without a reference.
engine::ParticleSystemQuad* P009::_playParticleAtPos(engine::Node* node, const Vec2& world,
                                                     const char* file) {
    if (!node) return nullptr;
    ParticleSystemQuadEx* particle = ParticleSystemQuadEx::create(file, true);
    if (!particle) return nullptr;
    particle->setPosition(node->convertToNodeSpace(world));
    particle->setAutoRemoveOnFinish(true);
    node->addChild(particle, 1000);
    return particle;
}

engine::ParticleSystemQuad* P009::_addParticleToNode(engine::Node* node, const char* file) {
    if (!node) return nullptr;
    ParticleSystemQuadEx* particle = ParticleSystemQuadEx::create(file, true);
    if (!particle) return nullptr;
    particle->setPosition(Vec2(0.f, 0.f));
    particle->setAutoRemoveOnFinish(true);
    node->addChild(particle, 750);
    return particle;
}

void P009::_boardIn(engine::Node* layer) {
    if (!layer) return;
    // The tray hangs from the top of what the window shows (the design's top, 768, unless a wide
    // window cuts the top off).
    engine::Director* director = engine::Director::getInstance();
    const float top = director->getVisibleOrigin().y + director->getVisibleSize().height;
    // Only y changes; the easing carries the tray slightly past its place before it settles.
    layer->runAction(
        engine::EaseBackOut::create(engine::MoveTo::create(0.7f, Vec2(layer->getPositionX(), top))));
}

// Slides the tray back to its saved position in 0.7 s. The callback waits another 0.5 s, so it
// runs 1.2 s after the call.
void P009::_boardOut(engine::Node* layer, const std::function<void()>& call) {
    RZBase* base = RZBase::convertToRZBase(layer);
    if (!layer || !base) return;
    auto* out = engine::EaseBackIn::create(engine::MoveTo::create(0.7f, base->getSavedPosition()));
    if (call)
        layer->runAction(engine::Sequence::create(out, engine::DelayTime::create(0.5f),
                                                  engine::CallFunc::create(call), nullptr));
    else
        layer->runAction(out);
    // A separate action, so the sound starts 0.3 s into the slide without delaying it.
    layer->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.3f), engine::CallFunc::create([] { Common::sound.play("Common:move"); }),
        nullptr));
}

// Brings the piece to the finger at full scale and above its tray neighbours. Its touches stay off
// until _postTouch or a landing sequence turns them on.
void P009::_preTouch(RZBase* piece, RZTouchEvent* event) {
    engine::Node* node = piece ? piece->nodeInstance() : nullptr;
    if (!node || !event) return;
    Interaction::move(node, TQAniTypeMoveLinear, event->point, 0.f, 0.f, Vec2(0.f, 0.f), 1.f, nullptr,
                      nullptr);
    // The drag in progress goes on; the piece only stops answering new touches.
    piece->setEnabled(false, true);
    node->runAction(engine::ScaleTo::create(0.1f, 1.f));
    node->setLocalZOrder(100);
}

void P009::_postTouch(RZBase* piece) {
    engine::Node* node = piece ? piece->nodeInstance() : nullptr;
    if (!node) return;
    node->runAction(engine::ScaleTo::create(0.1f, piece->getSavedScale()));
    // The returned length times the steps below: the piece is enabled and gets its saved order
    // back when the glide has ended.
    const float length = Interaction::move(node, TQAniTypeMoveQuick, piece->getSavedPosition(), 0.f, 0.f,
                                           Vec2(0.f, 0.f), 1.f, nullptr, nullptr);
    node->runAction(engine::Sequence::create(
        engine::DelayTime::create(length), RZActionSetEnabled::create(true, false),
        engine::CallFunc::create([piece] { piece->restoreSavedZOrder(); }), nullptr));
}

Vec2 P009::windowCentre() const {
    return Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f);
}

// A node's position is in its parent's space, so the parent does the conversion. Without a parent
// the position is returned as it is.
Vec2 P009::worldOf(engine::Node* node) {
    if (!node) return Vec2();
    engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// The inverse of worldOf. It uses the parent the node has now, so a change of parent must come
// first.
Vec2 P009::toParent(engine::Node* node, const Vec2& world) {
    engine::Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToNodeSpace(world) : world;
}

void P009::renderNow() {
    engine::Director::getInstance()->getRenderer()->render();
}

// Does nothing when a node is null or the parent is already the right one, so callers may pass the
// result of a failed lookup.
void P009::moveKeepingPlace(engine::Node* node, engine::Node* parent) {
    if (node && parent && node->getParent() != parent) GameUtils::layerChange(node, parent, 0.f);
}

// Resting height in world space for tags 1 to 6; tag 3, for example, gives 220. Any other tag
// gives 0.
float P009::_getGoodsY(int tag) {
    static const float kRest[] = {190.f, 170.f, 220.f, 260.f, 210.f, 240.f};
    return tag >= 1 && tag <= 6 ? kRest[tag - 1] : 0.f;
}

// Numbers a grid of 7 columns and 5 rows, row by row from the origin, and gives -1 outside it. In
// a 700 by 500 area the point (250, 430) is in column 2 and row 4, so the cell is 2 + 4 * 7 = 30.
int P009::holeCell(const Vec2& p, float w, float h) {
    if (!(w > 0.f) || !(h > 0.f) || p.x < 0.f || p.y < 0.f || p.x > w || p.y > h) return -1;
    // A point on the right or top edge belongs to the last column or row, not to the next row.
    const int column = std::min(6, static_cast<int>(p.x / (w / 7.f)));
    const int row = std::min(4, static_cast<int>(p.y / (h / 5.f)));
    return column + row * 7;
}

// True when the segments pq and ab cross strictly between their ends; touching at an end does not
// count. For (0,0)-(2,2) and (0,2)-(2,0), d is -8 and both fractions are 0.5.
bool P009::segmentsCross(const Vec2& p, const Vec2& q, const Vec2& a, const Vec2& b) {
    const float d = (b.y - a.y) * (q.x - p.x) - (b.x - a.x) * (q.y - p.y);
    // Parallel segments have no single crossing point, and overlapping ones are reported as not
    // crossing too.
    if (d == 0.f) return false;
    const float ua = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / d;
    const float ub = ((q.x - p.x) * (p.y - a.y) - (q.y - p.y) * (p.x - a.x)) / d;
    return ua > 0.f && ua < 1.f && ub > 0.f && ub < 1.f;
}

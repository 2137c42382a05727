/*
 * Runs the decorating stage: toppings are dragged from a dish onto a board, the board is painted,
 * and the result is flattened into one picture. A topping's user tag carries its place between the
 * methods: above zero means on the board or being dragged, zero or less means on the dish.
 * init8Icon prepares the dish before bringInDish shows it, and bringInDish also creates the render
 * textures painting needs. Brush touches set _tool, the paint handlers read it to choose eraser or
 * colour variant, and finishPainting merges everything through completeAllDraw.
 */
#include <cmath>
#include <cstdio>

#include "core/effects/HSLSprGenerator.h"
#include "core/effects/QvRender.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/textures/Texture2D.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/canvas/RZCanvas.h"
#include "framework/canvas/RZPen.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/scroll/RZScrollLayer.h"
#include "framework/sprites/RZSprite.h"
#include "games/p004/P004.h"

using engine::BlendFunc;
using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
const engine::Size kScaleOne(1.f, 1.f);
const engine::Color3B kWaitingGrey(205, 205, 205);
constexpr int kPaintedPixelsNeeded = 100;

// Hue and saturation of the board's colour variants; brush b paints variant b.
const float kVariants[7][2] = {{0.f, 0.f},     {118.f, 63.f}, {163.f, 70.f}, {-145.f, 88.f},
                               {-125.f, 77.f}, {-43.f, 40.f}, {19.f, 35.f}};

engine::RenderTexture* boxSizedTexture(const engine::Rect& box) {
    return engine::RenderTexture::create(static_cast<int>(box.size.width), static_cast<int>(box.size.height));
}
}  // namespace

// ---- Set-up

void P004::initMapBackground() {
    if (!_board) return;
    for (const auto& row : kVariants) {
        RZSprite* variant = HSLSprGenerator::getInstance()->generateSprbyHS(_board, row[0], row[1], 0.f);
        // A failed variant is replaced by an empty sprite, not skipped, so its position in
        // _variants keeps matching the brush number. If row 2 were dropped, brush 3 would paint
        // row 4.
        if (!variant) variant = RZSprite::create();
        variant->setVisible(false);
        // Nothing here gives the variant a parent, so this reference keeps the raw pointer in
        // _variants valid.
        variant->retain();
        _variants.push_back(variant);
    }
}

void P004::initBrush() {
    _brushLayer = _popup2->getSubScrollLayer("brushLayer");
    if (!_brushLayer) return;
    _brushLayer->setTouchSwallowsTouches(true);
    _brushLayer->setPositionX(_brushLayer->getPositionX() + _visibleOrigin.x);
    // Saved after the shift for the visible origin and before the move 500 to the left below, so
    // startPainting can slide the layer back to this place.
    _brushLayer->saveCurrentPosition();
    _brushLayer->setVisible(false);
    _brushLayer->showLast(false, false);
    _brushLayer->setFirstPageLoaded(true);
    _brushLayer->setPositionX(_brushLayer->getPositionX() - 500.f);
    for (int tag = 0; tag <= 6; ++tag) {
        char name[16];
        if (tag == 0)
            std::snprintf(name, sizeof name, "eraser");
        else
            std::snprintf(name, sizeof name, "brush_%02d", tag);
        RZSprite* tool = _popup2->getSubSprite(name);
        // A tool absent from the layout is left out, so a position in _tools need not equal the
        // tool's tag; moveOutBrush therefore compares tags.
        if (!tool) continue;
        tool->setTag(tag);
        tool->saveCurrentProperties();
        tool->setClickAble(true);
        tool->noClickMoveEffect();
        tool->setOnWillMoveTo([](Node*, RZTouchEvent*) { return false; });
        if (tag == 0) {
            tool->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onEraserTouchAble(n, e); });
        } else {
            tool->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onBrushTouchAble(n, e); });
            // Releases the lock taken in onBrushTouchAble; without this no brush could be picked
            // after the first.
            tool->setOnTouchEnded([this](Node*, RZTouchEvent*) { _brushLock = false; });
        }
        _tools.push_back(tool);
    }
}

// ---- The dish arrives

void P004::init8Icon() {
    _platePart = _popup2->getSubSprite("plate_part");
    _iconPoint = _platePart ? _popup2->getSubNodeIn(_platePart, "iconpoint") : nullptr;
    if (!_platePart || !_iconPoint) return;
    _platePart->saveCurrentProperties();
    // Slot 0 is the front place, for the topping that can be taken. Topping i has its own home in
    // slot i + 1, so eight toppings use slots 1 to 8.
    for (int i = 0; i <= 8; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "icon_%02d", i);
        _slots[static_cast<size_t>(i)] = _popup2->getSubNodeIn(_iconPoint, name);
    }
    if (Node* only = _popup2->getSubNodeIn(_iconPoint, "jsonOnly")) only->setVisible(false);
    _iconPoint->setVisible(false);
    for (size_t i = 0; i < _caught.size() && i < 8; ++i) {
        RZSprite* topping = makeTopping(_caught[i]);
        if (!topping) continue;
        topping->setTag(static_cast<int>(i));
        topping->setUserTag(-1.f);
        topping->setClickAble(true);
        topping->noClickMoveEffect();
        topping->setZoomMinScale(0.5f);
        topping->setZoomMaxScale(1.2f);
        topping->setZoomAble(false, false);
        topping->setRotateAble(false, false);
        topping->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onIconTouchAble(n, e); });
        topping->setOnWillMoveTo([](Node*, RZTouchEvent*) { return true; });
        topping->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onIconTouchEnded(n, e); });
        Node* slot = _slots[i + 1];
        topping->setPosition(slot ? slot->getPosition() : Vec2::ZERO);
        // Saved at the home slot, so the first topping keeps slot 1 as its home although it is
        // moved to slot 0 just below.
        topping->saveCurrentProperties();
        if (i == 0) {
            if (_slots[0]) topping->setPosition(_slots[0]->getPosition());
            topping->setColor(engine::Color3B::WHITE);
            topping->setEnabled(true, true);
            _iconPoint->addChild(topping, 8);
        } else {
            topping->setColor(kWaitingGrey);
            topping->setScale(0.8f);
            topping->setEnabled(false, true);
            _iconPoint->addChild(topping, 7 - static_cast<int>(i));
        }
        _toppings.push_back(topping);
    }
}

// Chains the entrance through timed callbacks: a short rest, the plate animation, then the render
// set-up and a one second slide to the working place. The toppings, hidden since init8Icon, fade
// in after that slide.
void P004::bringInDish() {
    runAction(Sequence::create(
        DelayTime::create(0.5f), CallFunc::create([this] {
            Common::sound.play("Common:move");
            _popup2->playAnimation("platepartIn", false, false, nullptr, nullptr);
            const float length = _popup2->getAnimationDuration("platepartIn") + 0.5f;
            runAction(Sequence::create(
                DelayTime::create(length), CallFunc::create([this] {
                    initRender();
                    Common::sound.play("Common:move");
                    if (!_platePart) return;
                    _platePart->stopAllActions();
                    _platePart->runAction(Sequence::create(
                        engine::Spawn::create(engine::EaseQuadraticActionOut::create(engine::MoveTo::create(
                                                  1.f, Vec2(_visibleOrigin.x + 300.f, 120.f))),
                                              engine::RotateTo::create(1.f, 0.f)),
                        CallFunc::create([this] {
                            if (_iconPoint)
                                Interaction::showWithEndFunc(_iconPoint, TQAniTypeShowFade, nullptr);
                        }),
                        nullptr));
                }),
                nullptr));
        }),
        nullptr));
}

// Builds three textures and a stroke canvas, all centred on the board and of its size. _mainRT
// shows the picture, _accRT keeps the paint as it was at the last touch end, and _boardRT receives
// the cut-out result. Once _mainRT is set, a further call returns at once.
void P004::initRender() {
    if (!_board || _mainRT) return;
    const engine::Rect box = _board->getBoundingBox();
    _boardRect = engine::Rect(std::floor(box.origin.x), std::floor(box.origin.y), std::floor(box.size.width),
                              std::floor(box.size.height));
    const Vec2 centre(_boardRect.getMidX(), _boardRect.getMidY());
    const int z = _board->getLocalZOrder() + 1;
    engine::RenderTexture** textures[3] = {&_mainRT, &_accRT, &_boardRT};
    for (int i = 0; i < 3; ++i) {
        engine::RenderTexture* texture = boxSizedTexture(_boardRect);
        if (!texture) continue;
        texture->setPosition(centre);
        texture->retain();
        texture->setVisible(i == 0);
        if (i == 0) texture->getSprite()->getTexture()->setAntiAliasTexParameters();
        _popup2->addChild(texture, z);
        *textures[i] = texture;
    }
    _strokeCanvas = RZCanvas::create();
    if (_strokeCanvas) {
        _strokeCanvas->retain();
        _strokeCanvas->setCanvasSize(static_cast<int>(_boardRect.size.width),
                                     static_cast<int>(_boardRect.size.height));
        _strokeCanvas->setIgnoreAnchorPointForPosition(false);
        _strokeCanvas->setAnchorPoint(Vec2(0.5f, 0.5f));
        _strokeCanvas->setPosition(centre);
        _strokeCanvas->setVisible(false);
        _strokeCanvas->setTouchDrawEnabled(false);
        if (RZPen* pen = RZPen::create("pen/solid_brush.png")) {
            pen->setPenSize(0.6f);
            _strokeCanvas->setPen(pen);
        }
        _popup2->addChild(_strokeCanvas, z);
    }
}

// ---- Toppings on the dish and on the board

int P004::getNextIconIndex(int from) const {
    // Searches forward from the given topping, wrapping round, for one still on the dish. With 4
    // toppings and from = 2 it tries 3, 0 and 1. If none of those is there it returns from itself
    // when that one is back on the dish, otherwise -1, which is also the answer for an empty list
    // or an index out of range.
    const int n = static_cast<int>(_toppings.size());
    if (n == 0 || from < 0 || from >= n) return -1;
    for (int k = 1; k < n; ++k) {
        const int i = (from + k) % n;
        if (_toppings[static_cast<size_t>(i)]->getUserTag() <= 0.f) return i;
    }
    return _toppings[static_cast<size_t>(from)]->getUserTag() < 0.f ? from : -1;
}

// A topping being dragged has user tag 1 from the moment it is picked up, so it is left out here
// and counted by getBoardIconCount.
int P004::getDiskIconCount() const {
    int count = 0;
    for (RZSprite* topping : _toppings)
        if (topping->getUserTag() <= 0.f) ++count;
    return count;
}

int P004::getBoardIconCount() const {
    return static_cast<int>(_toppings.size()) - getDiskIconCount();
}

void P004::setIconEnable(bool on) {
    for (RZSprite* topping : _toppings)
        if (topping->getUserTag() > 0.f) topping->setEnabled(on, true);
}

// Keeps placed toppings beneath the plate: with the plate at order 10, the one just dropped gets 9
// and the others 8.
void P004::setIconLocalOrder(RZSprite* top) {
    const int z = _platePart ? _platePart->getLocalZOrder() - 2 : 0;
    for (RZSprite* topping : _toppings)
        if (topping->getUserTag() > 0.f) topping->setLocalZOrder(topping == top ? z + 1 : z);
}

bool P004::onIconTouchAble(Node* node, RZTouchEvent* event) {
    auto* topping = dynamic_cast<RZSprite*>(node);
    if (!topping) return false;
    topping->setUserData(nullptr);
    topping->runAction(engine::ScaleTo::create(0.1f, 1.2f));
    if (topping->getUserTag() >= 1.f) {
        topping->setLocalZOrder((_platePart ? _platePart->getLocalZOrder() : 0) + 1);
        return true;
    }
    topping->setLocalZOrder(9);
    topping->setUserData(topping);
    // Set before getNextIconIndex below: with a tag above zero the search cannot fall back to this
    // topping, so taking the last one yields -1 and nothing moves up.
    topping->setUserTag(1.f);
    Interaction::moveWithEndFunc(topping, TQAniTypeMoveLinear,
                                 topping->getParent()->convertToNodeSpace(event->touch->getLocation()),
                                 nullptr);
    const int next = getNextIconIndex(topping->getTag());
    if (next >= 0) {
        RZSprite* active = _toppings[static_cast<size_t>(next)];
        active->setColor(engine::Color3B::WHITE);
        active->setLocalZOrder(8);
        const Vec2 top = _slots[0] ? _slots[0]->getPosition() : active->getPosition();
        // The next topping is enabled in the callback of the tip that follows its move, so it
        // cannot be picked up while it slides to the front.
        active->runAction(Sequence::create(engine::MoveTo::create(0.5f, top), CallFunc::create([active] {
                                               Interaction::tip(
                                                   active, TQAniTypeTipPulse, 0.f, 0, false, 5.f, 1.f,
                                                   nullptr, CallFunc::create([active] {
                                                       active->setScale(1.f);
                                                       active->setEnabled(true, true);
                                                       active->runAction(engine::ScaleTo::create(0.1f, 1.f));
                                                   }));
                                           }),
                                           nullptr));
    }
    return true;
}

void P004::onIconTouchEnded(Node* node, RZTouchEvent* event) {
    auto* topping = dynamic_cast<RZSprite*>(node);
    if (!topping) return;
    // Stays off during the way back to the dish, so the topping cannot be caught in mid-slide; the
    // board branch turns it on again at once.
    topping->setEnabled(false, true);
    if (_board && GameUtils::isTouchInsideNode(event->touch, _board, kScaleOne)) {
        Common::sound.play("P004:018");
        topping->setLocalZOrder(0);
        topping->setEnabled(true, true);
        topping->setUserTag(1.f);
        topping->setZoomAble(true, false);
        topping->setRotateAble(true, false);
        topping->runAction(engine::ScaleTo::create(0.1f, 1.f));
        // The topping leaves the dish node here, otherwise it would travel with the plate when
        // startPainting sends that away.
        if (topping->getParent() != _popup2) GameUtils::layerChange(topping, _popup2, 0.f);
        setIconLocalOrder(topping);
        _step = 5;
        showNextButton();
        return;
    }
    topping->setZoomAble(false, false);
    topping->setRotateAble(false, false);
    // The tag is reset first because both counts below depend on it. With three of four toppings
    // on the board and the fourth dropped outside, the dish count is 1 and alone is true.
    topping->setUserTag(-1.f);
    if (getBoardIconCount() == 0) hideNextButton();
    Common::sound.play("P004:010");
    const bool alone = getDiskIconCount() == 1;
    Interaction::moveWithEndFunc(
        topping, TQAniTypeMoveSlow, Vec2(topping->getPositionX(), -300.f),
        CallFunc::create([this, topping, alone] {
            topping->setEnabled(false, true);
            topping->setVisible(false);
            topping->setScale(1.f);
            topping->setRotation(0.f);
            if (_iconPoint && topping->getParent() != _iconPoint) {
                // Removal drops the old parent's reference, so the extra one keeps the topping
                // alive until _iconPoint has taken it. The positions set below are in _iconPoint's
                // space and so have to follow this change.
                topping->retain();
                topping->removeFromParent();
                _iconPoint->addChild(topping);
                topping->release();
            }
            if (alone) {
                // alone was decided at the drop, so the dish is searched again: another topping
                // may have come back during the slide. If none did, the search returns this one,
                // whose tag is -1.
                const int next = getNextIconIndex(topping->getTag());
                RZSprite* active = next >= 0 ? _toppings[static_cast<size_t>(next)] : topping;
                active->setColor(engine::Color3B::WHITE);
                active->setLocalZOrder(8);
                if (_slots[0]) active->setPosition(_slots[0]->getPosition());
                Interaction::showWithEndFunc(active, TQAniTypeShowPop,
                                             CallFunc::create([active] { active->setEnabled(true, true); }));
            } else {
                topping->setLocalZOrder(7 - topping->getTag());
                topping->setPosition(topping->getSavedPosition());
                topping->setColor(kWaitingGrey);
                Interaction::show(topping, TQAniTypeShowPop, 0.f, 1.f, 0.3f, nullptr, nullptr);
            }
        }));
}

// ---- Brushes

bool P004::onEraserTouchAble(Node* node, RZTouchEvent*) {
    _tool = 0;
    setIconEnable(false);
    auto* tool = dynamic_cast<RZSprite*>(node);
    // Being exactly at the saved position means the tool is still on the shelf; one already pulled
    // out makes no sound and is not moved again.
    if (tool && tool->getPosition() == tool->getSavedPosition()) {
        Common::sound.play("P001:007");
        moveOutBrush(0);
    }
    return true;
}

// The lock lasts from this touch to its end callback, so a second finger cannot take another brush
// meanwhile and change _tool.
bool P004::onBrushTouchAble(Node* node, RZTouchEvent*) {
    if (_brushLock) return false;
    _brushLock = true;
    _tool = node->getTag();
    auto* tool = dynamic_cast<RZSprite*>(node);
    if (tool && tool->getPosition() == tool->getSavedPosition()) {
        Common::sound.play("P001:007");
        moveOutBrush(_tool);
    }
    return true;
}

// Targets come from the saved position, not the current one, so repeated taps do not add up. Going
// from brush 3 to brush 5 sends 3 home and brings 5 out by 50.
void P004::moveOutBrush(int index) {
    for (RZSprite* tool : _tools) {
        tool->stopAllActions();
        const Vec2 home = tool->getSavedPosition();
        tool->runAction(
            engine::MoveTo::create(0.3f, tool->getTag() == index ? home + Vec2(50.f, 0.f) : home));
    }
}

// ---- Painting

void P004::startPainting() {
    _ropeState = 1;
    _step = 1;
    const int z = _mainRT ? _mainRT->getLocalZOrder() + 999 : 999;
    for (RZSprite* topping : _toppings) {
        if (topping->getUserTag() <= 0.f) continue;
        topping->setEnabled(false, true);
        // Lifts the placed toppings above the picture, so paint passes beneath them.
        topping->setLocalZOrder(z);
    }
    playStepParticle(_popup2, Vec2::ZERO);
    runAction(Sequence::create(
        DelayTime::create(0.5f), CallFunc::create([this] {
            if (_platePart)
                _platePart->runAction(engine::EaseQuadraticActionOut::create(
                    engine::MoveTo::create(1.f, _platePart->getSavedPosition())));
            _popup2->setEnabled(true, false);
            if (!_brushLayer) return;
            _brushLayer->setVisible(true);
            _brushLayer->runAction(
                Sequence::create(DelayTime::create(0.5f),
                                 CallFunc::create([] { Common::sound.play("Common:move"); }), nullptr));
            // Two moves in a row: 0.8 seconds to the saved x at the present height, then 2 seconds
            // to the full saved place. The brushes are enabled after both, 2.8 seconds after the
            // slide begins.
            const Vec2 saved = _brushLayer->getSavedPosition();
            _brushLayer->runAction(Sequence::create(
                engine::EaseOut::create(
                    engine::MoveTo::create(0.8f, Vec2(saved.x, _brushLayer->getPositionY())), 1.f),
                engine::EaseBackOut::create(engine::MoveTo::create(2.f, saved)),
                RZActionSetEnabled::create(true, true), nullptr));
        }),
        nullptr));
}

void P004::onPaintTouchBegan(RZTouchEvent* event) {
    if (_tool < 0 || !_strokeCanvas) return;
    _strokeCanvas->setTouchDrawEnabled(true, false, false, false);
    _strokeCanvas->doTouchBegan(event->touch);
}

// Adds the new piece of stroke to the hidden canvas, then updates what the player sees in _mainRT.
// The eraser works directly on _mainRT; a brush combines stroke and colour variant, then puts the
// earlier paint back underneath.
void P004::onPaintTouchMoved(RZTouchEvent* event) {
    if (_tool < 0 || !_strokeCanvas || !_mainRT || !_accRT || !_board) return;
    if (GameUtils::isTouchInsideNode(event->touch, _board, kScaleOne)) playUnlessPlaying("P001:008");
    _strokeCanvas->doTouchMoved(event->touch);
    if (_tool == 0) {
        _board->setVisible(true);
        // These factors add no colour and scale down what is there: stroke alpha 1 wipes a pixel,
        // 0.25 leaves three quarters of it.
        if (engine::Sprite* stroke = _strokeCanvas->getCanvasSprite())
            stroke->setBlendFunc(BlendFunc{engine::blend::ZERO, engine::blend::ONE_MINUS_SRC_ALPHA});
        QvRender::render(_mainRT, _strokeCanvas, _boardRect);
        return;
    }
    RZSprite* variant =
        static_cast<size_t>(_tool) < _variants.size() ? _variants[static_cast<size_t>(_tool)] : nullptr;
    if (!variant) return;
    QvRender::render(_mainRT, _strokeCanvas, _board, variant);
    // Earlier paint is added by how transparent _mainRT still is: nothing where the fresh stroke
    // has alpha 1, all of it where alpha is 0. In this two-texture form the first texture is the
    // one drawn, so the blend is set on _accRT and _mainRT receives it.
    _accRT->getSprite()->setBlendFunc(BlendFunc{engine::blend::ONE_MINUS_DST_ALPHA, engine::blend::ONE});
    QvRender::render(_accRT, _mainRT, _board, true);
}

// Makes the stroke permanent by copying _mainRT into _accRT, the base for the next stroke. The
// sound is stopped outside the check, so it ends even when no tool is in use.
void P004::onPaintTouchEnded(RZTouchEvent* event) {
    Common::sound.stop("P001:008");
    if (_tool >= 0 && _strokeCanvas && _mainRT && _accRT) {
        _strokeCanvas->doTouchEnded(event->touch);
        _strokeCanvas->setTouchDrawEnabled(false);
        // A stroke left on the canvas would be painted again in the colour of the next brush.
        _strokeCanvas->clear(0.f, 0.f, 0.f, 0.f);
        _accRT->clear(0.f, 0.f, 0.f, 0.f);
        const BlendFunc saved = _mainRT->getSprite()->getBlendFunc();
        // ONE and ZERO make this a plain copy, alpha included, so erased pixels stay erased in
        // _accRT.
        _mainRT->getSprite()->setBlendFunc(BlendFunc{engine::blend::ONE, engine::blend::ZERO});
        QvRender::render(_mainRT, _accRT, _board, false);
        _mainRT->getSprite()->setBlendFunc(saved);
    }
    if (isCompleteDraw())
        showNextButton();
    else
        hideNextButton();
}

// Despite the name, full coverage is not required: one topping on the board and 100 counted pixels
// are enough, while 99 keep the next button hidden.
bool P004::isCompleteDraw() {
    if (!_mainRT || getBoardIconCount() == 0) return false;
    return QvRender::getNotAlphaPixelCount(_mainRT) >= kPaintedPixelsNeeded;
}

void P004::finishPainting() {
    if (_strokeCanvas) _strokeCanvas->setTouchDrawEnabled(false);
    setIconEnable(false);
    if (_brushLayer) _brushLayer->setEnabled(false, true);
    hideNextButton();
    completeAllDraw();
    _ropeState = 2;
    playStepParticle(_popup2, Vec2::ZERO);
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { showMeFive(); }), nullptr));
}

// Flattens board, paint and toppings into _mainRT, then cuts the result to the outline's shape in
// _boardRT. The blends of the board, the toppings and _mainRT are put back after use.
void P004::completeAllDraw() {
    if (!_mainRT || !_boardRT || !_board) return;
    _board->setVisible(true);
    const BlendFunc boardBlend = _board->getBlendFunc();
    // Draws the board under the paint: a fully painted pixel takes none of it, an empty one takes
    // all.
    _board->setBlendFunc(BlendFunc{engine::blend::ONE_MINUS_DST_ALPHA, engine::blend::ONE});
    QvRender::render(_mainRT, _board, _boardRect);
    _board->setBlendFunc(boardBlend);
    _board->setVisible(false);
    // Toppings are merged in list order, so where two overlap the later entry covers the earlier.
    // Those still on the dish are disabled but not drawn.
    for (RZSprite* topping : _toppings) {
        topping->setEnabled(false, true);
        if (topping->getUserTag() <= 0.f) continue;
        const BlendFunc saved = topping->getBlendFunc();
        topping->setBlendFunc(BlendFunc{engine::blend::ONE, engine::blend::ONE_MINUS_SRC_ALPHA});
        QvRender::render(_mainRT, topping, _boardRect);
        topping->setBlendFunc(saved);
    }
    if (auto* outline = dynamic_cast<RZSprite*>(_popup2->getSubNodeIn(_board, "canvas_cut_view"))) {
        GameUtils::layerChange(outline, _popup2, 0.f);
        outline->setPosition(_board->getPosition());
        outline->setVisible(false);
        outline->setBlendFunc(BlendFunc{engine::blend::ONE, engine::blend::ZERO});
        QvRender::render(_boardRT, outline, _boardRect);
    }
    const BlendFunc mainBlend = _mainRT->getSprite()->getBlendFunc();
    // Multiplies the picture by the alpha already in _boardRT: where the outline has alpha 1 the
    // picture stays, where it has 0 the pixel becomes empty. _mainRT is the source here and
    // _boardRT the target.
    _mainRT->getSprite()->setBlendFunc(BlendFunc{engine::blend::DST_ALPHA, engine::blend::ZERO});
    QvRender::render(_mainRT, _boardRT, _board, false);
    _mainRT->getSprite()->setBlendFunc(mainBlend);
    _boardRT->setScale(0.46f);
}

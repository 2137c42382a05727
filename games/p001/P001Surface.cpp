// The surface work on the rebuilt board: planing in lanes, polishing, the light sweep and painting.
// Each tool drives a hidden canvas whose strokes mask a picture into the board render texture; the
// coverage tests read that texture back.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/bubble/TipArrowSprite.h"
#include "core/effects/HSLSprGenerator.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/files/FileUtils.h"
#include "engine/math/Color.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/canvas/RZCanvas.h"
#include "framework/canvas/RZPen.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/scroll/RZScrollLayer.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/sprites/RZSpriteShader.h"
#include "framework/utils/RZUtils.h"
#include "games/p001/P001.h"

namespace {
// Both factors scale what is already in the target by the stroke's alpha and add nothing of the
// stroke's own colour. Keeping: alpha 1 leaves the picture, 0.25 leaves a quarter, 0 clears it.
// Erasing is the reverse: alpha 1 clears and 0.25 leaves three quarters.
const engine::BlendFunc kKeepUnderStroke{engine::blend::ZERO, engine::blend::SRC_ALPHA};
const engine::BlendFunc kEraseUnderStroke{engine::blend::ZERO, engine::blend::ONE_MINUS_SRC_ALPHA};
const engine::Vec2 kNoPoint(-9999.f, -9999.f);
// The coverage test copies the whole board texture and walks its pixels, so it runs at intervals
// and not on each move.
constexpr int64_t kPolishTestMs = 800;
constexpr int64_t kPaintTestMs = 900;
constexpr int64_t kPaintSoundMs = 1500;
constexpr int64_t kPlanerParticleMs = 150;
// A drawing touch of our own for the canvases, with an id no finger uses.
constexpr int kOwnTouchId = 4711;

enum TouchPhase { kBegan, kMoved, kEnded };

// A touch at a world point, as the canvases read real ones.
engine::Touch* touchAt(const engine::Vec2& world) {
    static engine::Touch* s_touch = nullptr;
    // One touch object is kept and overwritten on each call, so a result is good until the next
    // call. convertToUI is needed because setTouchInfo takes screen coordinates, with y counted
    // from the top.
    if (!s_touch) s_touch = new engine::Touch();
    const engine::Vec2 ui = engine::Director::getInstance()->convertToUI(world);
    s_touch->setTouchInfo(kOwnTouchId, ui.x, ui.y);
    return s_touch;
}

// Puts the lower left corner of the picture at its position, so that visiting it inside a
// board-sized render texture fills the texture from its corner. Null when the file gives no
// sprite.
RZSprite* plainSprite(const char* file) {
    RZSprite* sprite = RZSprite::create(file, true);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(engine::Vec2(0.f, 0.f));
    sprite->setIgnoreAnchorPointForPosition(true);
    return sprite;
}

engine::RenderTexture* boardSizedRender(const engine::Rect& rect) {
    return engine::RenderTexture::create(static_cast<int>(rect.size.width),
                                         static_cast<int>(rect.size.height));
}
}  // namespace

// Drawing into a render texture is queued; this carries it out now instead of at the end of the
// frame, so a read-back that follows finds the finished pixels.
void P001::renderNow() {
    engine::Director::getInstance()->getRenderer()->render();
}

// ---- Set-up done in init

void P001::initBrushList() {
    _brushList = _closeUp->getSubScrollLayer("brushLayer");
    if (!_brushList) return;
    _brushList->setTouchSwallowsTouches(true);
    _brushList->setPositionX(_brushList->getPositionX() +
                             engine::Director::getInstance()->getVisibleOrigin().x);
    _brushList->saveCurrentPosition();
    // The home place is saved first, then the list is parked 500 to the left: a home x of 60 waits
    // at -440. setUpPainting slides it back to the saved place.
    _brushList->setPositionX(_brushList->getPositionX() - 500.f);
    _brushList->setFirstPageLoaded(true);
    _brushList->showLast(false, false);
    _brushList->setEnabled(false, true);
    const engine::Rect touchRect = _brushList->getContentRectInWorld();
    const float winWidth = engine::Director::getInstance()->getWinSize().width;
    const float visibleWidth = engine::Director::getInstance()->getVisibleSize().width;
    _brushList->setCustomizeTouchRect(
        engine::Rect(0.f, 0.f, winWidth / visibleWidth * touchRect.size.width, touchRect.size.height), false);
}

// Takes the shader from the cache and adds it from the file when it is not there yet. On failure
// _streamLight is not set; polished checks for that and shows the board without the sweep.
void P001::initStreamLight() {
    engine::GLProgram* program = RZSpriteShader::getShader(kStreamLightShader);
    if (!program) {
        const std::string source = engine::FileUtils::getInstance()->getStringFromFile(kStreamLightShader);
        if (source.empty()) {
            engine::logPrint(engine::LogPriority::Error, "P001",
                             "the light sweep shader %s cannot be read; the board shines without it",
                             kStreamLightShader);
            return;
        }
        program = RZSpriteShader::addShader(kStreamLightShader, source);
    }
    if (!program) return;
    _streamLight = engine::ProgramState::create(program);
    if (_streamLight) _streamLight->retain();
}

// ---- Drawing

void P001::visitNode(engine::Node* node, const engine::Rect& rect) {
    if (!node) return;
    const bool visible = node->isVisible();
    const engine::Vec2 position = node->getPosition();
    node->setVisible(true);
    node->setPosition(position - rect.origin);
    node->visit();
    node->setPosition(position);
    node->setVisible(visible);
}

// The picture goes in first and the canvas second, because the canvas blend scales what is already
// there: the picture survives under the strokes and is wiped elsewhere. The canvas keeps its
// strokes between calls, so the texture can be cleared and rebuilt on each call.
void P001::drawMasked(engine::Node* picture) {
    if (!_boardRender || !picture || !_planerCanvas) return;
    _boardRender->beginWithClear(0.f, 0.f, 0.f, 0.f);
    picture->visit();
    visitNode(_planerCanvas, _boardRect);
    _boardRender->end();
    renderNow();
}

void P001::_plannerDarkDraw() {
    drawMasked(_fineWood);
}

void P001::_polisherHightDraw() {
    drawMasked(_light);
}

// Works in two passes. The current paint is masked by the canvas into _strokeRender, and that
// result is laid over _boardRender, which is not cleared, so earlier strokes stay. The canvas is
// emptied after the first pass, so the next call adds just what was drawn since. Without a chosen
// brush it returns and nothing is painted.
void P001::_paintingDraw() {
    if (!_boardRender || !_currentBrush || !_strokeRender || !_paintCanvas) return;
    RZSprite* paint = paintOf(_currentBrush);
    if (!paint) return;
    _strokeRender->beginWithClear(0.f, 0.f, 0.f, 0.f);
    paint->visit();
    visitNode(_paintCanvas, _boardRect);
    _strokeRender->end();
    _paintCanvas->clear(0.f, 0.f, 0.f, 0.f);
    renderNow();

    engine::Sprite* stroke = _strokeRender->getSprite();
    const bool visible = stroke->isVisible();
    stroke->setVisible(true);
    _boardRender->begin();
    // The stroke texture holds colour already multiplied by alpha, hence the premultiplied blend.
    // For the eraser its alpha alone counts and its colour is ignored.
    stroke->setBlendFunc(_eraser ? kEraseUnderStroke : engine::BlendFunc::ALPHA_PREMULTIPLIED);
    visitNode(_strokeRender, _boardRect);
    _boardRender->end();
    stroke->setVisible(visible);
    renderNow();
}

// Reads the board texture back and tests whether more than percentage of it is covered; exactly
// that share is not enough. On a board of 100 by 50, 1100 counted pixels out of 5000 give 22,
// which passes a limit of 20. A missing texture or image counts as not covered.
bool P001::_isPaintComplete(float percentage) {
    if (!_boardRender) return false;
    renderNow();
    engine::Image* image = _boardRender->newImage(true);
    if (!image) return false;
    const unsigned char* data = image->getData();
    const size_t pixels = static_cast<size_t>(image->getWidth()) * static_cast<size_t>(image->getHeight());
    size_t count = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char* p = data + i * 4;
        // A pixel counts when its four bytes are nonzero, so a colour with an empty channel, such
        // as pure black or pure red, is treated as bare.
        if (p[0] && p[1] && p[2] && p[3]) ++count;
    }
    image->release();
    return pixels > 0 && static_cast<float>(count) / static_cast<float>(pixels) * 100.f > percentage;
}

bool P001::_canShowNextButton() {
    return _isPaintComplete(20.f);
}

// Draws on the canvas from the planer's own position and not from the finger, so the planed stripe
// stays with the tool.
void P001::planerTouch(int phase) {
    if (!_planerCanvas || !_planer) return;
    engine::Touch* touch = touchAt(worldPositionOf(_planer));
    if (phase == kBegan)
        _planerCanvas->doTouchBegan(touch);
    else if (phase == kMoved)
        _planerCanvas->doTouchMoved(touch);
    else
        _planerCanvas->doTouchEnded(touch);
}

// ---- Planer

void P001::setUpPlaner() {
    if (_screenTouchLayer) _screenTouchLayer->setEnabled(true, true);
    _planer = _closeUp->getSubSprite("planer");
    if (!_planer || !_board) {
        _step = kWait;
        return;
    }
    _planerArrow =
        TipArrowSprite::create("game/general/arrow_big.png", engine::Vec2(101.71f, 150.f), 90.f, 1.f);
    if (_planerArrow) {
        _planer->addChild(_planerArrow);
        _planerArrow->playTipAni(TQAniTypeArrowSlide, true, 3.f, 3.f, 1.f);
    }
    _lanePoints.clear();
    if (engine::Node* lanes = _closeUp->getSubNode("waypointLayer")) {
        // The points are read by number, so _lanePoints is in lane order: the first and second are
        // start and end of lane one, the third and fourth of lane two. The numbers must run
        // without a gap, as a skipped one would shift the pairs after it.
        const int count = static_cast<int>(lanes->getChildren().size());
        for (int i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "waypoint_%02d", i);
            if (auto* point = dynamic_cast<RZLayer*>(_closeUp->getSubNodeIn(lanes, name)))
                _lanePoints.push_back(worldPositionOf(point));
        }
    }
    _fineWood = plainSprite("game/p001_park1/board_fine.png");
    if (_fineWood) {
        // Retained because it stays outside the scene and is drawn through drawMasked; the clone
        // is the one added to the scene.
        _fineWood->retain();
        _fineWoodCopy = dynamic_cast<RZSprite*>(_fineWood->clone(false, true));
    }
    _boardRect = _board->getBoundingBox();
    const engine::Vec2 centre(_boardRect.getMidX(), _boardRect.getMidY());
    engine::Node* boardParent = _board->getParent();
    const int boardZ = _board->getLocalZOrder();

    _planerCanvas = RZCanvas::create();
    if (_planerCanvas) {
        _planerCanvas->setTouchDrawEnabled(false);
        _planerCanvas->setEnabled(false, true);
        _planerCanvas->setVisible(false);
        _planerCanvas->setCanvasSize(static_cast<int>(_boardRect.size.width),
                                     static_cast<int>(_boardRect.size.height));
        _planerCanvas->setIgnoreAnchorPointForPosition(false);
        _planerCanvas->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        _planerCanvas->setPosition(centre);
        if (RZPen* pen = RZPen::create("pen/solid_brush.png")) {
            pen->setPenSize(3.f);
            _planerCanvas->setPen(pen);
        }
        _planerCanvas->setTouchDrawOffset(engine::Vec2(20.f, -50.f), true);
        if (engine::Sprite* picture = _planerCanvas->getCanvasSprite()) {
            picture->setBlendFunc(kKeepUnderStroke);
            picture->setVisible(true);
        }
        boardParent->addChild(_planerCanvas, boardZ + 1);
    }
    _boardRender = boardSizedRender(_boardRect);
    if (_boardRender) {
        _boardRender->setPosition(centre);
        _boardRender->getSprite()->getTexture()->setAntiAliasTexParameters();
        boardParent->addChild(_boardRender, boardZ + 2);
    }
    if (_fineWoodCopy) {
        _fineWoodCopy->setIgnoreAnchorPointForPosition(false);
        _fineWoodCopy->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        _fineWoodCopy->setPosition(centre);
        _fineWoodCopy->setOpacity(0);
        boardParent->addChild(_fineWoodCopy, boardZ + 3);
    }
    _step = kPlanerTravel;
    _movePlaner();
}

// Moves the planer to the start of the first lane. On arrival it opens a stroke and sets kPlaning;
// until then onScreenWillMoveTo ignores drags. The hand's tool tip and adsorb are switched off
// here and restored in setUpPolisher.
void P001::_movePlaner() {
    if (VimsyHand* hand = getToolHand()) {
        hand->noToolTip();
        hand->noToolAdsorb();
    }
    if (_lanePoints.empty()) return;
    _planer->setEnabled(false, true);
    _planer->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    _planer->runAction(
        engine::Sequence::create(engine::MoveTo::create(0.5f, worldToParent(_planer, _lanePoints.front())),
                                 engine::CallFunc::create([this] {
                                     if (_planerCanvas) _planerCanvas->setTouchDrawEnabled(true);
                                     planerTouch(kBegan);
                                     _step = kPlaning;
                                 })));
}

void P001::nextLane() {
    _step = kWait;
    if (_planerArrow) {
        _planerArrow->stopTipAni();
        _planerArrow->playTipAni(TQAniTypeArrowSlide, true, 3.f, 3.f, 1.f);
    }
    // A finished lane takes its two points with it; min covers a shorter list. Six points make
    // three lanes, and after the third the list is empty and the step becomes kPlaningDone. A
    // single point left over is no lane.
    _lanePoints.erase(_lanePoints.begin(), _lanePoints.begin() + std::min<size_t>(2, _lanePoints.size()));
    if (_lanePoints.size() < 2) {
        if (_planerArrow) _planerArrow->stopTipAni();
        _step = kPlaningDone;
        return;
    }
    _planer->setAnchorPoint(engine::Vec2(0.5f, 0.8f));
    _planer->runAction(
        engine::Sequence::create(engine::MoveTo::create(0.5f, worldToParent(_planer, _lanePoints.front())),
                                 engine::CallFunc::create([this] {
                                     if (_planerCanvas) _planerCanvas->setTouchDrawEnabled(true);
                                     planerTouch(kBegan);
                                     if (_screenTouchLayer) _screenTouchLayer->setEnabled(true, true);
                                     _step = kPlaning;
                                 })));
}

// Swaps the strokes for the complete planed picture, which also covers spots the planer missed.
// The wait of 0.55 s outlasts the 0.5 s fade, so kPolisherSetUp comes when the fade is over.
void P001::planingDone() {
    _step = kWait;
    if (_boardRender) {
        // The texture's colour is already multiplied by alpha, so the fade has to scale colour as
        // well as alpha.
        _boardRender->getSprite()->setOpacityModifyRGB(true);
        _boardRender->getSprite()->runAction(engine::FadeOut::create(0.5f));
    }
    if (_fineWoodCopy) _fineWoodCopy->runAction(engine::FadeIn::create(0.2f));
    Interaction::hide(_planer, 1, 0.f, 1.f, kNoPoint, false, nullptr, nullptr);
    runAction(engine::Sequence::create(engine::DelayTime::create(0.55f), engine::CallFunc::create([this] {
                                           playToneUnlessPlaying();
                                           playStepParticle(_board);
                                           _step = kPolisherSetUp;
                                       })));
}

// ---- Polisher

void P001::setUpPolisher() {
    _light = plainSprite("game/p001_park1/board_light.png");
    if (_light) {
        _light->retain();
        _lightCopy = dynamic_cast<RZSprite*>(_light->clone(false, true));
    }
    // The board itself takes on the planed texture, so the copy above it can be hidden without a
    // visible change. The render texture, faded out in planingDone, is made opaque and emptied for
    // reuse by the polish.
    if (_fineWood && _board) _board->setTexture(_fineWood->getTexture());
    if (_boardRender) _boardRender->getSprite()->setOpacity(255);
    if (_fineWoodCopy) _fineWoodCopy->setVisible(false);
    if (_planerCanvas) {
        _planerCanvas->setTouchDrawEnabled(true);
        _planerCanvas->setEnabled(true, true);
        _planerCanvas->clear(0.f, 0.f, 0.f, 0.f);
        if (RZPen* pen = RZPen::create("game/p001_park1/brush.png")) {
            pen->setPenSize(1.f);
            _planerCanvas->setPen(pen);
        }
        _planerCanvas->setTouchDrawOffset(engine::Vec2(-50.f, -20.f), true);
    }
    if (_boardRender) {
        _boardRender->clear(0.f, 0.f, 0.f, 0.f);
        renderNow();
        if (_fineWoodCopy) _boardRender->setLocalZOrder(_fineWoodCopy->getLocalZOrder() + 1);
    }
    _polisher = _closeUp->getSubLayer("polisherLayer");
    _polisherBoard = _closeUp->getSubNode("polisherBoard");
    if (_polisher) {
        _polisherAnim = _closeUp->getSubSkeleton("polisherAnim");
        if (VimsyHand* hand = getToolHand()) {
            hand->addToolWithNode(
                _polisher, "polisherLayer", engine::Vec2(0.f, 0.f), 0,
                [this](engine::Node* n, RZTouchEvent* e) { return onPolisherTouchAble(n, e); },
                [this](engine::Node* n, RZTouchEvent* e) { return onPolisherWillMoveTo(n, e); },
                [this](engine::Node* n, RZTouchEvent* e) { onPolisherTouchEnded(n, e); });
            hand->restoreToolTip();
            hand->restoreToolAdsorb();
            hand->showTool("polisherLayer", 0.f);
        }
    }
    if (_lightCopy && _board) {
        _lightCopy->setIgnoreAnchorPointForPosition(false);
        _lightCopy->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        _lightCopy->setPosition(engine::Vec2(_boardRect.getMidX(), _boardRect.getMidY()));
        _lightCopy->setOpacity(0);
        _board->getParent()->addChild(_lightCopy, _board->getLocalZOrder() + 5);
    }
    _polisherHightDraw();
    _step = kPolishing;
}

bool P001::onPolisherTouchAble(engine::Node*, RZTouchEvent* event) {
    if (_step != kPolishing) return true;
    // Created on the first touch and kept for the whole stage with a retain, which
    // onPolisherWillMoveTo releases once the polish is complete.
    if (!_polishParticle) {
        _polishParticle =
            GameUtils::playParticle(_polisher, "particles/polish.plist", engine::Vec2(-50.f, 150.f), true);
        if (_polishParticle) {
            _polishParticle->retain();
            _polishParticle->setLocalZOrder(_polisher->getLocalZOrder() - 1);
            _polishParticle->setVisible(true);
        }
    }
    if (_planerCanvas) {
        _planerCanvas->setTouchDrawEnabled(true);
        _planerCanvas->doTouchBegan(event->touch);
    }
    _lastCoverageTest = RZUtils::millisecond();
    if (_polisherAnim) _polisherAnim->playAnimation("aniAction", true, 0);
    return true;
}

// Strokes the canvas, redraws the shine and places the tool itself, which is why every path
// returns false. At intervals of more than 800 ms it tests for over 80 percent coverage; _overlap
// is left for pollPolishing, which shows the particles.
bool P001::onPolisherWillMoveTo(engine::Node*, RZTouchEvent* event) {
    if (_step != kPolishing) return false;
    playUnlessPlaying("P003:002");
    engine::Node* polisherAnchor = _closeUp->getSubNodeIn(_polisher, "polisher_anchor");
    auto* boardBase = RZBase::convertToRZBase(_polisherBoard);
    auto* anchorBase = RZBase::convertToRZBase(polisherAnchor);
    _overlap = boardBase && anchorBase &&
               boardBase->getContentRectInWorld().intersectsRect(anchorBase->getContentRectInWorld());
    if (_planerCanvas) _planerCanvas->doTouchMoved(event->touch);
    _polisherHightDraw();
    const int64_t now = RZUtils::millisecond();
    if (now - _lastCoverageTest > kPolishTestMs) {
        if (_isPaintComplete(80.f)) {
            Common::sound.stop("P003:002");
            if (_polishParticle) {
                _polishParticle->removeFromParent();
                _polishParticle->release();
                _polishParticle = nullptr;
            }
            // The step changes before the touch is ended, so an onPolisherTouchEnded that follows
            // finds the stage over and returns at once. The null particle pointer likewise stops
            // pollPolishing.
            _step = kPolished;
            _polisher->endThisTouch(event->touch);
            return false;
        }
        _lastCoverageTest = now;
    }
    engine::Vec2 at = event->touch->getLocation();
    const float winHeight = engine::Director::getInstance()->getWinSize().height;
    // Keeps the tool from leaving over the top edge: in a window 640 high, a touch at 700 places
    // it at 640.
    if (at.y > winHeight) at.y = winHeight;
    _polisher->setPosition(worldToParent(_polisher, at));
    return false;
}

void P001::onPolisherTouchEnded(engine::Node*, RZTouchEvent* event) {
    if (_step != kPolishing) return;
    if (_planerCanvas) {
        _planerCanvas->doTouchEnded(event->touch);
        _planerCanvas->setTouchDrawEnabled(false);
    }
    _overlap = false;
    if (_polisherAnim) {
        _polisherAnim->stopAllAnimation();
        _polisherAnim->playAnimation("aniIdle", true, 0);
    }
    Common::sound.stop("P003:002");
}

// Keeps the particles with the polisher, shown while it overlaps the board. onPolisherTouchEnded
// clears _overlap, so they vanish on the next poll after release.
void P001::pollPolishing() {
    if (!_polishParticle) return;
    if (!_overlap) {
        _polishParticle->setVisible(false);
        return;
    }
    _polishParticle->setVisible(true);
    _polishParticle->setPosition(worldToParent(_polishParticle, worldPositionOf(_polisher)) -
                                 engine::Vec2(50.f, 70.f));
}

// Fades the shining board in over 0.5 s, then sweeps a light across it for a second before
// kPaintingSetUp. Without _lightCopy it goes on at once; without _streamLight the second still
// passes but no sweep is drawn.
void P001::polished() {
    _step = kWait;
    if (VimsyHand* hand = getToolHand()) hand->setToolOnComplete();
    if (!_lightCopy) {
        _step = kPaintingSetUp;
        return;
    }
    _lightCopy->setOpacity(0);
    _lightCopy->runAction(engine::Sequence::create(
        engine::FadeIn::create(0.5f), engine::CallFunc::create([this] {
            playToneUnlessPlaying();
            playStepParticle(_board);
            _savedLightState = _lightCopy->getProgramState();
            if (_savedLightState) _savedLightState->retain();
            if (_streamLight) {
                _streamLight->setUniformFloat("factor", 0.2f);
                _streamLight->setUniformFloat("width", 0.3f);
                _streamLight->setUniformVec3("color", engine::Vec3(1.f, 1.f, 1.f));
                _streamLight->setUniformFloat("offset", 0.f);
                _lightCopy->setProgramState(_streamLight);
            }
            Common::sound.play("P001:016");
            _sweepTime = 0.f;
            _closeUp->unschedule("updateoffset");
            _closeUp->schedule(
                [this](float dt) {
                    _sweepTime += dt;
                    // offset runs at twice the elapsed time, so 0.25 s gives 0.5 and 1 s gives 2.
                    // The first tick past 1 s restores the saved state and opens the next step.
                    if (_sweepTime <= 1.f) {
                        if (_streamLight) _streamLight->setUniformFloat("offset", _sweepTime * 2.f);
                        return;
                    }
                    _closeUp->unschedule("updateoffset");
                    _lightCopy->setProgramState(_savedLightState);
                    _step = kPaintingSetUp;
                },
                0.01f, "updateoffset");
        })));
}

// ---- Painting

RZSprite* P001::paintOf(RZSprite* brush) const {
    const int tag = brush->getTag();
    const size_t index = tag >= 2 ? static_cast<size_t>(tag - 1) : 0;
    return index < _paints.size() ? _paints[index] : nullptr;
}

void P001::setUpPainting() {
    _step = kWait;
    if (_planerCanvas) {
        _planerCanvas->removeFromParent();
        _planerCanvas = nullptr;
    }
    if (_screenTouchLayer) _screenTouchLayer->setEnabled(true, true);
    if (_lightCopy && _board) _board->setTexture(_lightCopy->getTexture());
    // An image of the finished board, which onScreenWillMoveTo uses to tell wood from transparent
    // places under the finger.
    _boardImage = GameUtils::createImageFromNode(_board, engine::Size(1.f, 1.f));
    const engine::Vec2 centre(_boardRect.getMidX(), _boardRect.getMidY());
    if (_boardRender) {
        _boardRender->getSprite()->setOpacity(255);
        if (_lightCopy) _lightCopy->setVisible(false);
        _boardRender->clear(0.f, 0.f, 0.f, 0.f);
        renderNow();
    }
    _paintCanvas = RZCanvas::create();
    if (_paintCanvas && _board) {
        _paintCanvas->setVisible(false);
        _paintCanvas->setCanvasSize(static_cast<int>(_boardRect.size.width),
                                    static_cast<int>(_boardRect.size.height));
        _paintCanvas->setIgnoreAnchorPointForPosition(false);
        _paintCanvas->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        _paintCanvas->setPosition(centre + engine::Vec2(1.f, 1.f));
        if (RZPen* pen = RZPen::create("pen/solid_brush.png")) {
            pen->setPenSize(0.6f);
            _paintCanvas->setPen(pen);
        }
        if (engine::Sprite* picture = _paintCanvas->getCanvasSprite()) {
            picture->setBlendFunc(kKeepUnderStroke);
            picture->setVisible(true);
        }
        _board->getParent()->addChild(_paintCanvas, _board->getLocalZOrder() + 1);
    }
    _strokeRender = boardSizedRender(_boardRect);
    if (_strokeRender) {
        _strokeRender->setPosition(centre + engine::Vec2(0.f, 1.f));
        _strokeRender->getSprite()->getTexture()->setAntiAliasTexParameters();
        // It is not added to the scene, so the retain keeps it alive; its sprite is hidden and
        // _paintingDraw shows it for the moment of drawing.
        _strokeRender->retain();
        _strokeRender->getSprite()->setVisible(false);
    }
    if (_boardRender && _lightCopy) _boardRender->setLocalZOrder(_lightCopy->getLocalZOrder() + 100);
    if (_brushList) {
        if (_boardRender) _brushList->setLocalZOrder(_boardRender->getLocalZOrder() + 1);
        _brushList->setFirstPageLoaded(true);
        _brushList->setEnabled(true, true);
        stopAndPlay("Common:ui_move_in");
        const engine::Vec2 saved = _brushList->getSavedPosition();
        _brushList->runAction(engine::Sequence::create(
            engine::EaseOut::create(
                engine::MoveTo::create(0.8f, engine::Vec2(saved.x, _brushList->getPositionY())), 1.f),
            engine::EaseBackOut::create(engine::MoveTo::create(2.f, saved)),
            RZActionSetEnabled::create(true, true)));
        // The loop number just builds the name, eraser for 0 and brush_01 to brush_08 after it.
        // The tag that onBrushTouchAble and paintOf read is the node's own.
        for (int tag = 0; tag <= 8; ++tag) {
            char name[16];
            if (tag == 0)
                std::snprintf(name, sizeof name, "eraser");
            else
                std::snprintf(name, sizeof name, "brush_%02d", tag);
            RZSprite* brush = _closeUp->getSubSprite(name);
            if (!brush) continue;
            brush->saveCurrentProperties();
            brush->setClickAble(true);
            brush->noClickMoveEffect();
            brush->setOnTouchAble(
                [this](engine::Node* n, RZTouchEvent* e) { return onBrushTouchAble(n, e); });
            brush->setOnWillMoveTo(
                [this](engine::Node* n, RZTouchEvent* e) { return onBrushWillMoveTo(n, e); });
            brush->setOnTouchEnded([this](engine::Node* n, RZTouchEvent* e) { onBrushTouchEnded(n, e); });
        }
    }
    // Each entry carries the retain given to it below, so it is released before the list is
    // refilled.
    for (RZSprite* paint : _paints) paint->release();
    _paints.clear();
    const float hues[5] = {-93.f, -39.f, 23.f, 96.f, 168.f};
    for (int tag = 0; tag < 8; ++tag) {
        RZSprite* paint = nullptr;
        // Paints 0 to 4 are hue shifts of the board copy that boardReady kept; 5 to 7 load board01
        // to board03. An empty sprite takes the place of a failed one, so the indexes used by
        // paintOf do not shift.
        if (tag < 5) {
            if (_boardCopy)
                paint = HSLSprGenerator::getInstance()->generateSprbyHS(_boardCopy, hues[tag], 0.f, 0.f);
        } else {
            char file[48];
            std::snprintf(file, sizeof file, "game/p001_park1/board%02d.png", tag - 4);
            paint = RZSprite::create(file, true);
        }
        if (!paint) paint = RZSprite::create();
        paint->setTag(tag);
        paint->setAnchorPoint(engine::Vec2(0.f, 0.f));
        paint->setIgnoreAnchorPointForPosition(true);
        paint->setPosition(engine::Vec2(0.f, 0.f));
        paint->retain();
        _paints.push_back(paint);
    }
    _step = kPainting;
}

// Slides the chosen brush out by 50 and sends the previous one back to its saved place. Emptying
// the canvas keeps leftover strokes from being drawn in the new paint. Touching the brush already
// in use changes nothing.
bool P001::onBrushTouchAble(engine::Node* node, RZTouchEvent*) {
    if (_step != kPainting) return true;
    auto* brush = dynamic_cast<RZSprite*>(node);
    if (!brush || brush == _currentBrush) return true;
    stopAndPlay("P001:007");
    if (_currentBrush) {
        _currentBrush->stopAllActions();
        _currentBrush->runAction(engine::MoveTo::create(0.3f, _currentBrush->getSavedPosition()));
    }
    brush->stopAllActions();
    brush->runAction(engine::MoveBy::create(0.3f, engine::Vec2(50.f, 0.f)));
    _currentBrush = brush;
    if (_paintCanvas) _paintCanvas->clear(0.f, 0.f, 0.f, 0.f);
    renderNow();
    _eraser = brush->getTag() == 0;
    // Off while the finger is on a brush, so the same touch does not paint; onBrushTouchEnded
    // turns it on again.
    if (_screenTouchLayer) _screenTouchLayer->setEnabled(false, true);
    return true;
}

bool P001::onBrushWillMoveTo(engine::Node*, RZTouchEvent*) {
    return false;
}

void P001::onBrushTouchEnded(engine::Node*, RZTouchEvent*) {
    if (_screenTouchLayer) _screenTouchLayer->setEnabled(true, true);
}

// kNewBackboard comes once the brush list has slid out, after 1.7 s, or at once when there is no
// list.
void P001::endPainting() {
    _step = kWait;
    if (_board) GameUtils::playParticle(_board, "particles/change02.plist", engine::Vec2(0.f, 0.f), true);
    playToneUnlessPlaying();
    if (!_brushList) {
        _step = kNewBackboard;
        return;
    }
    _brushList->runAction(engine::Sequence::create(
        engine::EaseIn::create(engine::MoveTo::create(1.7f, engine::Vec2(_brushList->getPositionX() - 500.f,
                                                                         _brushList->getPositionY())),
                               1.f),
        RZActionSetEnabled::create(false, false),
        engine::CallFunc::create([this] { _step = kNewBackboard; })));
}

// ---- The close-up touch layer: planing lanes and painting strokes

bool P001::onScreenTouchAble(engine::Node*, RZTouchEvent* event) {
    if (_step == kPlaning) {
        if (_planerArrow) _planerArrow->stopTipAni();
    } else if (_step == kPainting && _paintCanvas) {
        _lastPaintTest = RZUtils::millisecond();
        if (RZPen* pen = _paintCanvas->getPen()) pen->setPenSize(0.6f);
        _paintCanvas->setTouchDrawEnabled(true);
        _paintCanvas->doTouchBegan(event->touch);
        _paintingDraw();
    }
    return true;
}

bool P001::onScreenWillMoveTo(engine::Node*, RZTouchEvent* event) {
    if (_step == kPlaning && _planer) {
        playUnlessPlaying("P001:010");
        const engine::Vec2 p = worldPositionOf(_planer);
        const int64_t now = RZUtils::millisecond();
        // _lastPlanerMove is renewed below with each step of the planer, so new particles start
        // when it moves after a rest of more than 150 ms, not at a steady rate.
        if (now - _lastPlanerMove > kPlanerParticleMs) {
            if (engine::ParticleSystemQuad* particle =
                    GameUtils::playParticle(_planer, "particles/plane.plist", engine::Vec2(0.f, 0.f), true)) {
                // The lambda holds a plain pointer, so the planer has to outlive the particles
                // that follow it.
                engine::Node* planer = _planer;
                particle->schedule(
                    [particle, planer](float) { particle->setPosition(planer->getPosition()); },
                    "followPlaner");
            }
        }
        const engine::Touch* touch = event->touch;
        // The planer follows the finger's change in height at nine tenths and keeps its x: at y
        // 200, a drag from 100 to 120 moves it to 218. It cannot go below the lane's start;
        // passing the lane's end closes the stroke and sets kNextLane.
        float y = p.y + 0.9f * (touch->getLocation().y - touch->getPreviousLocation().y);
        if (!_lanePoints.empty() && y < _lanePoints[0].y) y = _lanePoints[0].y;
        if (_lanePoints.size() >= 2 && y > _lanePoints[1].y) {
            Common::sound.stop("P001:010");
            _screenTouchLayer->cancelThisTouch(event->touch);
            _screenTouchLayer->setEnabled(false, true);
            if (_planerCanvas) {
                planerTouch(kEnded);
                _planerCanvas->setTouchDrawEnabled(false);
            }
            _step = kNextLane;
            return false;
        }
        _planer->setPosition(worldToParent(_planer, engine::Vec2(p.x, y)));
        planerTouch(kMoved);
        _plannerDarkDraw();
        _lastPlanerMove = now;
    } else if (_step == kPainting && _paintCanvas) {
        _paintCanvas->doTouchMoved(event->touch);
        const int64_t now = RZUtils::millisecond();
        // The button can also go away again, because the eraser lowers the coverage. The test runs
        // before _paintingDraw, so this move's stroke is counted at a later test.
        if (now - _lastPaintTest > kPaintTestMs) {
            engine::Node* next = getNextButton();
            const bool shown = next && next->isVisible();
            const bool enough = _canShowNextButton();
            if (enough && !shown)
                showNextButton();
            else if (!enough && shown)
                hideNextButton();
            _lastPaintTest = now;
        }
        _paintingDraw();
        if (_board && _boardImage) {
            engine::Vec2 at = _board->convertToNodeSpace(event->touch->getLocation());
            // Clamped to the last valid pixel, 299 for an image 300 wide, so a finger beside the
            // board reads its nearest edge pixel. The casts then drop the fraction, 12.8 becoming
            // 12.
            at.x = std::clamp(at.x, 0.f, static_cast<float>(_boardImage->getWidth() - 1));
            at.y = std::clamp(at.y, 0.f, static_cast<float>(_boardImage->getHeight() - 1));
            at = engine::Vec2(static_cast<float>(static_cast<int>(at.x)),
                              static_cast<float>(static_cast<int>(at.y)));
            if (now - _lastPaintSound > kPaintSoundMs &&
                GameUtils::isTransparentPoint(_boardImage, at) == 0) {
                const char* key = _eraser ? "P001:015" : "P001:008";
                if (!Common::sound.isPlaying(key)) stopAndPlay(key);
                _lastPaintSound = now;
            }
        }
    }
    return false;
}

void P001::onScreenTouchEnded(engine::Node*, RZTouchEvent* event) {
    if (_step == kPlaning) {
        if (_planerCanvas) {
            planerTouch(kEnded);
            _planerCanvas->setTouchDrawEnabled(false);
        }
        if (_planerArrow) _planerArrow->playTipAni(TQAniTypeArrowSlide, true, 3.f, 3.f, 1.f);
        Common::sound.stop("P001:010");
    } else if (_step == kPainting && _paintCanvas) {
        _paintCanvas->doTouchEnded(event->touch);
        _paintCanvas->setTouchDrawEnabled(false);
        // Strokes drawn during the moves are already in _boardRender, so the canvas can be emptied
        // and the next touch starts blank.
        _paintCanvas->clear(0.f, 0.f, 0.f, 0.f);
        renderNow();
        Common::sound.stop("P001:008");
    }
}

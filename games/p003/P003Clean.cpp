// The wiping: the dirt lives in a render texture; the sponge's path, recorded by a hidden canvas,
// takes it away wherever it passed. Done when at most a tenth of the dirt is left.
#include "core/bubble/TipArrowSprite.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/effects/QvRender.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/sound/Common.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/canvas/RZCanvas.h"
#include "framework/canvas/RZPen.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p003/P003.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// The result is the old pixel times (1 - source alpha), and the source's colour adds nothing.
// Where a stroke has alpha 0.25, 75% of the dirt stays; at alpha 1 none does.
const engine::BlendFunc kWipeAway{engine::blend::ZERO, engine::blend::ONE_MINUS_SRC_ALPHA};
const engine::Size kWhole(1.f, 1.f);
}  // namespace

void P003::cleanSetUp(RZSprite* lastBlock) {
    if (!_blot) return;
    // The layers stack upwards from the last block. If that has order 10, the blot gets 1009, the
    // dirt texture 1010 (set in initRender) and the board 11010, so the board slides out above the
    // dirt.
    _blot->setLocalZOrder(lastBlock->getLocalZOrder() + 999);
    // Must come before the board is reordered, because the board's order is taken from
    // _dirtRender.
    initRender(_blot);
    Node* board = _popup->getSubNode("board");
    if (board && _dirtRender) board->setLocalZOrder(_dirtRender->getLocalZOrder() + 10000);
    Common::sound.play("Common:move", 0.f, 0.5f, false, nullptr, 1.f);
    _popup->playAnimation("board_out", false, false, nullptr, nullptr);
    // Waits for the board's exit plus half a second, then fades in the blot itself. The texture
    // takes its place only once the fade is over.
    _popup->runAction(Sequence::create(
        DelayTime::create(_popup->getAnimationDuration("board_out") + 0.5f), CallFunc::create([this, board] {
            _blot->setVisible(true);
            _blot->setOpacity(0);
            _blot->runAction(Sequence::create(engine::FadeIn::create(1.f), CallFunc::create([this, board] {
                                                  _blot->setVisible(false);
                                                  if (_dirtRender) _dirtRender->setVisible(true);
                                                  if (board) board->setVisible(false);
                                                  // Counted after the fade-in, when the blot is back
                                                  // at full opacity; at the opacity 0 set above there
                                                  // would be no dirt to count.
                                                  initNotAlphaPixelCountArray();
                                                  runAction(Sequence::create(
                                                      DelayTime::create(0.5f), CallFunc::create([this] {
                                                          _toolHand->showTool("clean", 0.f);
                                                          // Set together with showing the sponge. Until then a
                                                          // release in onCleanTouchEnded cannot finish the
                                                          // stage.
                                                          _cleanActive = true;
                                                      }),
                                                      nullptr));
                                              }),
                                              nullptr));
        }),
        nullptr));
}

// The wipe lands where the sponge is drawn: the tool is carried by its corner under the finger,
// and its sponge sits inside it.
Vec2 P003::spongeOffset() const {
    Node* tool = _popup ? _popup->getSubNode("clean") : nullptr;
    Node* sponge = tool ? tool->getChildByName("clean") : nullptr;
    if (!sponge) return Vec2::ZERO;
    // The sponge's position is in the tool's unscaled units, so it is multiplied by the tool's
    // scale: (40, 30) at scale 0.5 gives an offset of (20, 15).
    return Vec2(sponge->getPositionX() * tool->getScaleX(), sponge->getPositionY() * tool->getScaleY());
}

// Builds the two surfaces of the wipe, both the size of the dirt's box: the texture that holds the
// dirt and the canvas that records the strokes. Then it draws the dirt into the texture once.
void P003::initRender(RZSprite* sprite) {
    // Kept for the whole stage, since onCleanWillMoveTo draws the strokes with this same
    // rectangle.
    _cleanRect = sprite->getBoundingBox();
    const Vec2 centre(_cleanRect.getMidX(), _cleanRect.getMidY());
    // The casts drop fractions: a box 300.7 wide gives surfaces 300 wide.
    const int w = static_cast<int>(_cleanRect.size.width);
    const int h = static_cast<int>(_cleanRect.size.height);
    const int z = sprite->getLocalZOrder() + 1;
    _dirtRender = engine::RenderTexture::create(w, h);
    if (_dirtRender) {
        _dirtRender->setIgnoreAnchorPointForPosition(true);
        _dirtRender->setAnchorPoint(Vec2(0.5f, 0.5f));
        _dirtRender->setVisible(false);
        // With the anchor ignored the texture's corner stands at its position: the corner goes on
        // the dirt's corner, so the texture covers the dirt it was drawn from.
        _dirtRender->setPosition(_cleanRect.origin);
        _dirtRender->getSprite()->getTexture()->setAntiAliasTexParameters();
        _popup->addChild(_dirtRender, z);
    }
    _canvas = RZCanvas::create();
    if (_canvas) {
        _canvas->setCanvasSize(w, h);
        // Unlike the texture, the canvas honours its anchor, so it is placed by the centre of the
        // box rather than by its corner.
        _canvas->setIgnoreAnchorPointForPosition(false);
        _canvas->setAnchorPoint(Vec2(0.5f, 0.5f));
        _canvas->setPosition(centre);
        // The strokes serve only as a mask for the dirt and are not meant to be seen themselves.
        _canvas->setVisible(false);
        _canvas->setTouchDrawOffset(spongeOffset(), true);
        _popup->addChild(_canvas, z);
        if (RZPen* pen = RZPen::create("pen/solid_brush.png")) {
            pen->setPenSize(2.f);
            _canvas->setPen(pen);
        }
        // The blend sits on the canvas's own sprite, so drawing the canvas into the dirt texture
        // erases instead of painting.
        if (engine::Sprite* picture = _canvas->getCanvasSprite()) picture->setBlendFunc(kWipeAway);
    }
    sprite->setVisible(false);
    QvRender::render(_dirtRender, sprite, sprite->getBoundingBox());
}

void P003::initNotAlphaPixelCountArray() {
    if (!_blot) return;
    const engine::Rect box = _blot->getBoundingBox();
    // A separate texture is used for the count, so the dirt that the player wipes is not touched.
    // If it can't be created, _initialDirt keeps its earlier value.
    engine::RenderTexture* alone =
        engine::RenderTexture::create(static_cast<int>(box.size.width), static_cast<int>(box.size.height));
    if (!alone) return;
    QvRender::render(alone, _blot, box);
    _initialDirt = QvRender::getNotAlphaPixelCount(alone);
}

int P003::getDirtLeftCount() const {
    // -1 stands for no texture at all, which a caller can tell from 0, nothing left.
    return _dirtRender ? QvRender::getNotAlphaPixelCount(_dirtRender) : -1;
}

bool P003::onCleanTouchAble(Node* node, RZTouchEvent* event) {
    if (auto* sponge = dynamic_cast<RZSkeletonAnimation*>(node->getChildByName("clean")))
        sponge->playAnimation("aniAct", true, 0);
    Common::sound.play("P003:002", 0.f, 0.f, true, nullptr, 1.f);
    Common::sound.play("Common:touch");
    if (_canvas && event && event->touch) {
        // Drawing is switched on before the touch is handed over, and onCleanTouchEnded goes the
        // other way round: it ends the stroke first and then switches drawing off.
        _canvas->setTouchDrawEnabled(true, false, false, false);
        _canvas->doTouchBegan(event->touch);
    }
    _cleanTouchDown = true;
    return true;
}

bool P003::onCleanWillMoveTo(Node* node, RZTouchEvent* event) {
    Node* sponge = node->getChildByName("clean");
    Node* area = node->getChildByName("touchLayer");
    if (sponge && area && _blot) {
        // Dust flies only while the tool's touch area overlaps the blot's box, whether or not
        // there is still dirt at that spot.
        if (GameUtils::isNodeIntersectOtherNode(area, _blot, kWhole, kWhole))
            GameUtils::onPlayParticle(sponge, "dust03", Vec2::ZERO, "dust03", -9999);
        else
            GameUtils::pauseParticle(sponge, "dust03");
    }
    if (_canvas && _dirtRender && event && event->touch && _canvas->isTouchDrawing()) {
        // The stroke is extended first, so the picture drawn into the dirt on the next line
        // already includes this move.
        _canvas->doTouchMoved(event->touch);
        QvRender::render(_dirtRender, _canvas, _cleanRect);
    }
    return true;
}

void P003::onCleanTouchEnded(Node* node, RZTouchEvent* event) {
    if (auto* sponge = dynamic_cast<RZSkeletonAnimation*>(node->getChildByName("clean"))) {
        sponge->stopAllAnimation();
        GameUtils::pauseParticle(sponge, "dust03");
    }
    Common::sound.stop("P003:002");
    if (_canvas && event && event->touch) {
        _canvas->doTouchEnded(event->touch);
        _canvas->setTouchDrawEnabled(false);
    }
    _cleanTouchDown = false;
    // The dirt is counted only when the finger lifts, not on each move. A surface wiped clean
    // therefore ends the stage at the release.
    if (_cleanActive && isCleanComplete()) cleanComplete();
}

bool P003::isCleanComplete() const {
    // Without a texture there is nothing to measure, and the stage does not count as done.
    if (!_dirtRender) return false;
    return isCleanEnough(QvRender::getNotAlphaPixelCount(_dirtRender), _initialDirt);
}

void P003::cleanComplete() {
    Common::sound.stop("P003:002");
    // Cleared at once, so another release during the closing sequence cannot start it a second
    // time.
    _cleanActive = false;
    if (_dirtRender) {
        engine::RenderTexture* dirt = _dirtRender;
        // A render texture holds colours already multiplied by alpha, so the fade has to scale the
        // colour along with the opacity; otherwise the dirt would stay too bright while fading.
        dirt->getSprite()->setOpacityModifyRGB(true);
        dirt->getSprite()->runAction(Sequence::create(
            engine::FadeOut::create(0.5f), CallFunc::create([dirt] { dirt->setVisible(false); }), nullptr));
    }
    // The delays add up: the tool is put away at 0.6 s, the particles play at 1.6 s, the change
    // back to the scene starts at 3.6 s, the crack is hidden at 5.1 s and completeAll runs at 6.6
    // s.
    runAction(Sequence::create(
        DelayTime::create(0.6f), CallFunc::create([this] { _toolHand->setToolOnComplete(); }),
        DelayTime::create(1.f), CallFunc::create([this] { playStepParticle(_popup, Vec2::ZERO); }),
        DelayTime::create(2.f), CallFunc::create([this] {
            initHand(true);
            gameInsideTransitionFade(_sceneLayout, _popupDialog, 1.f, engine::Color4B(255, 255, 255, 255));
        }),
        DelayTime::create(1.5f), CallFunc::create([this] {
            if (Node* crack = _sceneLayout->getSubNode("bridge_crack")) crack->setVisible(false);
            if (Node* point = _sceneLayout->getSubNode("bridge_piont"))
                GameUtils::playParticle(point, "particles/correct01.plist", Vec2::ZERO, true);
        }),
        DelayTime::create(1.5f), CallFunc::create([this] { completeAll(); }), nullptr));
}

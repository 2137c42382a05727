/*
 * Runs the thread-catching and needle-dragging parts of the game. bgBlurIn puts a blurred snapshot
 * of the scene behind the needle layer and bgBlurOut takes it away. rightHandAction keeps the hand
 * wandering by calling itself after each move; catchThread breaks that loop and passes to
 * checkNeedleicon, which moves on to the next step or starts the wandering again. The needle
 * callbacks snap the dragged needle to a hole and remember it in _selectedHole, which
 * chechHoleList later takes off the list.
 */
#include <algorithm>

#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/textures/Texture2D.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/sprites/RZSpriteShaderBlurQuick.h"
#include "framework/utils/RZUtils.h"
#include "games/p005/P005.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
const engine::Size kAsIs(1.f, 1.f);

// Nodes with different parents exchange positions through world space; without a parent the
// position is returned as it stands.
Vec2 worldOf(Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}
}  // namespace

// Works in two offscreen passes: the layout is drawn into `stage`, then that picture goes through
// the blur shader into `blurred`, whose texture becomes _blur. Without a needle layer or a usable
// visible size it does nothing.
void P005::bgBlurIn() {
    Node* needleLayer = _sceneLayout->getSubNode("needleLayer");
    if (!needleLayer) return;
    if (auto* moving = _sceneLayout->getSubLayer("movingLayer")) moving->setClipEnabled(false);
    const int width = static_cast<int>(_visibleSize.width);
    const int height = static_cast<int>(_visibleSize.height);
    if (width <= 0 || height <= 0) return;
    engine::RenderTexture* stage = engine::RenderTexture::create(width, height);
    engine::RenderTexture* blurred = engine::RenderTexture::create(width, height);
    if (!stage || !blurred) return;
    stage->setPosition(Vec2(_winSize.width / 2.f, _winSize.height / 2.f));

    // The needle layer is still out of view; the stage alone is drawn.
    const Vec2 saved = _sceneLayout->getPosition();
    // Centres the layout in the texture for the drawing only; its place on screen is restored
    // right after.
    _sceneLayout->setPosition(Vec2(_visibleSize.width / 2.f, _visibleSize.height / 2.f));
    stage->beginWithClear(0.f, 0.f, 0.f, 0.f);
    _sceneLayout->visit();
    stage->end();
    _sceneLayout->setPosition(saved);
    // Carries out the first pass now, because the second one reads the texture it fills.
    engine::Director::getInstance()->getRenderer()->render();

    engine::Sprite* picture = stage->getSprite();
    engine::Texture2D* texture = picture->getTexture();
    if (engine::GLProgram* program = RZSpriteShaderBlurQuick::getShader()) {
        engine::ProgramState* state = engine::ProgramState::create(program);
        if (state) {
            // The shader gets the size of one texel, not of the picture: a texture 1000 pixels
            // wide gives 0.001.
            state->setUniformVec2("resolution", Vec2(1.f / static_cast<float>(texture->getPixelsWide()),
                                                     1.f / static_cast<float>(texture->getPixelsHigh())));
            picture->setProgramState(state);
        }
    }
    texture->setAntiAliasTexParameters();
    blurred->beginWithClear(0.f, 0.f, 0.f, 0.f);
    picture->setPosition(Vec2(_winSize.width / 2.f - _visibleOrigin.x, _winSize.height / 2.f));
    picture->visit();
    blurred->end();
    engine::Director::getInstance()->getRenderer()->render();
    blurred->getTexture()->setAntiAliasTexParameters();

    if (_blur) _blur->removeFromParent();
    _blur = RZSprite::createWithTexture(blurred->getTexture(), nullptr);
    if (!_blur) return;
    // A render texture holds its picture bottom up, so the plain sprite made from it has to be
    // flipped.
    _blur->setFlippedY(true);
    _blur->setPosition(_sceneLayout->convertToNodeSpace(Vec2(_winSize.width / 2.f, _winSize.height / 2.f)));
    _blur->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    _blur->setOpacity(0);
    _sceneLayout->addChild(_blur, needleLayer->getLocalZOrder() - 1);
    _blur->runAction(engine::FadeIn::create(2.f));
}

void P005::bgBlurOut() {
    if (!_blur) return;
    _blur->runAction(Sequence::create(engine::FadeOut::create(1.f), engine::RemoveSelf::create(), nullptr));
    // Forgotten at once although the fade still runs: RemoveSelf takes the sprite away, and a new
    // bgBlurIn must not touch it.
    _blur = nullptr;
}

// Picks a random point of _moveArea and sends the hand there at 50 units a second, so 200 units
// take 4 s. The marker jumps ahead to the goal, which makes it the start of the next distance.
void P005::rightHandAction() {
    if (!_threadHand || !_wanderMarker || !_moveArea) return;
    const engine::Size area = _moveArea->getContentSize();
    const float x = static_cast<float>(RZUtils::randomInt(static_cast<int>(area.width)));
    const float y = static_cast<float>(RZUtils::randomInt(static_cast<int>(area.height)));
    const Vec2 from = _wanderMarker->getPosition();
    _wanderMarker->setPosition(Vec2(x, y));
    const float distance = from.distance(Vec2(x, y));
    const Vec2 target = _threadHand->getParent()->convertToNodeSpace(worldOf(_wanderMarker));
    _threadHand->runAction(Sequence::create(engine::MoveTo::create(distance / 50.f, target),
                                            CallFunc::create([this] { rightHandAction(); }), nullptr));
}

// The old actions are stopped first, or the wandering would pull against the new move. The hand
// goes sideways only: from (700, 300) with the target at x 400 it ends at (400, 300), so its
// height at the catch decides the result. The target's x is used unconverted, so both nodes need
// the same coordinate space.
void P005::catchThread() {
    if (!_threadHand || !_targetArea) return;
    Common::sound.play("P005:007");
    _touchLayer->setEnabled(false, true);
    _threadHand->stopAllActions();
    _threadHand->runAction(Sequence::create(
        engine::MoveTo::create(0.5f, Vec2(_targetArea->getPositionX(), _threadHand->getPositionY())),
        CallFunc::create([this] { checkNeedleicon(); }), nullptr));
}

void P005::checkNeedleicon() {
    if (GameUtils::isNodeInsideOtherNode(_threadHand, _targetArea, kAsIs)) {
        Common::sound.play("P005:008");
        // After 0.5 s the blur and the needle layer start to leave, each taking 1 s. The second
        // delay is just as long, so the hand is reset and the step changes once they are gone.
        _threadHand->runAction(Sequence::create(
            engine::MoveBy::create(0.1f, Vec2(-30.f, 0.f)), DelayTime::create(0.4f), CallFunc::create([this] {
                bgBlurOut();
                if (Node* needleLayer = _sceneLayout->getSubNode("needleLayer"))
                    needleLayer->runAction(engine::EaseQuadraticActionOut::create(
                        engine::MoveBy::create(1.f, Vec2(0.f, -700.f))));
            }),
            DelayTime::create(1.f), CallFunc::create([this] {
                _threadHand->restoreSavedPosition(0.f);
                nextStep();
            }),
            nullptr));
        return;
    }
    Common::sound.play("P005:009");
    Node* near1 = _sceneLayout->getSubNode("targetArea1");
    Node* near2 = _sceneLayout->getSubNode("targetArea2");
    // Landing in either neighbouring area plays the thread animation but still counts as a miss.
    if ((near1 && GameUtils::isNodeInsideOtherNode(_threadHand, near1, kAsIs)) ||
        (near2 && GameUtils::isNodeInsideOtherNode(_threadHand, near2, kAsIs))) {
        if (_thread) _thread->playAnimation("aniClick", false, 0);
    }
    _threadHand->runAction(Sequence::create(
        DelayTime::create(0.5f), engine::MoveTo::create(0.5f, Vec2(782.f, _threadHand->getPositionY())),
        CallFunc::create([this] {
            _touchLayer->setEnabled(true, true);
            // The marker has to match the place the hand has returned to, or the next distance,
            // and with it the speed, would be worked out from the old goal.
            _wanderMarker->setPosition(_moveArea->convertToNodeSpace(worldOf(_threadHand)));
            rightHandAction();
        }),
        nullptr));
}

bool P005::onNeedleiconTouchAble(Node*, RZTouchEvent*) {
    if (_step != kNeedleIcon) return false;
    for (RZSprite* hint : _hints)
        Interaction::tip(hint, TQAniTypeTipGlow, 0.f, 0, true, 5.f, 1.f, nullptr, nullptr);
    Common::sound.play("Common:touch");
    return true;
}

// Takes the first visible hole with tag 0 that is close to the needle's top; tag 1 then keeps
// later moves from choosing it again. The hole carries its hint as user data and the needle's
// resting place as user object. Without a place the needle is not moved, but the step still
// advances after 1 s.
bool P005::onNeedleiconWillMoveTo(Node*, RZTouchEvent* event) {
    if (!_needleIconTop) return true;
    for (RZSprite* hole : _holes) {
        if (!hole->isVisible() || static_cast<int>(hole->getUserTag()) != 0 ||
            !GameUtils::isNodeCloseToOtherNode(_needleIconTop, hole, 30.f))
            continue;
        hole->setUserTag(1.f);
        Interaction::tip(hole, TQAniTypeTipPulse, 0.f, 0, true, 5.f, 1.f, nullptr, nullptr);
        _selectedHole = hole;
        _selectedHint = static_cast<RZSprite*>(hole->getUserData());
        if (Node* place = dynamic_cast<Node*>(hole->getUserObject())) {
            const Vec2 target = _needleIcon->getParent()->convertToNodeSpace(worldOf(place));
            _needleIcon->runAction(engine::Spawn::create(engine::MoveTo::create(0.5f, target),
                                                         engine::RotateTo::create(0.5f, place->getRotation()),
                                                         nullptr));
        }
        // Ends the drag, so that the finger does not pull against the snap.
        if (event && event->touch) _needleIcon->endThisTouch(event->touch);
        hole->runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this, hole] {
                                             Interaction::stopTip(hole);
                                             if (_toolHand) _toolHand->setToolOnComplete();
                                             nextStep();
                                         }),
                                         nullptr));
        break;
    }
    return true;
}

void P005::onNeedleiconTouchEnded(Node*, RZTouchEvent*) {
    for (RZSprite* hint : _hints) Interaction::stopTip(hint);
}

// Returns true when no hole is left. A second call for the same hole removes nothing, as it is no
// longer listed.
bool P005::chechHoleList() {
    // Only a hole that has just been sewn leaves the list; the first pass has none.
    auto found = std::find(_holes.begin(), _holes.end(), _selectedHole);
    if (_selectedHole && found != _holes.end()) {
        _holes.erase(found);
        playSmallStepParticle2(1.f, _selectedHole, Vec2::ZERO);
        Interaction::hide(_selectedHole, TQAniTypeHideShrink, 1.f, 2.f, Vec2(-9999.f, -9999.f), false,
                          nullptr, nullptr);
        auto hint = std::find(_hints.begin(), _hints.end(), _selectedHint);
        if (hint != _hints.end()) _hints.erase(hint);
    }
    return _holes.empty();
}

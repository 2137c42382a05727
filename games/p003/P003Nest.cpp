// The ending: the nest goes onto the mended bridge and two birds fly in to live there.
#include <string>

#include "core/bubble/TipArrowSprite.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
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
const engine::Size kWhole(1.f, 1.f);
}  // namespace

// Only brings out the nest tool; the ending itself goes on from the drop in onNestTouchEnded.
void P003::completeAll() {
    _toolHand->showTool("nest", 0.f);
}

bool P003::onNestTouchAble(Node*, RZTouchEvent*) {
    if (_tipArrow) _tipArrow->playTipAni(TQAniTypeArrowPoke, true, 0.f, 3.f, 1.f);
    Common::sound.play("Common:touch");
    return true;
}

void P003::onNestTouchEnded(Node* node, RZTouchEvent*) {
    if (_tipArrow) _tipArrow->stopTipAni();
    // A release counts only when the nest overlaps _nestTip. _nestPlaced is set before any
    // animation starts, so a second release cannot run the ending twice.
    if (_nestPlaced || !GameUtils::isNodeIntersectOtherNode(node, _nestTip, kWhole, kWhole)) return;
    _nestPlaced = true;
    if (RZBase* base = RZBase::convertToRZBase(node)) base->setEnabled(false, true);
    const std::string file = _nest->getSpriteFileName().empty() ? std::string("game/p003_bridge/nest.png")
                                                                : _nest->getSpriteFileName();
    // A copy in _sceneLayout makes the flight, which lets the held nest be hidden at once.
    RZSprite* copy = RZSprite::create(file.c_str(), true);
    if (copy) {
        // With _kacao at order 5 the copy gets 100005 and the bird later 100004, so the nest is
        // drawn in front of the bird.
        const int z = (_kacao ? _kacao->getLocalZOrder() : 0) + 100000;
        _sceneLayout->addChild(copy, z);
        // The nest's position is in its parent's space, so it goes through world space to start
        // the copy exactly where the nest was let go.
        copy->setPosition(
            _sceneLayout->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition())));
        copy->saveCurrentProperties();
    }
    _toolHand->setToolOnComplete();
    Interaction::stopTip(_nestTip);
    _nest->setVisible(false);
    _nestTip->setVisible(false);
    // Without a copy there is no move to wait for, so the arrival is called directly and the
    // ending still runs.
    if (copy)
        Interaction::moveWithEndFunc(copy, TQAniTypeMoveSlow, _nestTip->getPosition(),
                                     CallFunc::create([this] { nestArrived(); }));
    else
        nestArrived();
}

// Counted from the landing, the finish particle comes after 1 second and the bird after 2.
void P003::nestArrived() {
    Common::sound.play("P010:012");
    GameUtils::onPlayParticle(_sceneLayout, "correct02", _nestTip->getPosition(), "correct02", 9999999);
    _sceneLayout->runAction(Sequence::create(
        DelayTime::create(1.f), CallFunc::create([this] { playFinishParticle(_sceneLayout, Vec2::ZERO); }),
        DelayTime::create(1.f), CallFunc::create([this] {
            if (!_bird) {
                gameFinish();
                return;
            }
            _bird->setLocalZOrder((_kacao ? _kacao->getLocalZOrder() : 0) + 99999);
            Common::sound.play("P003:008");
            _bird->playAnimation("bird1", false, 0);
            _bird->setCompleteListener([this](int track, int) {
                // The listener stays set while bird2 loops; the name check keeps those later
                // completions from scheduling gameFinish again.
                if (_bird->getAnimationName(track) != "bird1") return;
                _bird->playAnimation("bird2", true, 0);
                runAction(Sequence::create(DelayTime::create(3.f), CallFunc::create([this] { gameFinish(); }),
                                           nullptr));
            });
        }),
        nullptr));
}

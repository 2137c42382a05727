// The sawing: four broken stumps cut off the hub, a quarter turn after each.
#include <cmath>
#include <string>

#include "core/helpers/GameUtils.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p008/P008.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// Text beyond 31 characters is cut. With "drop_%02d", 2 becomes "drop_02".
std::string numbered(const char* format, int n) {
    char text[32];
    std::snprintf(text, sizeof(text), format, n);
    return text;
}
// A node's position is given in its parent's space, so the parent does the conversion. A node
// without a parent has its position returned unchanged.
Vec2 worldOf(const Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}
}  // namespace

void P008::updateSawSetUp() {
    // Recorded before _starthandTip, which puts the palm back here on every start.
    _palmHome = _palm->getPosition();
    _starthandTip(3.f);
    initsawEvent();
    // The saw slides from where it stands to its saved position, and the first stump is asked for
    // only when it has arrived.
    _saw->runAction(Sequence::create(
        DelayTime::create(0.5f), CallFunc::create([] { Common::sound.play("Common:move"); }),
        engine::EaseInOut::create(engine::MoveTo::create(0.5f, _saw->getSavedPosition()), 1.f),
        CallFunc::create([this] { _step = kNextStump; }), nullptr));
    _step = kWait;
}

// Starts the hint from a known state, since it may have been stopped in mid-swing. The delay is
// part of the repeated sequence, so it separates the rounds too: with 3 seconds, a round lasts 3 +
// 0.15 + 4 + 0.15 = 7.3 seconds. The four swings cancel out, so each round begins at the same
// place.
void P008::_starthandTip(float delay) {
    _palm->stopAllActions();
    _palm->setOpacity(0);
    _palm->setPosition(_palmHome);
    auto swing = [](float dx) {
        return engine::EaseInOut::create(engine::MoveBy::create(1.f, Vec2(dx, 0.f)), 1.f);
    };
    _palm->runAction(engine::RepeatForever::create(
        Sequence::create(DelayTime::create(delay), engine::FadeIn::create(0.15f), swing(200.f), swing(-200.f),
                         swing(200.f), swing(-200.f), engine::FadeOut::create(0.15f), nullptr)));
}

void P008::_stophandTip() {
    _palm->stopAllActions();
    _palm->setOpacity(0);
}

// Readies one cut. The raised count names both the stump here and its falling animation in
// dropStump.
void P008::updateNextStump() {
    _dropFinished = false;
    _hub = _fixLayout->getSubNode("circle");
    ++_sawnCount;
    Node* stump =
        _fixLayout->getSubNodeIn(_fixLayout->getSubNode("circle0"), numbered("blade%02d", _sawnCount));
    // The saw is hung on the stump itself, and dropStump later finds the stump again as the saw's
    // parent.
    if (stump) GameUtils::layerChange(_saw, stump, 0.f);
    _dropped = false;
    _step = kSawing;
}

void P008::initsawEvent() {
    _touchLayer->noClickMoveEffect();
    _touchLayer->setOnTouchAble(
        [this](Node* node, RZTouchEvent* event) { return onSawTouchAble(node, event); });
    _touchLayer->setOnWillMoveTo(
        [this](Node* node, RZTouchEvent* event) { return onSawWillMoveTo(node, event); });
    _touchLayer->setOnTouchEnded([this](Node* node, RZTouchEvent* event) { onSawTouchEnded(node, event); });
}

// Compared in world space, because the saw's parent changes between the stump and its home node.
bool P008::isSawAboveCut() const {
    return worldOf(_saw).y > worldOf(_sawdustPos).y;
}

bool P008::onSawTouchAble(Node*, RZTouchEvent*) {
    if (_step != kSawing) return false;
    // Restarts the stroke clock, so the saw does not rise until more than 50 ms after the finger
    // goes down.
    _stroke.begin(RZUtils::millisecond());
    _stophandTip();
    return true;
}

// Turns one finger movement into one saw movement. The height is read before this move's rise, so
// a move that lifts the saw past the cut lets the stump go only at the next move or at the
// release.
bool P008::onSawWillMoveTo(Node*, RZTouchEvent* event) {
    if (_step != kSawing) return false;
    const bool above = isSawAboveCut();
    // Done before the stroke is worked out, so that the stroke sees the new `_dropped` and throws
    // no more dust, and the saw's x is read under its new parent.
    if (above && !_dropped) dropStump();
    const SawStroke::Move move =
        _stroke.move(_saw->getPositionX(), event->stepOffset.x, above, _dropped, RZUtils::millisecond());
    if (move.sound && !Common::sound.isPlaying("P008:002")) Common::sound.play("P008:002");
    if (move.dust) _createDustParticle();
    if (move.rise > 0.f) _saw->setPositionY(_saw->getPositionY() + move.rise);
    _saw->setPositionX(move.x);
    // The touch area stays where it is: the finger only drives the saw.
    return false;
}

// Lets the stump go, once per stump, as both callers check `_dropped` first. The saw returns to
// the home node kept in its user data, and `_dropFinished` reports when the fall is over.
void P008::dropStump() {
    _dropped = true;
    // Read before the layer change below, after which the saw's parent is its home and the stump
    // could no longer be found this way.
    Node* stump = _saw->getParent();
    auto* home = static_cast<Node*>(_saw->getUserData());
    GameUtils::layerChange(_saw, home, 0.f);
    _saw->setLocalZOrder(_hub->getLocalZOrder() - 1);
    const std::string fall = numbered("drop_%02d", _sawnCount);
    _fixLayout->playAnimation(fall.c_str(), false, false, nullptr, nullptr);
    // The fourth stump gets no sparkle here, because onSawTouchEnded plays a different one for it.
    if (_sawnCount <= 3) GameUtils::playParticle(_sawdustPos, "particles/correct01.plist", Vec2::ZERO, true);
    Common::sound.stop("P008:003");
    Common::sound.play("P008:003");
    // The saw was not hanging on a stump, so there is no fall to wait for and the wait can end at
    // once.
    if (!stump || stump == home) {
        _dropFinished = true;
        return;
    }
    // The stump is hidden a tenth of a second after its falling animation should have ended.
    stump->runAction(
        Sequence::create(DelayTime::create(_fixLayout->getAnimationDuration(fall.c_str()) + 0.1f),
                         CallFunc::create([this, stump] {
                             stump->setVisible(false);
                             _dropFinished = true;
                         }),
                         nullptr));
}

// A release above the cut finishes this stump; one below it leaves the saw where it is and only
// brings the hint back.
void P008::onSawTouchEnded(Node*, RZTouchEvent*) {
    if (_step != kSawing) return;
    if (isSawAboveCut()) {
        // The stroke that lifted the saw through the wood was the last move: no move has let the
        // stump go yet, and the wait below would never end without it.
        if (!_dropped) dropStump();
        _saw->stopAllActions();
        _saw->restoreSavedZOrder();
        Interaction::move(_saw, TQAniTypeMoveMedium, _saw->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f,
                          nullptr, nullptr);
        _saw->runAction(engine::SkewTo::create(0.3f, 0.f, 0.f));
        const bool last = _sawnCount >= 4;
        if (last) {
            _stophandTip();
            GameUtils::playParticle(_sawdustPos, "particles/step01.plist", Vec2::ZERO, true);
            Common::sound.stop("Vimsy:tone");
            Common::sound.play("Vimsy:tone");
        } else {
            stopAllActions();
        }
        // Once the stump has fallen: the next quarter turn, or after the last the close-up clears
        // for the painting.
        _step = kWait;
        // The fall may end before or after the release, so the flag is polled. The step is kWait
        // meanwhile, which makes the saw handlers refuse touches.
        schedule(
            [this, last](float) {
                if (!_dropFinished) return;
                unschedule("P008DropCheck");
                if (!last) {
                    _step = kHubQuarterTurn;
                    return;
                }
                // After the fourth stump the hub goes 400 up and the saw ends 500 below its saved
                // place, while the step already asks for the painting.
                _step = kPaintSetUp;
                Interaction::move(_hub, TQAniTypeMoveSlow, _hub->getPosition() + Vec2(0.f, 400.f), 0.f, 0.f,
                                  Vec2::ZERO, 1.f, nullptr, nullptr);
                Interaction::move(_saw, TQAniTypeMoveSlow, _saw->getSavedPosition() + Vec2(0.f, -500.f), 0.f,
                                  0.f, Vec2::ZERO, 1.f, nullptr, nullptr);
            },
            "P008DropCheck");
        // The hint would point at a saw that has nothing left to cut.
        if (last) return;
    }
    // With the 3 second delay the palm shows only when the player pauses, since the next accepted
    // touch stops it.
    _starthandTip(3.f);
}

// One puff per call, placed at the cut point but added to the saw's current parent, directly above
// the saw in z-order. It removes itself when finished.
void P008::_createDustParticle() {
    Node* parent = _saw->getParent();
    if (!parent) return;
    ParticleSystemQuadEx* dust = ParticleSystemQuadEx::create("particles/sawdust.plist", true);
    if (!dust) return;
    dust->setAutoRemoveOnFinish(true);
    dust->setPosition(parent->convertToNodeSpace(worldOf(_sawdustPos)));
    parent->addChild(dust, _saw->getLocalZOrder() + 1);
}

// Hub and stumps are separate nodes, so both get the same 90 degrees, duration and easing to stay
// lined up. Only the hub's sequence moves the step on.
void P008::updateHubQuarterTurn() {
    Common::sound.play("P008:001");
    _hub->runAction(Sequence::create(engine::EaseIn::create(engine::RotateBy::create(0.8f, 90.f), 1.f),
                                     CallFunc::create([this] { _step = kNextStump; }), nullptr));
    if (Node* stumps = _fixLayout->getSubNode("circle0"))
        stumps->runAction(engine::EaseIn::create(engine::RotateBy::create(0.8f, 90.f), 1.f));
    _step = kWait;
}

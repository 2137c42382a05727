// The turning: the mended rotor turned by finger until the bar is full, then the windmill's spin.
#include "core/bubble/TipArrowSprite.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "engine/misc/ProgressTimer.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p008/P008.h"
#include "tables/SoundTemplate.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// Converts through the parent, in whose space the position is given; a node without a parent has
// its position returned as it is.
Vec2 worldOf(const Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}
}  // namespace

// Puts the three turning handlers on the touch layer under the scene's hub. They stay inactive
// until updateTurnSetUp has set kTurning.
void P008::initwinmillEvent() {
    Node* hub = _sceneLayout->getSubNode("circle");
    auto* layer = dynamic_cast<RZLayer*>(_sceneLayout->getSubNodeIn(hub, "layer"));
    if (!layer) return;
    layer->noClickMoveEffect();
    layer->setOnTouchAble([this](Node* node, RZTouchEvent* event) { return onTurnTouchAble(node, event); });
    layer->setOnWillMoveTo([this](Node* node, RZTouchEvent* event) { return onTurnWillMoveTo(node, event); });
    layer->setOnTouchEnded([this](Node* node, RZTouchEvent* event) { onTurnTouchEnded(node, event); });
}

void P008::updateTurnSetUp() {
    if (_barSprite) {
        _progress = engine::ProgressTimer::create(_barSprite);
        // The timer has been built from the sprite, so the reference held here is given up.
        // Clearing the pointer keeps a second run from releasing it again.
        _barSprite->release();
        _barSprite = nullptr;
    }
    if (_progress) {
        _progress->setType(engine::ProgressTimer::Type::BAR);
        // With the midpoint at x 0 and a change rate in x only, the bar grows from its left edge
        // to the right.
        _progress->setMidpoint(Vec2(0.f, 1.f));
        _progress->setBarChangeRate(Vec2(1.f, 0.f));
        _progress->setPercentage(0.f);
        _progress->setPosition(
            Vec2(_barHolder->getContentSize().width * 0.5f, _barHolder->getContentSize().height * 0.5f));
        _barHolder->addChild(_progress, 100);
    }
    auto* particle = _sceneLayout->getSubParticle("progressParticle");
    // The fade-out of zero length makes the holder transparent before it is shown, so it fades in
    // without a flash. The particle starts once the bar is visible.
    _barHolder->runAction(Sequence::create(DelayTime::create(0.5f), engine::FadeOut::create(0.f),
                                           engine::Show::create(), engine::FadeIn::create(0.5f),
                                           CallFunc::create([particle] {
                                               if (particle) particle->resetSystem();
                                           }),
                                           nullptr));
    if (Node* wheel = _sceneLayout->getSubNode("paperwheel"))
        wheel->runAction(engine::RepeatForever::create(engine::RotateBy::create(6.f, 360.f)));
    Node* rotor = _sceneLayout->getSubNodeIn(_hub, "rotor");
    // The centre is taken once, in world space, and every finger angle is measured around it. The
    // hub itself stands in when the layout has no rotor node.
    _hubCentre = rotor ? worldOf(rotor) : worldOf(_hub);

    _arrow = TipArrowSprite::create("game/general/arrowBend.png", Vec2::ZERO, 0.f, 1.f);
    if (_arrow) {
        addChild(_arrow, 901);
        // The arrow is this node's child, so the world position has to be brought into this node's
        // space.
        _arrow->updatePosition(convertToNodeSpace(worldOf(_hub)));
        _arrow->playTipAniDelay(TQAniTypeArrowSwing, 3.f);
    }
    _step = kTurning;
}

// Accepts a finger only while the bar is still filling, and takes the hint away as soon as turning
// starts.
bool P008::onTurnTouchAble(Node*, RZTouchEvent*) {
    if (_step != kTurning || _turnDone) return false;
    if (_arrow) _arrow->stopTipAni();
    return true;
}

// Measures the finger's turn around the centre since its previous location and feeds it to the
// turn counter. Bar, marker and hub are all set from the counter's total, so they cannot drift
// apart. An ignored move changes none of them.
bool P008::onTurnWillMoveTo(Node* node, RZTouchEvent* event) {
    if (_step != kTurning || _turnDone || !event->touch) return false;
    const float angle = RotorTurn::clockwiseAngle(_hubCentre, event->touch->getPreviousLocation(),
                                                  event->touch->getLocation());
    if (_turn.addMove(angle)) {
        if (!Common::sound.isPlaying("P008:005")) Common::sound.play("P008:005");
        const float percentage = _turn.getPercentage();
        if (_progress) _progress->setPercentage(percentage);
        _hub->setRotation(_turn.getSum());
        // The marker travels the bar's width less 40. At 50 percent of a bar 400 wide it stands
        // 0.5 * 360 = 180 to the right of its saved x.
        if (Node* marker = _sceneLayout->getSubNode("paperwhellNode"))
            marker->setPositionX(_markerSavedX + percentage / 100.f * (_barWidth - 40.f));
        if (_turn.isFull()) {
            // Set before the touch is cancelled, so that a touch-ended call arriving from it would
            // find the turning over and not bring the arrow back.
            _turnDone = true;
            if (RZBase* layer = RZBase::convertToRZBase(node)) {
                layer->cancelThisTouch(event->touch);
                layer->setEnabled(false, true);
            }
            onRotorTurned();
        }
    }
    // The touch area turns with the rotor but never slides.
    return false;
}

// The finger left before the bar was full, so the arrow is due again after three seconds.
void P008::onTurnTouchEnded(Node*, RZTouchEvent*) {
    if (_step != kTurning || _turnDone) return;
    if (_arrow) _arrow->playTipAniDelay(TQAniTypeArrowSwing, 3.f);
}

// Closes the turning: the bar stays for a second and then fades over half a second, while the
// finale starts as that fade begins. Holder and timer each get a sequence of their own, since an
// action drives a single node.
void P008::onRotorTurned() {
    GameUtils::playParticle(_hub, "particles/correct01.plist", Vec2::ZERO, true);
    Common::sound.stop("Vimsy:tone");
    Common::sound.play("Vimsy:tone");
    if (auto* particle = _sceneLayout->getSubParticle("progressParticle")) particle->stopSystem();
    if (_progress)
        _progress->runAction(
            Sequence::create(DelayTime::create(1.f), engine::FadeOut::create(0.5f), nullptr));
    _barHolder->runAction(Sequence::create(DelayTime::create(1.f), engine::FadeOut::create(0.5f), nullptr));
    if (_backButton)
        Interaction::hide(_backButton, TQAniTypeHideFade, 0.f, 1.f, Vec2(-9999.f, -9999.f), false, nullptr,
                          nullptr);
    runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] { startFinale(); }), nullptr));
}

void P008::startFinale() {
    // The background music is stopped only along with starting this sound, so a sound already
    // playing is not restarted.
    if (!Common::sound.isPlaying("P008:006")) {
        Common::sound.play("P008:006");
        RZUtils::stopBackgroundMusic();
    }
    if (_note) {
        _note->setVisible(true);
        _note->playAnimation("aniFly", true);
    }
    // The hub makes one turn in six seconds without end. The angle is negative, so it spins the
    // opposite way to the player's clockwise turning.
    _hub->runAction(engine::RepeatForever::create(engine::RotateBy::create(6.f, -360.f)));
    // Runs beside the endless spin on the same node: particles after 3 seconds, the finish after
    // 5.2, when the hub has turned 312 degrees.
    _hub->runAction(Sequence::create(
        DelayTime::create(3.f), CallFunc::create([this] {
            GameUtils::playParticle(_hub, "particles/end01.plist", Vec2::ZERO, true);
        }),
        DelayTime::create(2.2f), CallFunc::create([this] {
            // A next button already on show means there is nothing left to finish, so the music
            // and the step are left alone as well.
            if (_nextButton && _nextButton->isVisible()) return;
            gameFinish();
            if (TQAudioControllerT<SoundTemplate>::hasSoundKey("BGM:game2")) {
                // The row is read for its volume, so it is looked up only after the key is known
                // to exist.
                const SoundTemplate* row = ConfigDataTemplate<SoundTemplate>::Tem("BGM:game2");
                RZUtils::playBackgroundMusic(Common::sound.getSoundFilePath("BGM:game2", row), row->volume);
            }
            _step = kDone;
        }),
        nullptr));
}

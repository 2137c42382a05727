// Step 2: the close-up where five gear parts are fitted onto a turned outline, three rounds.
#include <cstdio>

#include "core/common/UIScale.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p007/P007.h"
#include "games/p007/SmoothieRules.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// Puts one number into a layout name: "gearpart_%02d" with 3 gives "gearpart_03". The format must
// hold exactly one int conversion, and a result longer than 47 characters is cut short.
std::string numbered(const char* format, int n) {
    char text[48];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The seat is the plain pointer that initGearSplit stores in the part's user data. Parts without a
// seat never enter _parts, so for a listed part the result is not null.
Node* seatOf(RZSprite* part) {
    return static_cast<Node*>(part->getUserData());
}
}  // namespace

// Expects to run once, since it appends to _parts without clearing it. The parts are only wired up
// here; resetGearSplit places them for each round.
void P007::initGearSplit() {
    _popup = RZLayerJson::create(kPopupLayoutFile);
    if (!_popup) return;
    // With the anchor respected and set to the middle, the position below names the popup's
    // centre, so half the window size centres it.
    _popup->setIgnoreAnchorPointForPosition(false);
    _popup->setAnchorPoint(Vec2(0.5f, 0.5f));
    _popup->setPosition(Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f));
    _popup->setScale(TO_SCALE_HEIGHT);
    _popup->setVisible(false);
    _hint = _popup->getSubSprite("hint");
    _hintLayer = _popup->getSubNode("hintLayer");
    _partLayer = _popup->getSubNode("gearpartLayer");
    if (_hint) _hint->setOpacity(0);
    // The outline's home is saved before a round can move it. roundDone slides the layer away to
    // the left, and resetGearSplit brings it back from this value.
    if (RZBase* layer = RZBase::convertToRZBase(_hintLayer)) layer->saveCurrentPosition();
    for (int i = 1; i <= 5; ++i) {
        auto* part = _popup->getSubSprite(numbered("gearpart_%02d", i));
        Node* seat =
            _hintLayer ? _popup->getSubNodeIn(_hintLayer, numbered("gearpart_%02d_con", i)) : nullptr;
        if (!part || !seat) continue;
        part->setClickAble(true);
        part->noClickMoveEffect();
        part->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onGearPartTouchAble(n, e); });
        part->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onGearPartWillMoveTo(n, e); });
        part->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onGearPartTouchEnded(n, e); });
        // The seat stays hidden for good; it serves only as the target for the overlap test, the
        // final position and the starting turn.
        seat->setVisible(false);
        part->setUserData(seat);
        _parts.push_back(part);
    }
    if (RZBase* layer = RZBase::convertToRZBase(_partLayer)) layer->saveCurrentPosition();
    // Both outlive the dialog's own removal at the fade back: the scene lets go of them at its end.
    _popup->retain();
    _popupDialog = TQModalDialogEx::create(_popup, true);
    if (_popupDialog) {
        _popupDialog->retain();
        addChild(_popupDialog, 800);
        _popupDialog->setKeyEscapeClose(false);
    }
}

// Prepares a round without showing it: the parts end up beside their places, waiting for
// showGearSplit. It also takes back the parts seated in the round before, which are still children
// of _hintLayer.
void P007::resetGearSplit() {
    if (!_popup || !_hintLayer || !_partLayer) return;
    ++_round;
    _partsPlaced = 0;
    if (RZBase* layer = RZBase::convertToRZBase(_hintLayer))
        _hintLayer->setPosition(layer->getSavedPosition());
    // The outline must be turned before the loop below, because each part's own turn is worked out
    // from it.
    _hintLayer->setRotation(SmoothieRules::outlineAngle(RZUtils::randomInt(6), _hintLayer->getRotation()));
    // The shuffled order decides more than the place: it also sets the side a part comes from and
    // when it starts.
    SmoothieRules::shuffle(_parts);
    // _round counts from 0, so round 0 takes its colour from color_01 and round 2 from color_03.
    Node* colour = _popup->getSubNode(numbered("color_%02d", _round + 1));
    for (size_t k = 0; k < _parts.size(); ++k) {
        RZSprite* part = _parts[k];
        part->setScale(0.5f);
        if (colour) part->setColor(colour->getColor());
        // A seat's turn is relative to the outline, while the part now lies in a layer of its own,
        // so both turns are added. With a seat at 0 and the outline at 60, the part starts at 60
        // and the player never has to rotate it.
        part->setRotation(seatOf(part)->getRotation() + _hintLayer->getRotation());
        part->setEnabled(true, true);
        // The parent is changed before the position is set, since a position counts in the
        // parent's space.
        GameUtils::layerChange(part, _partLayer, 0.f);
        if (Node* place = _popup->getSubNode(numbered("gearpartPoint_%02d", static_cast<int>(k) + 1)))
            part->setPosition(place->getPosition());
        // The resting place has to be saved before the shift below. The entry flight and a missed
        // drop both head for the saved position.
        part->saveCurrentProperties();
        // The first two parts wait 500 to the left and the rest 500 to the right: a place at x 200
        // gives a start at -300 or at 700.
        part->setPositionX(part->getPositionX() + (k < 2 ? -500.f : 500.f));
    }
}

// Part k starts after 0.3 * k seconds and flies for one second, so the fifth starts at 1.2 and
// arrives at 2.2.
void P007::showGearSplit() {
    Common::sound.play("P001:001");
    if (_hint) Interaction::show(_hint, TQAniTypeShowFade, 0.f, 1.f, 1.f, nullptr, nullptr);
    for (size_t k = 0; k < _parts.size(); ++k) {
        RZSprite* part = _parts[k];
        const bool last = k + 1 == _parts.size();
        part->runAction(Sequence::create(
            DelayTime::create(0.3f * static_cast<float>(k)),
            engine::EaseBackOut::create(engine::MoveTo::create(1.f, part->getSavedPosition())),
            CallFunc::create([this, last] {
                // The last part in the list has the longest delay, so touches are let through only
                // once the others have arrived too.
                if (last) hideBlocker();
            }),
            nullptr));
    }
}

void P007::gameInsideTransitionFinish() {
    if (_step == kGearParts) {
        showGearSplit();
    } else if (_step == kGears) {
        // resetGear adds one before it uses the index, so -1 makes it begin with compartment 0.
        _gearLayerIndex = -1;
        resetGear();
        GameUtils::nodeZoomIn(_sceneLayout, node("zoomin_02"), CallFunc::create([this] { showGear(); }),
                              engine::Size(1.5f, 1.5f));
    }
}

bool P007::onGearPartTouchAble(Node* node, RZTouchEvent*) {
    auto* part = dynamic_cast<RZSprite*>(node);
    if (_step != kGearParts || !part) return false;
    // Lifts the part above its neighbours during the drag; both a landing and a return put the
    // saved order back.
    part->setLocalZOrder(150);
    part->runAction(engine::ScaleTo::create(0.1f, 1.f));
    Common::sound.play("Common:touch2");
    return true;
}

// Only the part's own seat is tested, so a drop on another part's seat counts as a miss and sends
// it home.
void P007::onGearPartTouchEnded(Node* node, RZTouchEvent*) {
    auto* part = dynamic_cast<RZSprite*>(node);
    if (!part) return;
    Node* seat = seatOf(part);
    if (seat && GameUtils::isCollideForRotateRect(part, seat)) {
        // The part must share the seat's parent before the move below, because seat->getPosition()
        // is given in that layer's space.
        GameUtils::layerChange(part, _hintLayer, 0.f);
        // From here the outline's turn is applied by the parent, so it is taken off the part: 60
        // on a layer turned by 60 becomes 0.
        part->setRotation(part->getRotation() - _hintLayer->getRotation());
        // Stops the part from being picked up again while it glides in or after it is seated;
        // resetGearSplit enables it for the next round.
        part->setEnabled(false, true);
        part->runAction(engine::Spawn::create(engine::ScaleTo::create(0.2f, 1.f),
                                              engine::RotateTo::create(0.2f, 0.f), nullptr));
        Interaction::moveWithEndFunc(part, TQAniTypeMoveQuick, seat->getPosition(),
                                     CallFunc::create([this, part] { partLanded(part); }));
        return;
    }
    // Back to the resting size that resetGearSplit gave it.
    part->runAction(engine::ScaleTo::create(0.1f, 0.5f));
    Interaction::moveWithEndFunc(part, TQAniTypeMoveQuick, part->getSavedPosition(),
                                 CallFunc::create([part] { part->restoreSavedZOrder(); }));
}

void P007::partLanded(RZSprite* part) {
    playSmallStepParticle2(part, Vec2::ZERO);
    part->restoreSavedZOrder();
    ++_partsPlaced;
    // Five matches the number of parts wired in initGearSplit; the two have to change together.
    // The count rises on arrival, not on release, so the round ends only when the fifth part is in
    // place.
    if (_partsPlaced >= 5) {
        roundDone();
    } else {
        Common::sound.play("P007:007");
    }
}

void P007::roundDone() {
    playParticle(_hintLayer, "correct04", Vec2::ZERO);
    Interaction::hideWithEndFunc(_hint, TQAniTypeHideFade, CallFunc::create([this] {
                                     // Rounds run 0, 1, 2, so the third one leads to the next step
                                     // and the first two start another.
                                     if (_round >= 2) {
                                         playStepParticle(_popup, Vec2::ZERO);
                                         _popup->runActionDelay(1.5f, [this] { nextStep(); });
                                         return;
                                     }
                                     // The seated parts are children of the outline and leave with
                                     // it. Only after the slide does resetGearSplit pull them out
                                     // and bring the layer home.
                                     Interaction::moveDelayWithEndFunc(
                                         _hintLayer, TQAniTypeMoveMedium,
                                         Vec2(-300.f, _hintLayer->getPositionY()), 0.5f,
                                         CallFunc::create([this] {
                                             resetGearSplit();
                                             showGearSplit();
                                         }));
                                 }));
}

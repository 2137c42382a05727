// The wrench and the four screws (out, then back in), the backboard that drops away and the new
// backboard hung back on its mount.
#include <cmath>
#include <cstdio>

#include "core/bubble/TipArrowSprite.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p001/P001.h"
#include "games/p001/WrenchTurn.h"

namespace {
const engine::Vec2 kNoPoint(-9999.f, -9999.f);
const engine::Vec2 kResumeDirection(0.52532196f, -0.85090351f);

std::string screwName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "screw%02d", i);
    return name;
}

// A tilt either way of up to 20 degrees, eased in, as a loose part wobbles before it falls.
engine::FiniteTimeAction* wobble(float rate) {
    // RotateTo goes to an absolute angle, so two wobbles in a row do not add up: draws of 5 and 35
    // give 15 degrees and then -15.
    return engine::EaseIn::create(engine::RotateTo::create(0.2f, 20.f - RZUtils::randomInt(40)), rate);
}
}  // namespace

// Fills _screws in the order 1 to 4, skipping names the layout lacks. With restore, the saved
// position is the seated one on entry and the raised one on return: a saved y of 200 becomes 250.
// Calling it again with restore on the same layout would lift the screws a further 50, and
// runNewBackboard has to save the properties first.
void P001::refillScrews(bool restore) {
    _screws.clear();
    if (!_screwsLayout) return;
    for (int i = 1; i <= 4; ++i) {
        auto* screw = dynamic_cast<RZSprite*>(_screwsLayout->getSubNode(screwName(i)));
        if (!screw) continue;
        if (restore) {
            // The new layout's screws start raised, ready to be turned in.
            screw->setPosition(screw->getSavedPosition());
            screw->setRotation(screw->getSavedRotation());
            screw->setSkewX(0.f);
            screw->setSkewY(0.f);
            screw->setPositionY(screw->getPositionY() + 50.f);
            screw->saveCurrentPosition();
            if (auto* plate = dynamic_cast<RZBase*>(_screwsLayout->getSubNodeIn(screw, "plate02_5"))) {
                engine::Node* plateNode = plate->nodeInstance();
                // The plate sits inside the screw, so lowering it by the same 50 leaves it in
                // place while the screw is up.
                plateNode->setPositionY(plateNode->getPositionY() - 50.f);
                plate->saveCurrentPosition();
            }
        } else {
            screw->saveCurrentProperties();
        }
        _screws.push_back(screw);
    }
}

void P001::placeArrowAt(engine::Node* screw) {
    if (!_arrow || !screw || !_screwsLayout) return;
    engine::Node* tip = _screwsLayout->getSubNodeIn(screw, "rotatetipNode");
    if (!tip) return;
    const engine::Vec2 at = worldToParent(_arrow, worldPositionOf(tip));
    _arrow->setSavedPosition(at);
    _arrow->setPosition(at);
}

// Brings the wrench to the first screw and, on arrival a second later, opens the turning step that
// fits entryStep. Touch handlers are attached on the kWrenchOut pass and still serve the later
// pass. With no screws found it returns with the step at kWait.
void P001::setUpWrench(int entryStep) {
    _step = kWait;
    if (!_wrench) return;
    _wrench->setOpacity(255);
    _wrench->setVisible(true);
    if (entryStep == kWrenchOut) {
        GameUtils::layerChange(_wrench, this, 0.f);
        // Saved after the change of parent and before the -230 turn: runNewBackboard returns to
        // this position and _moveToScrew to this angle.
        _wrench->saveCurrentProperties();
        _wrench->setRotation(-230.f);
        _wrench->noClickMoveEffect();
        _wrench->setTouchSwallowsTouches(false);
        _wrench->setEnabled(false, true);
        _wrench->setInvisibleTouchAble(true);
        _wrench->setOnTouchAble([this](engine::Node* n, RZTouchEvent* e) { return onWrenchTouchAble(n, e); });
        _wrench->setOnWillMoveTo(
            [this](engine::Node* n, RZTouchEvent* e) { return onWrenchWillMoveTo(n, e); });
        _wrench->setOnTouchEnded([this](engine::Node* n, RZTouchEvent* e) { onWrenchTouchEnded(n, e); });
        _wrench->setLocalZOrder(801);
    }
    refillScrews(false);
    if (_screws.empty()) return;
    RZSprite* first = _screws.front();
    engine::Node* head = _screwsLayout->getSubNodeIn(first, "screw01_3");
    const engine::Vec2 target = worldToParent(_wrench, worldPositionOf(head ? head : first));
    if (engine::Node* templ = _screwsLayout->getSubNode("wrench_templ"))
        _wrench->setAnchorPoint(templ->getAnchorPoint());
    _wrenchEntryStep = entryStep;
    _wrench->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::EaseOut::create(engine::MoveTo::create(1.f, target), 1.f),
                              engine::EaseOut::create(engine::RotateTo::create(1.f, 0.f), 1.f)),
        engine::CallFunc::create([this] {
            if (_arrow) _arrow->playTipAniDelay(TQAniTypeArrowSwing, 0.f);
            _wrench->setEnabled(true, true);
            _step = _wrenchEntryStep == kWrenchOut ? kUnscrewing : kScrewingIn;
        })));
    // _screws holds the screws still to do, without the current one. From four, this leaves three,
    // and _moveToScrew drops one more per trip, so an empty list in _isscrewOver means the last
    // screw is finished.
    _currentScrew = first;
    _screws.erase(_screws.begin());
    _currentScrew->saveCurrentPosition();
    placeArrowAt(_currentScrew);
    if (_arrow) _arrow->setFlippedX(entryStep == kWrenchOut);
    stopAndPlay("P001:001");
}

// Stores the direction from screw head to finger as the start for measuring the turn. It is
// normalised, so the finger's distance from the head does not matter.
bool P001::onWrenchTouchAble(engine::Node*, RZTouchEvent* event) {
    if ((_step != kUnscrewing && _step != kScrewingIn) || !_currentScrew) return true;
    engine::Node* head = _screwsLayout->getSubNodeIn(_currentScrew, "screw01_3");
    const engine::Vec2 from = worldPositionOf(head);
    _turnDirection = (event->touch->getLocation() - from).getNormalized();
    if (_arrow) _arrow->stopTipAni();
    return true;
}

// Turns a drag around the screw head into wrench rotation and screw travel. The angle between the
// stored and the present direction feeds _turnTotal, and WrenchTurn::rise gives the step that
// moves the screw. Every path returns false, as the wrench is positioned here by the screw head
// and not by the finger.
bool P001::onWrenchWillMoveTo(engine::Node*, RZTouchEvent* event) {
    if ((_step != kUnscrewing && _step != kScrewingIn) || !_currentScrew) return false;
    // Tested before the turn is applied, so a screw that passed its limit in the last move is
    // finished on this one. _isscrewOver clears _currentScrew when it returns true, which is why
    // nothing below may run.
    if (_isscrewOver()) return false;
    engine::Node* head = _screwsLayout->getSubNodeIn(_currentScrew, "screw01_3");
    auto* plate = _screwsLayout->getSubNodeIn(_currentScrew, "plate02_5");
    if (!head || !plate) return false;
    const engine::Vec2 p = worldPositionOf(head);
    const engine::Vec2 v = (event->touch->getLocation() - p).getNormalized();
    const engine::Vec2 d = _turnDirection;
    const int turn = WrenchTurn::signedTurn(d, v);
    const bool in = _step == kScrewingIn;
    const float factor = in ? WrenchTurn::screwInFactor(_turnTotal) : 1.f;
    _turnTotal += turn * factor;
    if (!Common::sound.isPlaying("P001:002") && turn != 0) stopAndPlay("P001:002");

    auto* plateBase = RZBase::convertToRZBase(plate);
    const float plateSavedY = plateBase ? plateBase->getSavedPosition().y : plate->getPositionY();
    const float screwSavedY = _currentScrew->getSavedPosition().y;
    // Limits for unscrewing: turning the wrong way stops at a total of 0, and the screw cannot
    // sink below its saved, seated height. These early returns leave _turnDirection as it was, so
    // the next move is measured from the older direction.
    if (!in) {
        if (_turnTotal < 0.f) {
            _turnTotal = 0.f;
            _wrench->setRotation(0.f);
            return false;
        }
        if (_currentScrew->getPositionY() < screwSavedY) {
            _currentScrew->setPositionY(screwSavedY);
            plate->setPositionY(plateSavedY);
            _screwRise = 0.f;
            _wrench->setRotation(0.f);
            head->setRotation(0.f);
            return false;
        }
    } else {
        // Limits for screwing in, where the saved height is the raised one, so here it is the
        // upper bound. 1800 degrees is five full turns, so 1800 and -1800 both look the same as 0.
        if (_turnTotal > 1800.f) {
            _turnTotal = 1800.f;
            _wrench->setRotation(-1800.f);
            return false;
        }
        if (_currentScrew->getPositionY() > screwSavedY) {
            _currentScrew->setPositionY(screwSavedY);
            plate->setPositionY(plateSavedY);
            _screwRise = 50.f;
            _wrench->setRotation(1800.f);
            head->setRotation(1800.f);
            return false;
        }
    }
    const float l = WrenchTurn::rise(d, v);
    const float sign = static_cast<float>(WrenchTurn::turnSign(d, v));
    // Screw and plate move by opposite amounts, which keeps the plate still on the board: for a
    // step of 2 the screw goes up 2 and the plate, inside it, down 2. _screwRise tracks the same
    // travel for _isscrewOver.
    _screwRise += sign * l;
    _currentScrew->setPositionY(_currentScrew->getPositionY() + sign * l);
    plate->setPositionY(plate->getPositionY() - sign * l);
    _wrench->setPosition(worldToParent(_wrench, worldPositionOf(head)));
    _wrench->setRotation(-_turnTotal);
    head->setRotation(-_turnTotal);
    _turnDirection = v;
    return false;
}

void P001::onWrenchTouchEnded(engine::Node*, RZTouchEvent*) {
    if (_step != kUnscrewing && _step != kScrewingIn) return;
    if (_currentScrew) placeArrowAt(_currentScrew);
    if (_arrow) _arrow->playTipAniDelay(TQAniTypeArrowSwing, 0.f);
    Common::sound.stop("P001:002");
}

// More than a test: when the travel is complete it also finishes the screw and picks what comes
// next. Unscrewing ends when _screwRise passes 50, screwing in when it falls below 0; exactly 50
// or 0 does not count. The counter is then put back to its starting value for the next screw.
bool P001::_isscrewOver() {
    const bool out = _step == kUnscrewing;
    if (out) {
        if (!(_screwRise > 50.f)) return false;
        _screwRise = 0.f;
    } else {
        if (!(_screwRise < 0.f)) return false;
        _screwRise = 50.f;
    }
    RZSprite* screw = _currentScrew;
    Common::sound.stop("P001:002");
    engine::Node* head = _screwsLayout->getSubNodeIn(screw, "screw01_3");
    if (engine::Node* plate = _screwsLayout->getSubNodeIn(screw, "plate02_5")) plate->setVisible(false);
    Common::sound.play("Effect:change01");
    _playParticle(worldPositionOf(head ? head : screw), "particles/change01.plist", true);
    if (out) {
        GameUtils::layerChange(screw, _screwsLayout, 0.f);
        screw->setLocalZOrder(100);
        screw->runAction(engine::Sequence::create(
            wobble(0.8f), wobble(0.8f),
            engine::MoveTo::create(0.5f, engine::Vec2(screw->getPositionX(), -500.f)),
            engine::Hide::create()));
    } else {
        // Hides the screw's own picture while the head inside it stays visible, because the
        // opacity is not passed down.
        screw->setCascadeOpacityEnabled(false);
        screw->setOpacity(0);
    }
    _currentScrew = nullptr;
    if (_screws.empty()) {
        _step = out ? kBackboardDrop : kScrewsIn;
        if (_arrow) _arrow->stopTipAni();
        Interaction::hide(_wrench, 1, 0.f, 1.f, kNoPoint, false, nullptr, nullptr);
    } else {
        // kWrenchTravel replaces the step while the wrench flies, so the turning step is kept for
        // the arrival. The turn count and direction are reset too: a drag that goes on without a
        // new touch would otherwise be measured from the previous screw.
        _resumeStep = _step;
        _turnDirection = kResumeDirection;
        _turnTotal = out ? 0.f : 1800.f;
        _step = kWrenchTravel;
        _moveToScrew();
    }
    return true;
}

// Carries the wrench to the next screw in half a second, with its touches off on the way. The
// screw becomes current at once but leaves _screws on arrival.
void P001::_moveToScrew() {
    if (_arrow) _arrow->stopTipAni();
    if (_screws.empty()) return;
    stopAndPlay("P001:001");
    RZSprite* first = _screws.front();
    engine::Node* head = _screwsLayout->getSubNodeIn(first, "screw01_3");
    const engine::Vec2 target = worldToParent(_wrench, worldPositionOf(head ? head : first));
    if (engine::Node* templ = _screwsLayout->getSubNode("wrench_templ"))
        _wrench->setAnchorPoint(templ->getAnchorPoint());
    _wrench->setRotation(_wrench->getSavedRotation());
    _wrench->setEnabled(false, true);
    _wrench->runAction(
        engine::Sequence::create(engine::MoveTo::create(0.5f, target), engine::CallFunc::create([this] {
                                     _wrench->setEnabled(true, true);
                                     if (!_screws.empty()) _screws.erase(_screws.begin());
                                     if (_step == kWrenchTravel) _step = _resumeStep;
                                 })));
    _currentScrew = first;
    placeArrowAt(first);
    first->saveCurrentPosition();
}

void P001::closeScrewsDialog() {
    // The dialog removes itself once closed, and its layout with it: neither may be used after.
    if (_screwsDialog) _screwsDialog->close(-1);
    _screwsDialog = nullptr;
    _screwsLayout = nullptr;
}

// The steps run on a timeline: the dialog closes after 2 s, the drop starts at 2.5 s, and 0.4 s of
// wobble plus 0.8 s of fall bring kHammerSetUp at about 3.7 s. Without an _anchor the step moves
// on at 2.5 s.
void P001::runBackboardDrop() {
    _step = kWait;
    playToneUnlessPlaying();
    if (_screwsLayout) playStepParticle(_screwsLayout->getSubNode("plate"));
    runAction(engine::Sequence::create(engine::DelayTime::create(2.f),
                                       engine::CallFunc::create([this] { closeScrewsDialog(); }),
                                       engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                                           Common::sound.play("P001:014");
                                           if (!_anchor) {
                                               _step = kHammerSetUp;
                                               return;
                                           }
                                           _anchor->runAction(engine::Sequence::create(
                                               wobble(1.f), wobble(1.f),
                                               engine::EaseBackIn::create(engine::MoveTo::create(
                                                   0.8f, engine::Vec2(_anchor->getPositionX(), -500.f))),
                                               engine::CallFunc::create([this] { _step = kHammerSetUp; })));
                                       })));
}

// Prepares the second half of the screw work: a fresh layout in a dialog that onAnchorTouchEnded
// shows later, the wrench back at its saved place, and the new backboard sliding in to be dragged.
void P001::runNewBackboard() {
    _step = kWait;
    _screwsLayout = RZLayerJson::create(kScrewsLayout);
    if (_screwsLayout) {
        _screwsLayout->setIgnoreAnchorPointForPosition(false);
        _screwsLayout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        _screwsLayout->setPosition(winHalf());
        _screwsDialog = TQModalDialogEx::create(_screwsLayout, true);
        if (_screwsDialog) addChild(_screwsDialog, 800);
    }
    if (_wrench) {
        _wrench->setPosition(_wrench->getSavedPosition());
        _wrench->setRotation(-230.f);
        _wrench->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    }
    if (_screwsLayout)
        for (int i = 1; i <= 4; ++i)
            if (auto* screw = dynamic_cast<RZSprite*>(_screwsLayout->getSubNode(screwName(i)))) {
                screw->saveCurrentProperties();
                if (auto* plate = RZBase::convertToRZBase(_screwsLayout->getSubNodeIn(screw, "plate02_5")))
                    plate->saveCurrentProperties();
            }
    refillScrews(true);

    if (_anchor) {
        engine::Node* hand = _closeUp->getSubNode("basketryvimsyhand");
        auto* handBase = RZBase::convertToRZBase(hand);
        engine::Vec2 world = _anchor->getPosition();
        if (hand && handBase && hand->getParent())
            world = hand->getParent()->convertToWorldSpace(handBase->getSavedPosition());
        const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
        // The saved place is the landing spot, and the 600 shift after it sets the start of the
        // slide. With a world x of 500 and an origin x of 40, landing is at 460 and the slide
        // starts at 1060.
        _anchor->setPosition(engine::Vec2(world.x - origin.x, world.y));
        _anchor->saveCurrentProperties();
        const engine::Vec2 landing = _anchor->getPosition();
        _anchor->setPositionX(_anchor->getPositionX() + 600.f);
        _anchor->setRotation(0.f);
        if (_basketryAnim) _basketryAnim->playAnimation("aniFine_idle", true, 0);
        if (engine::Node* range = _closeUp->getSubNode("basketryRange"))
            range->setLocalZOrder(_anchor->getLocalZOrder());
        if (engine::Node* tip = _closeUp->getSubNode("basketryTip"))
            Interaction::tip(tip, 1, 3.f, 0, true, 5.f, 1.f, nullptr, nullptr);
        _anchor->noClickMoveEffect();
        _anchor->runAction(engine::Sequence::create(
            engine::EaseOut::create(engine::MoveTo::create(0.8f, worldToParent(_anchor, landing)), 1.f),
            RZActionSetEnabled::create(true, false)));
        _anchor->setOnTouchAble([this](engine::Node* n, RZTouchEvent* e) { return onAnchorTouchAble(n, e); });
        _anchor->setOnWillMoveTo([](engine::Node*, RZTouchEvent*) { return true; });
        _anchor->setOnTouchEnded([this](engine::Node* n, RZTouchEvent* e) { onAnchorTouchEnded(n, e); });
    }
    if (VimsyHand* hand = getToolHand()) hand->setClickToolShowDoneCallBack([] {});
}

// Stops the slide-in or an earlier move so that it does not pull against the drag. Touches are off
// from here on, and onAnchorTouchEnded turns them on again when the drop misses.
bool P001::onAnchorTouchAble(engine::Node*, RZTouchEvent* event) {
    _anchor->stopAllActions();
    Interaction::move(_anchor, 2, event->point, 0.f, 0.f, engine::Vec2(0.f, 0.f), 1.f, nullptr, nullptr);
    _anchor->setEnabled(false, true);
    _anchor->setLocalZOrder(1000);
    return true;
}

void P001::onAnchorTouchEnded(engine::Node*, RZTouchEvent* event) {
    auto* range = RZBase::convertToRZBase(_closeUp->getSubNode("basketryRange"));
    if (!range || !range->containsTouchLocation(event->touch)) {
        _anchor->setEnabled(true, true);
        return;
    }
    _anchor->stopAllActions();
    if (engine::Node* tip = _closeUp->getSubNode("basketryTip")) Interaction::stopTip(tip);
    _anchor->setEnabled(false, true);
    const engine::Vec2 target = worldToParent(_anchor, worldPositionOf(_basketryTarget));
    _anchor->runAction(
        engine::Sequence::create(engine::EaseOut::create(engine::MoveTo::create(0.5f, target), 0.8f),
                                 engine::CallFunc::create([] { Common::sound.play("P001:013"); }),
                                 engine::DelayTime::create(1.f), engine::CallFunc::create([this] {
                                     if (_screwsDialog) {
                                         _screwsDialog->show(3);
                                         _screwsDialog->setKeyEscapeClose(false);
                                     }
                                 }),
                                 engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                                     // Screwing in counts down from the raised state. Unscrewing
                                     // left _screwRise at 0, and from there the first slight turn
                                     // inwards would already finish a screw.
                                     _screwRise = 50.f;
                                     _turnTotal = 1800.f;
                                     _step = kWrenchIn;
                                 })));
}

// Closes the dialog after 2 s and calls showMeFive at 3.5 s; the step stays at kWait meanwhile.
void P001::runScrewsIn() {
    _step = kWait;
    playToneUnlessPlaying();
    if (_screwsLayout) playStepParticle(_screwsLayout->getSubNode("plate"));
    runAction(engine::Sequence::create(
        engine::DelayTime::create(2.f), engine::CallFunc::create([this] { closeScrewsDialog(); }),
        engine::DelayTime::create(1.5f), engine::CallFunc::create([this] { showMeFive(); })));
}

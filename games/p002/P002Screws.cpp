// The wrench and the clamp's three screws: out in phase 0, back in in phase 3.
#include <cmath>
#include <cstdio>

#include "core/bubble/TipArrowSprite.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p002/P002.h"
#include "games/p002/SeesawRules.h"

namespace {
const engine::Vec2 kNoPoint(-9999.f, -9999.f);

// Gives a node's position in world coordinates. A null node gives the zero point and a node
// without a parent its own position, so results of screwPart can be passed in unchecked.
engine::Vec2 worldOf(const engine::Node* node) {
    if (!node) return engine::Vec2::ZERO;
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

engine::Vec2 touchWorld(const RZTouchEvent* event) {
    return event && event->touch ? event->touch->getLocation() : engine::Vec2::ZERO;
}

// Builds a new action on each call with its own random angle, so the two wobbles of a falling
// screw need not match.
engine::FiniteTimeAction* wobble() {
    return engine::EaseIn::create(engine::RotateTo::create(0.2f, 20.f - RZUtils::randomInt(40)), 0.8f);
}
}  // namespace

// Looks up a named part inside one screw. It gives null when the clamp layout is absent or the
// index is out of range, so the callers test before they touch a part.
engine::Node* P002::screwPart(int index, const char* name) const {
    RZLayerJson* clamp = getClampLayout();
    if (!clamp || index < 0 || index >= static_cast<int>(_screws.size())) return nullptr;
    return clamp->getSubNodeIn(_screws[index], name);
}

// Gives a direction, not a position: the unit vector from the screw head to the finger. With the
// head at (300, 200) and the finger at (303, 204) it is (0.6, 0.8).
engine::Vec2 P002::getCurrentPos(int index, const engine::Vec2& worldTouch) const {
    engine::Vec2 v = worldTouch - worldOf(screwPart(index, "screw01_3"));
    const float length = v.length();
    // A finger exactly on the head has no direction, so (1, 0) stands in and avoids a division by
    // zero.
    return length > 0.f ? v / length : engine::Vec2(1.f, 0.f);
}

// The head's place in the wrench's parent space, used both to send the wrench to a screw and to
// keep it there while the screw moves.
engine::Vec2 P002::convertScrewPosToVimsyHandPos(int index) const {
    const engine::Vec2 world = worldOf(screwPart(index, "screw01_3"));
    return _wrench && _wrench->getParent() ? _wrench->getParent()->convertToNodeSpace(world) : world;
}

engine::Vec2 P002::getRotatetipNodePos(int index) const {
    return worldOf(screwPart(index, "rotatetipNode"));
}

void P002::playRotateTipAni() {
    if (!_arrow) return;
    const engine::Vec2 at = getRotatetipNodePos(_screwIndex);
    _arrow->setSavedPosition(at);
    _arrow->setPosition(at);
    _arrow->setFlippedX(_phase == kUnscrewing);
    _arrow->playTipAniDelay(3, 0.f);
}

// Slides the wrench to a screw in 1 second and sets the counters for the phase on arrival. Touches
// are off on the way, so no turn is measured before the counters are ready.
void P002::moveToScrew(int index) {
    if (!_wrench) return;
    RZLayerJson* clamp = getClampLayout();
    const engine::Vec2 target = convertScrewPosToVimsyHandPos(index);
    // Position and rotation both work about the anchor, so it must match the template's for the
    // wrench to turn around the screw head.
    if (engine::Node* templ = clamp ? clamp->getSubNode("wrench_templ") : nullptr)
        _wrench->setAnchorPoint(templ->getAnchorPoint());
    _wrench->setVisible(true);
    _wrench->setEnabled(false, true);
    _wrench->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::EaseQuadraticActionOut::create(engine::MoveTo::create(1.f, target)),
                              engine::RotateTo::create(1.f, 0.f)),
        engine::CallFunc::create([this] {
            playRotateTipAni();
            // _screwRise runs from 0 up to 50 when unscrewing and from 50 down to 0 when screwing
            // in; _turnTotal starts at 0 or at 1800 to match.
            if (_phase == kUnscrewing) {
                _screwRise = 0.f;
                _turnTotal = 0.f;
            } else {
                _screwRise = 50.f;
                _turnTotal = 1800.f;
            }
            _wrenchBusy = false;
            _wrench->setEnabled(true, true);
        })));
}

bool P002::onWrenchTouchAble(engine::Node*, RZTouchEvent* event) {
    if (_wrenchBusy) return true;
    if (_arrow) _arrow->stopTipAni();
    // The first move is measured from where the finger came down, so touching the wrench does not
    // turn it by itself.
    _previousDirection = getCurrentPos(_screwIndex, touchWorld(event));
    return true;
}

// Turns finger movement around the head into rotation and height. Every path returns false, since
// the method places the wrench itself and the drag must not carry it off with the finger.
bool P002::onWrenchWillMoveTo(engine::Node*, RZTouchEvent* event) {
    if (_wrenchBusy || _screwIndex >= static_cast<int>(_screws.size())) return false;
    // The end is tested before the new step, so a step that passes the limit is completed on the
    // next move. The touch is cancelled so that the same drag does not go on to the next screw.
    if (isScrewOver()) {
        _wrench->cancelThisTouch(event ? event->touch : nullptr);
        completeScrew();
        return false;
    }
    RZSprite* screw = _screws[_screwIndex];
    engine::Node* head = screwPart(_screwIndex, "screw01_3");
    engine::Node* plate = screwPart(_screwIndex, "plate02_5");
    const engine::Vec2 v = getCurrentPos(_screwIndex, touchWorld(event));
    _currentDirection = v;
    const engine::Vec2 d = _previousDirection;
    const bool turning = _phase == kUnscrewing || _phase == kScrewingIn;
    // A single step is limited to 50 degrees in both screw phases, so a jump of the finger across
    // the head cannot spin the wrench far.
    const float turn = SeesawRules::convertedAngle(d, v, turning);
    const float sign = turn < 0.f ? -1.f : 1.f;
    // For unit vectors this is the sine of the angle between them, with the same sign as the turn:
    // positive counterclockwise.
    const float cross = d.x * v.y - d.y * v.x;
    const float factor = _phase == kScrewingIn ? SeesawRules::screwInFactor(_turnTotal) : 1.f;
    _turnTotal += turn * factor;
    // A step of 10 degrees gives about 0.17 * 2.6 = 0.45 units of height, so in small steps the 50
    // units of an unscrewing take roughly 1100 degrees, about three turns.
    const float l = cross * 2.6f * factor;
    _screwRise += l;

    RZBase* plateBase = RZBase::convertToRZBase(plate);
    const float savedY = screw->getSavedPosition().y;
    // Turning the wrong way past the start puts screw, plate, wrench and counters back to their
    // starting values, so no debt builds up that the player must first unwind.
    if (_phase == kUnscrewing && (screw->getPositionY() < savedY || _turnTotal < 0.f)) {
        screw->setPositionY(savedY);
        if (plate && plateBase) plate->setPositionY(plateBase->getSavedPosition().y);
        _screwRise = 0.f;
        _turnTotal = 0.f;
        _wrench->setRotation(0.f);
        if (head) head->setRotation(0.f);
        return false;
    }
    // The mirrored limit for screwing in: here the saved place is the raised start, so the
    // counters return to 50 and 1800. A rotation of -1800 is five full turns and looks the same as
    // 0.
    if (_phase == kScrewingIn && (screw->getPositionY() > savedY || _turnTotal > 1800.f)) {
        screw->setPositionY(savedY);
        if (plate && plateBase) plate->setPositionY(plateBase->getSavedPosition().y);
        _screwRise = 50.f;
        _turnTotal = 1800.f;
        _wrench->setRotation(-1800.f);
        if (head) head->setRotation(-1800.f);
        return false;
    }
    if (!Common::sound.isPlaying("P001:002")) Common::sound.play("P001:002");
    screw->setPositionY(screw->getPositionY() + l);
    // The plate keeps its place on screen while the screw rises or sinks through it.
    if (plate) plate->setPositionY(plate->getPositionY() - std::fabs(l) * sign);
    // Placed after the screw has moved, so the wrench follows the head's new height.
    _wrench->setPosition(convertScrewPosToVimsyHandPos(_screwIndex));
    _wrench->setRotation(-_turnTotal);
    if (head) head->setRotation(-_turnTotal);
    const float length = v.length();
    _previousDirection = length > 0.f ? v / length : v;
    return false;
}

void P002::onWrenchTouchEnded(engine::Node*, RZTouchEvent*) {
    Common::sound.stop("P001:002");
    if (!_wrenchBusy) playRotateTipAni();
}

// More than a test: when the limit is passed it also resets both counters to the phase's starting
// values. Asking twice therefore gives true only once, and the caller must act on it at once.
bool P002::isScrewOver() {
    if (_phase == kUnscrewing && _screwRise > 50.f) {
        _screwRise = 0.f;
        _turnTotal = 0.f;
        return true;
    }
    if (_phase == kScrewingIn && _screwRise < 0.f) {
        _screwRise = 50.f;
        _turnTotal = 1800.f;
        return true;
    }
    return false;
}

// Finishes the current screw and sends the wrench to the next. A removed screw falls off the
// screen; one screwed in stays where it is.
void P002::completeScrew() {
    if (_screwIndex >= static_cast<int>(_screws.size())) return;
    RZSprite* screw = _screws[_screwIndex];
    GameUtils::playParticle(screw, "particles/change01.plist", engine::Vec2::ZERO, true);
    if (_phase == kUnscrewing) {
        if (engine::Node* plate = screwPart(_screwIndex, "plate02_5")) plate->setVisible(false);
        // The screw changes layer before its order and its fall are set, so the x read for the
        // fall belongs to the layer it then lies in.
        GameUtils::layerChange(screw, _clamp, 0.f);
        screw->setLocalZOrder(_wrench->getLocalZOrder() - 1);
        screw->runAction(engine::Sequence::create(
            wobble(), wobble(), engine::MoveTo::create(0.5f, engine::Vec2(screw->getPositionX(), -500.f)),
            engine::Hide::create()));
    }
    // Index 2 is the last of the three screws, and it is not raised past that.
    if (_screwIndex == 2) {
        completeAllScrew();
        return;
    }
    _turnTotal = 0.f;
    ++_screwIndex;
    if (_arrow) _arrow->stopTipAni();
    moveToScrew(_screwIndex);
}

// Puts the wrench away and runs the closing scene of the phase. _phase stays kUnscrewing until the
// last step of the first sequence, 5.5 seconds in, when the boards are prepared and shown.
void P002::completeAllScrew() {
    if (_arrow) _arrow->stopTipAni();
    _wrench->setEnabled(false, true);
    Interaction::hide(_wrench, 1, 0.f, 1.f, kNoPoint, false, nullptr, nullptr);
    RZSkeletonAnimation* seasaw = _seasaw;
    engine::Node* broken = _sceneLayout ? _sceneLayout->getSubNode("broken_particle") : nullptr;
    if (_phase == kUnscrewing) {
        playStepParticle(_clamp, engine::Vec2::ZERO);
        runAction(engine::Sequence::create(
            engine::DelayTime::create(2.f), engine::CallFunc::create([this] { _clampDialog->close(-1); }),
            engine::DelayTime::create(0.5f), engine::CallFunc::create([broken] {
                if (broken)
                    GameUtils::playParticle(broken, "particles/correct03.plist", engine::Vec2::ZERO, true);
            }),
            engine::DelayTime::create(1.5f), engine::CallFunc::create([seasaw] {
                Common::sound.play("Common:move");
                if (seasaw) seasaw->playAnimation("aniOut", false);
            }),
            engine::DelayTime::create(1.5f), engine::CallFunc::create([this] {
                _phase = kBoards;
                // The clamp's dialog has gone with its wrench; the second clamp brings its own.
                _wrench = nullptr;
                _clamp = nullptr;
                _clampDialog = nullptr;
                initJson2Data();
                randomFirstBaseBoard();
                randomFiveBoard();
                gameInsideTransitionFade(_benchDialog, _sceneLayout, 1.f, engine::Color4B::WHITE);
            })));
        return;
    }
    // Reached when the screws are back in. The seesaw becomes clickable and the next button
    // appears 3 seconds later, after the second dialog has been closed.
    playStepParticle(_clamp2, engine::Vec2::ZERO);
    runAction(engine::Sequence::create(
        engine::DelayTime::create(2.f), engine::CallFunc::create([this] { _clampDialog2->close(-1); }),
        engine::DelayTime::create(0.5f), engine::CallFunc::create([broken] {
            if (broken)
                GameUtils::playParticle(broken, "particles/correct03.plist", engine::Vec2::ZERO, true);
        }),
        engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
            Common::sound.play("P002:005");
            if (_seasaw) {
                _seasaw->playAnimation("aniIdle", true);
                _seasaw->setClickAble(true);
                _seasaw->setCompleteListener(
                    [this](int track, int loops) { setSeasawCompleteListener(track, loops); });
                _seasaw->setOnClick([this](engine::Node*, RZTouchEvent*) { onSeasawClick(); });
            }
            showNextButton();
        })));
}

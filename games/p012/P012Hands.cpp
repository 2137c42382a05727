/*
 * Turns finger movement around the dial into clock time and mends the sundries as time runs back.
 * Touch hooks on the minute hand's layer feed each move to _hands, which holds the time, and the
 * two hand sprites are set from it. Backward moves animate the current sundry, and passing an hour
 * mark mends it and steps on to the next. Letting go after a net forward turn rolls the hand back
 * to where the touch began. Clock animation, ticking sounds and idle hints follow the same moves.
 */
#include <cmath>

#include "core/helpers/GameUtils.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p012/P012.h"
#include "skeleton/Animation.h"
#include "skeleton/Bone.h"
#include "skeleton/Slot.h"

using engine::Vec2;

namespace {
constexpr int kTagMinuteHint = 1234;
constexpr int kTagTickAfterShake = 110;

RZSkeletonAnimation* sundrySkeleton(RZLayer* sundry) {
    return dynamic_cast<RZSkeletonAnimation*>(sundry->getChildByName("A"));
}

// A missing animation counts as 0 s, so a delay built on it passes at once.
float animationLength(RZSkeletonAnimation* skeleton, const char* name) {
    spAnimation* animation = skeleton->getAnimation(name);
    return animation ? animation->duration : 0.f;
}
}  // namespace

// Without the hand's layer no hooks are set and time cannot be turned. A touch is accepted in any
// state, but it has an effect in kTurnTime alone.
void P012::initTurnAroundTime() {
    if (!_minuteLayer) return;
    _minuteLayer->noClickMoveEffect();
    _minuteLayer->setOnTouchAble([this](engine::Node*, RZTouchEvent*) {
        if (_state == kTurnTime) {
            _stoparrowTip(_arrow);
            _stopTipMinutes();
            if (spSlot* glass = _clock->findSlot("clock9")) glass->a = 1.f;
            // Marks the time at which this touch began, which is where a forward turn is rolled
            // back to.
            _hands.beginTouch();
        }
        return true;
    });
    // The hand turns about the dial; the layer itself never moves.
    _minuteLayer->setOnWillMoveTo([this](engine::Node*, RZTouchEvent* event) {
        if (_state == kTurnTime) onMinuteMoved(event);
        return false;
    });
    _minuteLayer->setOnTouchEnded([this](engine::Node*, RZTouchEvent*) {
        if (_state == kTurnTime) onMinuteTouchEnded();
    });
}

void P012::onMinuteMoved(RZTouchEvent* event) {
    if (!event->touch) return;
    // The end is noticed on the first move after the eleventh mend, not at the mend itself. The
    // check also keeps _sundryIndex within range for the calls below.
    if (_sundryIndex >= kSundryCount) {
        endTurning();
        setState(kWait);
        return;
    }
    // The signed angle between the last and the present finger direction, seen from the dial's
    // centre. Moving from (0, 100) to (100, 0) gives a cross product of -10000 and a dot product
    // of 0, so atan2 yields -90 degrees and h is +90, a clockwise quarter turn.
    const Vec2 a = event->touch->getPreviousLocation() - _centre;
    const Vec2 b = event->touch->getLocation() - _centre;
    // Clockwise, the way the hand runs, is positive.
    const float h = -std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) * 57.29578f;
    _setHourMinutesSprRot(ClockHands::turnFor(h));
    if (!Common::sound.isPlaying("P012:003")) Common::sound.play("P012:003");

    // Moves arrive in quick succession, so the playing animation is checked to switch just once
    // per change of direction. While anishakereverse plays, neither branch applies.
    const std::string playing = _clock->getPlayingAnimationName(0);
    if (h < 0.f && playing == "aniIdle") {
        _clock->stopActionByTag(kTagTickAfterShake);
        _clock->playAnimation("aniShake", true);
        _stopClockTickSndSlow();
        _playClockTickSndFast();
    } else if (h > 0.f && playing == "aniShake") {
        _clock->playAnimation("anishakereverse", false);
        _clock->addAnimation("aniIdle", true);
        // Must come before the new action is run, because it stops every action on the clock and
        // would cancel the delayed return of the slow tick.
        _stopClockTickSndSlow();
        _stopClockTickSndFast();
        auto* after =
            engine::Sequence::create(engine::DelayTime::create(animationLength(_clock, "anishakereverse")),
                                     engine::CallFunc::create([this] {
                                         Common::sound.stop("P012:008");
                                         _playClockTickSndSlow();
                                     }));
        after->setTag(kTagTickAfterShake);
        _clock->runAction(after);
    }
    // Work comes before mending, since mendSundry moves _sundryIndex on. The hour mark is asked
    // about on forward moves too, but mends nothing then.
    if (h < 0.f) workOnSundry(h);
    if (_hands.passHourMark() && h < 0.f) mendSundry();
}

// Starts one run of aniVary and ignores further moves until it is over. The dust emitter is made
// once, kept in the sundry's user object and restarted on later runs.
void P012::workOnSundry(float) {
    RZLayer* sundry = _sundries[static_cast<size_t>(_sundryIndex)];
    RZSkeletonAnimation* a = sundrySkeleton(sundry);
    if (!a || a->getPlayingAnimationName(0) == "aniVary") return;
    a->playAnimation("aniVary", false);
    if (!Common::sound.isPlaying("P012:008")) {
        Common::sound.stop("P012:008");
        Common::sound.play("P012:008");
    }
    if (auto* dust = dynamic_cast<engine::ParticleSystemQuad*>(sundry->getUserObject())) {
        dust->resetSystem();
    } else if (ParticleSystemQuadEx* made = GameUtils::playParticle(
                   sundry->getChildByName("plist_B"), "particles/disappear.plist", Vec2::ZERO, true)) {
        // The emitter must outlive its own finish, as the stored pointer is used again for the
        // next run.
        made->setAutoRemoveOnFinish(false);
        sundry->setUserObject(made);
    }
    a->setCompleteListener([a, sundry](int track, int) {
        // The listener also hears other animations complete, so it acts on aniVary alone: it stops
        // the dust and queues the idle loop.
        if (a->getPlayingAnimationName(track) != "aniVary") return;
        if (auto* dust = dynamic_cast<engine::ParticleSystemQuad*>(sundry->getUserObject()))
            dust->stopSystem();
        a->addAnimation("aniIdle", true, track);
    });
}

void P012::mendSundry() {
    RZLayer* sundry = _sundries[static_cast<size_t>(_sundryIndex)];
    if (auto* dust = dynamic_cast<engine::ParticleSystemQuad*>(sundry->getUserObject())) {
        dust->stopSystem();
        // The emitter is no longer reused, so it may remove itself once its last particles are
        // gone.
        dust->setAutoRemoveOnFinish(true);
        sundry->setUserObject(nullptr);
    }
    if (RZSkeletonAnimation* a = sundrySkeleton(sundry)) {
        // Drops the listener set by workOnSundry, so that it cannot queue aniIdle behind the
        // repaired loop.
        a->setCompleteListener(nullptr);
        a->playAnimation("aniIdlerepair", true);
    }
    engine::Node* where = sundry->getChildByName("plist_A");
    sundry->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.f), engine::CallFunc::create([where] {
            Common::sound.play("P012:009");
            GameUtils::playParticle(where, "particles/appear.plist", Vec2::ZERO, true);
        })));
    ++_sundryIndex;
}

// Brings the clock to rest, then plays two bursts and asks for kHighFive after 0.5 + 2 = 2.5 s.
// The caller sets kWait straight afterwards, which keeps further moves from starting it again.
void P012::endTurning() {
    Common::sound.stop("P012:008");
    _stopClockTickSndSlow();
    _stopClockTickSndFast();
    _playClockTickSndSlow();
    _stoparrowTip(_arrow);
    _stopTipMinutes();
    _clock->playAnimation("anishakereverse", false);
    _clock->addAnimation("aniIdle", true);
    engine::Node* circle = _loft->getSubNode("circle");
    GameUtils::playParticle(circle, "particles/step01.plist", Vec2::ZERO, true);
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f), engine::CallFunc::create([circle] {
            GameUtils::playParticle(circle, "particles/end01.plist", Vec2::ZERO, true);
            Common::sound.play("Vimsy:tone");
        }),
        engine::DelayTime::create(2.f), engine::CallFunc::create([this] { setState(kHighFive); })));
}

// Settles whatever the move left running: the shaking clock, its sounds and the current sundry. It
// then decides by the net direction of the touch whether the hand stays or is rolled back.
void P012::onMinuteTouchEnded() {
    Common::sound.stop("P012:003");
    _playarrowTip(_arrow);
    if (_clock->getPlayingAnimationName(0) == "aniShake") {
        _clock->playAnimation("anishakereverse", false);
        _clock->addAnimation("aniIdle", true);
        Common::sound.stop("P012:008");
        _stopClockTickSndSlow();
        _stopClockTickSndFast();
        _clock->runAction(
            engine::Sequence::create(engine::DelayTime::create(animationLength(_clock, "anishakereverse")),
                                     engine::CallFunc::create([this] { _playClockTickSndSlow(); })));
    }
    if (_sundryIndex < kSundryCount) {
        RZLayer* sundry = _sundries[static_cast<size_t>(_sundryIndex)];
        RZSkeletonAnimation* a = sundrySkeleton(sundry);
        const std::string playing = a ? a->getPlayingAnimationName(0) : std::string();
        // An empty name means nothing is playing on the track, and then the idle loop is needed as
        // well.
        if (a && (playing == "aniVary" || playing.empty())) {
            a->addAnimation("aniIdle", true);
            if (auto* dust = dynamic_cast<engine::ParticleSystemQuad*>(sundry->getUserObject()))
                dust->stopSystem();
        }
    }
    if (!_hands.endedForwards()) {
        _tipMinutes();
        return;
    }
    // Time only runs back: a forward turn is undone, the hand blinking red on its way.
    RZSprite* minute = _minute;
    RZLayer* layer = _minuteLayer;
    minute->stopAllActions();
    // Each red and white blink takes 0.4 s, and the check comes at its end. Once "clockCCW" is no
    // longer scheduled, the blinking stops itself and the hand is left in its normal colour.
    minute->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::TintTo::create(0.2f, 255, 0, 0), engine::TintTo::create(0.2f, 255, 255, 255),
        engine::CallFunc::create([minute, layer] {
            if (layer->isScheduled("clockCCW")) return;
            minute->stopAllActions();
            minute->runAction(engine::TintTo::create(0.2f, 255, 255, 255));
        }))));
    // Disabled during the way back, so a new touch cannot change the starting time that is being
    // aimed for.
    layer->setEnabled(false, true);
    layer->schedule(
        [this, layer](float) {
            // Covers a tenth of the remaining way per tick, so the hand slows as it nears the
            // start: with d at -30 the step is -3. Below 1 the whole remainder is taken in one
            // last step, as tenths alone would never quite arrive.
            const float d = _hands.touchBegin() - _hands.minutes();
            if (std::fabs(d) >= 1.f) {
                _setHourMinutesSprRot(d * 0.1f);
                return;
            }
            layer->setEnabled(true, true);
            layer->unschedule("clockCCW");
            _setHourMinutesSprRot(d);
            _hands.backToTouchBegin();
            _tipMinutes();
        },
        0.01f, "clockCCW");
}

// Changes the time first and then sets both sprites from it, so the minute and hour hands cannot
// drift apart through separate sums.
void P012::_setHourMinutesSprRot(float delta) {
    _hands.turn(delta);
    _minute->setRotation(_hands.minutes());
    _hour->setRotation(_hands.hour());
}

// The bone's position is relative to the skeleton and has to be converted to world space. If the
// bone is missing, the clock's own position is used.
Vec2 P012::_getBiaoPanBoneWorldPos() const {
    spBone* bone = _clock->findBone("biaopan");
    if (!bone) return worldOf(_clock);
    return _clock->convertToWorldSpace(Vec2(bone->worldX, bone->worldY));
}

// After 3 s of quiet the hand pulses three times, in three rounds of 0.9 s plus a 0.6 s pause, and
// then the method calls itself. One cycle takes 3 + 4.5 = 7.5 s. Starting it again replaces the
// old hint, which is found by its tag.
void P012::_tipMinutes() {
    RZSprite* minute = _minute;
    const float sx = minute->getSavedScaleX(), sy = minute->getSavedScaleY();
    auto* pulse = engine::Sequence::create(engine::ScaleTo::create(0.15f, sx * 1.1f, sx * 1.1f),
                                           engine::ScaleTo::create(0.15f, sy, sy));
    auto* hint = engine::Sequence::create(
        engine::DelayTime::create(3.f),
        engine::Repeat::create(
            engine::Sequence::create(engine::Repeat::create(pulse, 3), engine::DelayTime::create(0.6f)), 3),
        engine::CallFunc::create([this] { _tipMinutes(); }));
    hint->setTag(kTagMinuteHint);
    minute->stopActionByTag(kTagMinuteHint);
    minute->runAction(hint);
}

void P012::_stopTipMinutes() {
    if (!_minute->getActionByTag(kTagMinuteHint)) return;
    _minute->stopActionByTag(kTagMinuteHint);
    // The hint may be cut off in the middle of a pulse, so the saved scale is put back.
    _minute->setScale(_minute->getSavedScaleX(), _minute->getSavedScaleY());
}

// After 3 s the arrow shows a half turn lasting 4 s; the fades and the pause between them add up
// to the same 4 s. It then hides for 3.5 s. The rotation is kept between rounds, so two of them
// make a full circle.
void P012::_playarrowTip(RZSprite* arrow) {
    if (!arrow) return;
    const float turn = arrow->isFlippedX() ? -180.f : 180.f;
    arrow->stopAllActions();
    arrow->runAction(engine::Sequence::create(
        engine::DelayTime::create(3.f), engine::CallFunc::create([arrow, turn] {
            arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
                engine::Show::create(),
                engine::Spawn::create(
                    engine::RotateBy::create(4.f, turn),
                    engine::Sequence::create(engine::FadeIn::create(0.15f), engine::DelayTime::create(3.7f),
                                             engine::FadeOut::create(0.15f))),
                engine::Hide::create(), engine::DelayTime::create(0.5f), engine::DelayTime::create(3.f))));
        })));
}

// The hint can be stopped anywhere in its turn, so position, scale and rotation are put back.
// Opacity goes to 0 so that the next showing can fade in.
void P012::_stoparrowTip(RZSprite* arrow) {
    if (!arrow) return;
    arrow->stopAllActions();
    arrow->setScale(arrow->getSavedScaleX(), arrow->getSavedScaleY());
    arrow->setPosition(arrow->getSavedPosition());
    arrow->setRotation(arrow->getSavedRotation());
    arrow->setVisible(false);
    arrow->setOpacity(0);
}

// Checks ten times a second and plays the tick again once it has ended, which keeps it going
// without a looping sound. Other actions on the clock are stopped first, including an earlier copy
// of this loop.
void P012::_playClockTickSndSlow() {
    _clock->stopAllActions();
    _clock->runAction(
        engine::RepeatForever::create(engine::Sequence::create(engine::CallFunc::create([] {
                                                                   if (!Common::sound.isPlaying("P012:002"))
                                                                       Common::sound.play("P012:002");
                                                               }),
                                                               engine::DelayTime::create(0.1f))));
}

void P012::_stopClockTickSndSlow() {
    // The loop has to go as well as the sound, or its next check would start the tick again. A
    // delayed restart waiting on the clock is cancelled too.
    _clock->stopAllActions();
    Common::sound.stop("P012:002");
}

void P012::_playClockTickSndFast() {
    Common::sound.play("P012:004");
}

void P012::_stopClockTickSndFast() {
    Common::sound.stop("P012:004");
}

// Keeps the glow circle and the arrow on the clock's bone while its animation moves it. The
// arrow's saved position is updated as well, or _stoparrowTip would send it back to an old place.
void P012::updateTurnTime() {
    const Vec2 bone = _getBiaoPanBoneWorldPos();
    engine::Node* circle = _loft->getSubNode("circle");
    circle->setPosition(toParentSpace(circle, bone));
    if (_arrow) {
        _arrow->setPosition(toParentSpace(_arrow, bone));
        _arrow->setSavedPosition(_arrow->getPosition());
    }
}

void P012::updateHighFive() {
    Common::sound.stop("P012:008");
    Common::sound.stop("P012:002");
    Common::sound.stop("P012:004");
    // Ends the slow tick's loop, which would otherwise bring the sound back during the high five.
    _clock->stopAllActions();
    showMeFive();
    setState(kWait);
}

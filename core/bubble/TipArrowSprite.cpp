/*
 * Plays short hint motions on a sprite that always starts from a saved place, angle and size.
 * playTipAni() first resets the arrow through stopTipAni(), then builds a fresh action with
 * motion(), at once or after a delay, and runs it once or for ever. Motions are computed from the
 * saved values and not from the current ones, so a motion cut off halfway does not shift the next.
 * Lasting changes therefore have to reach the saved values, as the update methods make sure.
 */
#include "core/bubble/TipArrowSprite.h"

#include <cmath>
#include <new>

#include "core/kit/UnionData.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"

namespace {
const int kMotionTag = 0x71b5;

// Lasts 0.15 + 0.7 + 0.15 = 1 s, the same as the slide's move, so both end together.
engine::FiniteTimeAction* fadeInHoldOut() {
    return engine::Sequence::create(engine::FadeIn::create(0.15f), engine::DelayTime::create(0.7f),
                                    engine::FadeOut::create(0.15f));
}
}  // namespace

TipArrowSprite* TipArrowSprite::create(const char* file, const engine::Vec2& position, float rotation,
                                       float scale) {
    auto* arrow = new (std::nothrow) TipArrowSprite();
    if (!arrow || !file || !arrow->initWithFile(file, true)) {
        delete arrow;
        return nullptr;
    }
    // Hidden and transparent from the start; the motions bring the arrow up themselves.
    arrow->setVisible(false);
    arrow->setOpacity(0);
    arrow->setPosition(position);
    arrow->setRotation(rotation);
    arrow->setScale(scale);
    arrow->saveCurrentProperties();
    arrow->autorelease();
    return arrow;
}

// Must get a placeholder still in use: its file, properties and z order are read before it is
// removed. When the picture fails to load, the placeholder stays where it is and null is returned.
TipArrowSprite* TipArrowSprite::create(RZSprite* placeholder) {
    if (!placeholder) return nullptr;
    auto* arrow = new (std::nothrow) TipArrowSprite();
    if (!arrow || !arrow->initWithFile(placeholder->getSpriteFileName(), true)) {
        delete arrow;
        return nullptr;
    }
    RZBase::copyProperties(placeholder, arrow, false);
    arrow->setVisible(false);
    arrow->setOpacity(0);
    arrow->setLocalZOrder(placeholder->getLocalZOrder());
    arrow->saveCurrentProperties();
    placeholder->removeFromParent();
    arrow->autorelease();
    return arrow;
}

TipArrowSprite::~TipArrowSprite() = default;

// Saves again on entering, so values set between creation and being added to the screen become the
// ones motions start from.
void TipArrowSprite::onEnter() {
    RZSprite::onEnter();
    saveCurrentProperties();
}

void TipArrowSprite::stopTipAni() {
    // Stops everything, not just kMotionTag, because a start still waiting for its delay runs as
    // an action without that tag.
    stopAllActions();
    setScaleX(getSavedScaleX());
    setScaleY(getSavedScaleY());
    setPosition(getSavedPosition());
    setRotation(getSavedRotation());
    setVisible(false);
    setOpacity(0);
}

void TipArrowSprite::updatePosition(const engine::Vec2& position) {
    setPosition(position);
    saveCurrentPosition();
}

void TipArrowSprite::updateRotation(float rotation) {
    setRotation(rotation);
    saveCurrentRotation();
}

void TipArrowSprite::updateScale(float scale) {
    setScale(scale);
    saveCurrentScale();
}

// Both 80 and -80 give -80, so the sign of the argument cannot reverse the slide.
void TipArrowSprite::resetMoveDistance(float x) {
    _moveDistance = -std::fabs(x);
}

// Gives a new action for one round, or null for an unknown type. Saved values are read when it is
// built, so a slide already running returns to the old home even if the position is updated
// meanwhile. Only the swing uses speed, as its turning time in seconds.
engine::FiniteTimeAction* TipArrowSprite::motion(int type, float speed) {
    const float r = getSavedRotation();
    const float radians = r * static_cast<float>(M_PI) / 180.f;
    // The correction changes the angle shown, while the directions below use the uncorrected
    // radians.
    const float shown = r + _rotationCorrection;
    const float s = getSavedScaleX();
    const engine::Vec2 home = getSavedPosition();
    auto turnTo = [this](float degrees) {
        return engine::CallFunc::create([this, degrees] { setRotation(degrees); });
    };
    switch (type) {
        // At a saved angle of 0 the poke goes (-10, 0), at 90 it goes (0, 10). Three
        // there-and-back moves of 0.4 s and two fades of 0.15 s make 1.5 s.
        case TQAniTypeArrowPoke: {
            const engine::Vec2 poke(-10.f * std::cos(radians), 10.f * std::sin(radians));
            return engine::Sequence::create(
                engine::Show::create(), turnTo(shown), engine::FadeIn::create(0.15f),
                engine::Repeat::create(engine::Sequence::create(engine::MoveBy::create(0.2f, poke),
                                                                engine::MoveBy::create(0.2f, -poke)),
                                       3),
                engine::FadeOut::create(0.15f), engine::Hide::create());
        }
        // Shown upright whatever the saved angle, which comes back with the next stopTipAni(). A
        // saved scale of 0.8 grows to 0.88 and returns, three times.
        case TQAniTypeArrowPulse:
            return engine::Sequence::create(
                turnTo(0.f), engine::Show::create(), engine::FadeIn::create(0.15f),
                engine::Repeat::create(engine::Sequence::create(engine::ScaleTo::create(0.2f, s * 1.1f),
                                                                engine::ScaleTo::create(0.2f, s)),
                                       3),
                engine::FadeOut::create(0.15f), engine::Hide::create());
        // With the default distance of -50, an angle of 0 slides (-50, 0) and 90 slides (0, 50).
        // The arrow has faded out when Place puts it home, so the jump back is not seen. Three
        // rounds of 1.5 s take 4.5 s.
        case TQAniTypeArrowSlide: {
            const engine::Vec2 slide(_moveDistance * std::cos(radians), -_moveDistance * std::sin(radians));
            return engine::Repeat::create(
                engine::Sequence::create(
                    engine::Show::create(), turnTo(shown),
                    engine::Spawn::create(engine::MoveBy::create(1.f, slide), fadeInHoldOut()),
                    engine::Place::create(home), engine::Hide::create(), engine::DelayTime::create(0.5f)),
                3);
        }
        // A flipped picture turns the other way. The angle goes back to r after the fade, ready
        // for the next round; without that, three rounds would add up to 135 degrees.
        case TQAniTypeArrowSwing: {
            const float swing = isFlippedX() ? -45.f : 45.f;
            return engine::Repeat::create(
                engine::Sequence::create(
                    engine::Show::create(),
                    engine::Spawn::create(engine::RotateBy::create(speed, swing), fadeInHoldOut()), turnTo(r),
                    engine::Hide::create(), engine::DelayTime::create(0.5f)),
                3);
        }
        // The two jumps of 300 right and 300 left cancel out, so the arrow ends where it began.
        // Opacity is set directly because there is no fade; the round takes 4.5 s.
        case TQAniTypeArrowJump:
            return engine::Sequence::create(
                engine::Show::create(), engine::CallFunc::create([this] { setOpacity(255); }),
                engine::DelayTime::create(0.5f),
                engine::JumpBy::create(1.5f, engine::Vec2(300.f, 0.f), 100.f, 1),
                engine::DelayTime::create(0.5f),
                engine::JumpBy::create(1.5f, engine::Vec2(-300.f, 0.f), 100.f, 1),
                engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { setOpacity(0); }),
                engine::Hide::create());
        default:
            return nullptr;
    }
}

void TipArrowSprite::playTipAni(int type, bool repeat, float delay, float interval, float speed) {
    stopTipAni();
    // Checked before motion() is called, so its null for an unknown type never reaches the
    // sequence below.
    if (type < TQAniTypeArrowPoke || type > TQAniTypeArrowJump) {
        engine::logPrint(engine::LogPriority::Warn, "TipArrowSprite", "no arrow motion %d", type);
        return;
    }
    // Run after the delay, so the motion is built from the values saved by then, including updates
    // made while waiting.
    auto start = [this, type, repeat, interval, speed] {
        engine::FiniteTimeAction* once = motion(type, speed);
        // The interval is added after each round: a repeating slide with interval 3 starts again
        // every 4.5 + 3 = 7.5 s. The delay applies only before the first round.
        engine::Action* action =
            repeat ? static_cast<engine::Action*>(engine::RepeatForever::create(
                         engine::Sequence::create(once, engine::DelayTime::create(interval))))
                   : static_cast<engine::Action*>(once);
        action->setTag(kMotionTag);
        runAction(action);
    };
    if (delay != 0.f) {
        runAction(
            engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create(start)));
    } else {
        start();
    }
}

void TipArrowSprite::playTipAniDefault(int type, UnionData* repeat, UnionData* delay, UnionData* interval) {
    playTipAni(type, UnionData::boolOr(repeat, true), UnionData::floatOr(delay, 0.f),
               UnionData::floatOr(interval, 3.f), 1.f);
}

/*
 * Runs a press-and-pop bubble as a chain of skeleton animations. Touch callbacks start an
 * animation, and its completion on track 0 decides the next step: idling after appearing, going
 * invisible after disappearing, or finishing a pop. The owner's can-click switch is turned off
 * when a press is accepted and back on here only when the press is abandoned; after a pop it stays
 * off for others to restore. A pop is also timed by an action on this layer, and _popPending lets
 * whichever end comes first run the click callback.
 */
#include "core/bubble/ThoughtBubble.h"

#include <new>

#include "core/ConfigLanguageSetting.h"
#include "core/bubble/BubbleOwner.h"
#include "core/helpers/GameUtils.h"
#include "core/sound/Common.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "skeleton/Animation.h"

namespace {
const char* const kBox = "box";
const char* const kPressSound = "Common:button2";
const int kPopActionTag = 0x7b0b;

}  // namespace

ThoughtBubble* ThoughtBubble::create() {
    ThoughtBubble* bubble = new (std::nothrow) ThoughtBubble();
    if (bubble && bubble->init()) {
        bubble->autorelease();
        return bubble;
    }
    delete bubble;
    return nullptr;
}

ThoughtBubble::~ThoughtBubble() {
    _onClick = nullptr;
}

// A missing skeleton fails the whole bubble, so a bubble returned by create() has a skeleton and
// the other methods use it unchecked.
bool ThoughtBubble::init() {
    if (!RZLayer::init()) return false;
    setAnchorPoint(engine::Vec2(0.f, 0.f));
    setContentSize(engine::Size(0.f, 0.f));
    setVisible(false);

    _skeleton = RZSkeletonAnimation::createWithFile(kSkeletonFile);
    if (!_skeleton) {
        engine::logPrint(engine::LogPriority::Warn, "ThoughtBubble", "no bubble skeleton at %s",
                         kSkeletonFile);
        return false;
    }
    static const char* const kMixed[] = {"aniBig", "aniBigidle", "aniExplode", "aniIdle", "aniSmall"};
    _skeleton->setAnimationMix(kMixed, 5, 0.2f);
    _skeleton->setCompleteListener([this](int trackIndex, int) { onAnimationComplete(trackIndex); });
    _skeleton->playAnimation("aniIdle", true, 0);
    // Touches stay off until the first "aniIdle" loop completes and onAnimationComplete() turns
    // them on. Until then show() does nothing.
    _skeleton->setEnabled(false, true);
    _skeleton->setTouchPriority(2);
    _skeleton->setTouchSwallowsTouches(false);
    _skeleton->noClickMoveEffect();
    _skeleton->setOnTouchAble([this](engine::Node*, RZTouchEvent* event) { return onPressBegan(event); });
    _skeleton->setOnWillMoveTo([this](engine::Node*, RZTouchEvent* event) { return onPressMoved(event); });
    _skeleton->setOnTouchEnded([this](engine::Node*, RZTouchEvent* event) { onPressEnded(event); });
    _skeleton->setMoveAble(true);
    _skeleton->setSkin(ConfigLanguageSetting::instance()->getCurLanguage() == 1 ? "zw" : "yw");
    addChild(_skeleton);
    return true;
}

void ThoughtBubble::setOwner(engine::Node* owner) {
    _owner = owner;
}

// Both ways a pop can end are closed: the timer is stopped, and a later completion of "aniExplode"
// finds _popPending false.
void ThoughtBubble::leaveScreen() {
    _owner = nullptr;
    _onClick = nullptr;
    _popPending = false;
    stopActionByTag(kPopActionTag);
}

// The cast gives null for no owner and for a node of another kind, and onPressBegan() refuses the
// press in both cases.
BubbleOwner* ThoughtBubble::owner() const {
    return dynamic_cast<BubbleOwner*>(_owner);
}

bool ThoughtBubble::isShow() const {
    return isVisible() && _skeleton->isEnabled();
}

void ThoughtBubble::show() {
    // A match at position 0 means the name starts with "aniApp". "aniDisapp" does not match, so
    // this test holds back only a bubble that is already appearing.
    if (_skeleton->getAnimationName(0).rfind("aniApp", 0) == 0) return;
    if (!_skeleton->isEnabled()) return;
    setVisible(true);
    _skeleton->stopAllAnimation();
    _skeleton->setToSetupPose();
    _skeleton->playAnimation("aniApp", false, 0);
}

void ThoughtBubble::hide() {
    if (_skeleton->getAnimationName(0).rfind("aniDisapp", 0) == 0) return;
    _skeleton->setEnabled(false, true);
    _skeleton->playAnimation("aniDisapp", false, 0);
}

// A missing animation counts as 0 s, so the pop timer is still set and the callback still runs.
float ThoughtBubble::lengthOf(const char* animation) const {
    spAnimation* found = _skeleton->getAnimation(animation);
    return found ? found->duration : 0.f;
}

// Reached in two ways. After a release in the box, onPressEnded() has already turned touches off,
// so isShow() is false and the swelling, played during the press, is skipped. Called on an idling
// bubble, it queues "aniBig" before "aniExplode".
void ThoughtBubble::toExplode() {
    float wait = lengthOf("aniExplode");
    if (isShow()) {
        // Ordered by the map while the bubble idles: it swells first, then pops.
        float big = lengthOf("aniBig");
        Common::sound.play(kPressSound, 0.f, big, false, nullptr, 1.f);
        _skeleton->setEnabled(false, true);
        _skeleton->playAnimation("aniBig", false, 0);
        _skeleton->addAnimation("aniExplode", false, 0);
        // With 0.3 s for "aniBig" and 0.5 s for "aniExplode", the timer waits 0.8 s here and 0.5 s
        // in the other branch.
        wait += big;
    } else {
        if (Common::sound.hasSoundKey(kPressSound)) Common::sound.play(kPressSound);
        _skeleton->setEnabled(false, true);
        _skeleton->playAnimation("aniExplode", false, 0);
    }
    _popPending = true;
    // A second order replaces the timer of the first, so one timer at most is waiting.
    stopActionByTag(kPopActionTag);
    engine::Action* timer = runAction(engine::Sequence::create(
        engine::DelayTime::create(wait), engine::CallFunc::create([this] { finishPop(); })));
    timer->setTag(kPopActionTag);
}

void ThoughtBubble::finishPop() {
    if (!_popPending) return;
    // Cleared before the callback runs, so the other end of the same pop finds nothing left to do.
    _popPending = false;
    stopActionByTag(kPopActionTag);
    if (_onClick) _onClick(_skeleton, nullptr);
}

void ThoughtBubble::onAnimationComplete(int trackIndex) {
    if (trackIndex != 0) return;
    const std::string name = _skeleton->getAnimationName(0);
    if (name.rfind("aniExplode", 0) == 0) {
        finishPop();
    } else if (name.rfind("aniDisapp", 0) == 0) {
        setVisible(false);
    } else if (name.rfind("aniApp", 0) == 0) {
        _skeleton->playAnimation("aniIdle", true, 0);
    }
    // Reached after "aniDisapp" too, which is what lets a hidden bubble pass the enabled check in
    // show() later.
    _skeleton->setEnabled(true, true);
}

bool ThoughtBubble::insideBox(RZTouchEvent* event) const {
    if (!event || !event->touch) return false;
    // The box is tested in the skeleton's own space, so the touch location is converted first.
    engine::Vec2 local = _skeleton->convertToNodeSpace(event->touch->getLocation());
    return GameUtils::isClickInSkeleton(_skeleton, local, kBox);
}

bool ThoughtBubble::onPressBegan(RZTouchEvent* event) {
    BubbleOwner* map = owner();
    if (!map || !map->isCanClick() || !insideBox(event)) return false;
    _skeleton->playAnimation("aniBig", false, 0);
    _skeleton->addAnimation("aniBigidle", true, 0);
    // Switched off only once the press is accepted, so a refused press leaves the owner's state
    // alone.
    map->setCanClick(false);
    return true;
}

bool ThoughtBubble::onPressMoved(RZTouchEvent* event) {
    // Sliding out of the box ends the touch early instead of waiting for the finger to lift.
    if (!insideBox(event) && event && event->touch) _skeleton->endThisTouch(event->touch);
    return false;  // the bubble never moves
}

void ThoughtBubble::onPressEnded(RZTouchEvent* event) {
    if (insideBox(event)) {
        // Must come before toExplode(), which reads the enabled state to decide whether the bubble
        // still has to swell.
        _skeleton->setEnabled(false, true);
        toExplode();
        return;
    }
    // Released outside the box: the bubble shrinks back, no callback runs and the owner may accept
    // presses again.
    _skeleton->playAnimation("aniSmall", false, 0);
    if (BubbleOwner* map = owner()) map->setCanClick(true);
}

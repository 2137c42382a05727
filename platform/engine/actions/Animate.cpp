/*
 * Plays an animation on a sprite by turning an interval action's progress into frame changes. Init
 * works out where each frame starts within one loop; update then moves a cursor through those
 * starts, rewinds it at each new loop and shows the last frame reached. startWithTarget has to run
 * first, since it finds the sprite and resets the cursor. stop puts back the frame kept at the
 * start, if there is one, and lets go of the sprite.
 */
#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Animation.h"
#include "engine/actions/AnimationFrame.h"
#include "engine/base/Log.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"

namespace engine {

namespace {
// A loop count of 0 counts as 1, so the duration and the loop arithmetic in update are not
// multiplied by zero.
unsigned loopsOf(const Animation* animation) {
    return std::max(1u, animation->getLoops());
}
}  // namespace

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* action = new Animate();
    action->initWithAnimation(animation);
    action->autorelease();
    return action;
}

bool Animate::initWithAnimation(Animation* animation) {
    animation->retain();
    _animation = animation;
    initWithDuration(animation->getDuration() * static_cast<float>(loopsOf(animation)));
    const float total = animation->getTotalDelayUnits();
    float before = 0.f;
    _splitTimes.clear();
    for (const AnimationFrame* frame : animation->getFrames()) {
        // Delay units 1, 2, 1 give starts 0, 0.25 and 0.75. If the units add up to 0, each start
        // is 0 and the first update goes straight to the last frame.
        _splitTimes.push_back(total > 0.f ? before / total : 0.f);
        before += frame->getDelayUnits();
    }
    return true;
}

Animate::~Animate() {
    if (_originalFrame) _originalFrame->release();
    if (_animation) _animation->release();
}

Animate* Animate::clone() const {
    return create(_animation->clone());
}

Animate* Animate::reverse() const {
    std::vector<AnimationFrame*> frames;
    const std::vector<AnimationFrame*>& forward = _animation->getFrames();
    // Each frame keeps its own delay units, so delays 1, 2, 3 play as 3, 2, 1.
    for (auto it = forward.rbegin(); it != forward.rend(); ++it) frames.push_back((*it)->clone());
    Animation* backward = Animation::create(frames, _animation->getDelayPerUnit(), _animation->getLoops());
    backward->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(backward);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _sprite = dynamic_cast<Sprite*>(target);
    if (target && !_sprite) log("Animate: the target is not a sprite; nothing will change");
    // A restart without a stop in between still holds the frame kept by the earlier run.
    if (_originalFrame) _originalFrame->release();
    _originalFrame = nullptr;
    if (_sprite && _animation->getRestoreOriginalFrame()) {
        _originalFrame = _sprite->getSpriteFrame();
        _originalFrame->retain();
    }
    _nextFrame = 0;
    _executedLoops = 0;
    _currentFrame = -1;
}

void Animate::stop() {
    if (_sprite && _originalFrame) _sprite->setSpriteFrame(_originalFrame);
    if (_originalFrame) _originalFrame->release();
    _originalFrame = nullptr;
    _sprite = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    const std::vector<AnimationFrame*>& frames = _animation->getFrames();
    if (!_sprite || frames.empty()) return;
    // At 1 the loop step is skipped: it would count one loop too many and rewind to the first
    // frame. With 2 loops, t = 0.75 scales to 1.5, which is loop 1 at progress 0.5.
    if (t < 1.f) {
        // Which loop this is, and the progress within it; a new loop starts from the first frame.
        const double scaled = static_cast<double>(t) * loopsOf(_animation);
        const unsigned loop = static_cast<unsigned>(std::floor(scaled + kTimeEpsilon));
        if (loop > _executedLoops) {
            _nextFrame = 0;
            _executedLoops = loop;
        }
        // The epsilon can round up into a loop that scaled has not quite reached; the tiny
        // negative remainder becomes 0.
        t = static_cast<float>(std::max(0.0, scaled - loop));
    }
    int show = -1;
    // A long tick can pass several starts; only the last of those frames is set on the sprite.
    while (_nextFrame < frames.size() && _splitTimes[_nextFrame] <= t + static_cast<float>(kTimeEpsilon)) {
        show = static_cast<int>(_nextFrame);
        ++_nextFrame;
    }
    if (show < 0) return;
    _currentFrame = show;
    _sprite->setSpriteFrame(frames[static_cast<size_t>(show)]->getSpriteFrame());
}

}  // namespace engine

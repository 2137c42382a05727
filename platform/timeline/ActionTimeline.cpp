/*
 * Drives a set of retained timelines from one clock: each step adds scaled time to _time, converts
 * the sum to a frame number and moves the timelines there. Jumps set _time and _currentFrame
 * together, bump _playSerial and then place the timelines. When a step reaches the end frame, the
 * play finishes or wraps, and the last-frame callback runs before a loop returns to its start.
 * Event frames call back through emitFrameEvent in the middle of a jump or step, so the objects in
 * use are retained around those calls.
 */
#include "timeline/ActionTimeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "timeline/Frame.h"
#include "timeline/Timeline.h"

namespace timeline {

const char* const ActionTimeline::kAnimationAllName = "-- ALL --";

namespace {
// Sums of float steps fall a hair short of whole frames; this much of a frame still counts as the
// whole frame.
constexpr double kFrameSlack = 1e-4;
}  // namespace

bool ActionTimeline::init() {
    return true;
}

// Clears the back pointer before releasing, because a timeline that someone else still retains
// outlives this object and would be left pointing at freed memory.
ActionTimeline::~ActionTimeline() {
    for (Timeline* timeline : _timelines) {
        timeline->setActionTimeline(nullptr);
        timeline->release();
    }
}

void ActionTimeline::addTimeline(Timeline* timeline) {
    if (!timeline) return;
    if (std::find(_timelines.begin(), _timelines.end(), timeline) != _timelines.end()) return;
    // This one retain covers both containers: the tag groups hold plain pointers, so an entry must
    // leave them whenever it leaves _timelines.
    timeline->retain();
    timeline->setActionTimeline(this);
    _timelines.push_back(timeline);
    _timelinesByTag[timeline->getActionTag()].push_back(timeline);
}

void ActionTimeline::removeTimeline(Timeline* timeline) {
    auto it = std::find(_timelines.begin(), _timelines.end(), timeline);
    if (it == _timelines.end()) return;
    _timelines.erase(it);
    // Searched in every group: the tag may have changed since the timeline was added.
    for (auto group = _timelinesByTag.begin(); group != _timelinesByTag.end(); ++group) {
        auto& list = group->second;
        auto found = std::find(list.begin(), list.end(), timeline);
        if (found == list.end()) continue;
        list.erase(found);
        // Erasing the group invalidates the loop's iterator, so the loop must end here. One match
        // is enough, since addTimeline refuses duplicates.
        if (list.empty()) _timelinesByTag.erase(group);
        break;
    }
    timeline->setActionTimeline(nullptr);
    timeline->release();
}

const std::vector<Timeline*>& ActionTimeline::getTimelinesByActionTag(int actionTag) const {
    static const std::vector<Timeline*> kNone;
    auto it = _timelinesByTag.find(actionTag);
    return it == _timelinesByTag.end() ? kNone : it->second;
}

void ActionTimeline::addAnimationInfo(const AnimationInfo& info) {
    if (!_animationInfos.emplace(info.name, info).second) {
        engine::log("ActionTimeline: animation \"%s\" already exists; the first range is kept",
                    info.name.c_str());
    }
}

bool ActionTimeline::isAnimationInfoExists(const std::string& name) const {
    return _animationInfos.count(name) != 0;
}

// The pointer leads into the map and stays valid while further infos are added, because std::map
// does not move its entries.
const AnimationInfo* ActionTimeline::getAnimationInfo(const std::string& name) const {
    auto it = _animationInfos.find(name);
    return it == _animationInfos.end() ? nullptr : &it->second;
}

void ActionTimeline::setDuration(int frames) {
    _duration = frames;
    if (!_playing) _endFrame = frames;
}

bool ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentIndex, bool loop) {
    if (startIndex < 0 || endIndex < startIndex) {
        engine::log("ActionTimeline: cannot play frames %d to %d", startIndex, endIndex);
        return false;
    }
    _startFrame = startIndex;
    _endFrame = endIndex;
    // Asking for frame 35 in a range of 10 to 20 starts at 20, so the next forward step already
    // reaches the end.
    _currentFrame = std::clamp(currentIndex, startIndex, endIndex);
    _time = static_cast<double>(_currentFrame) * _frameInterval;
    _loop = loop;
    _playing = true;
    _finished = false;
    ++_playSerial;
    // Comes after all the state is set, so an event handler that starts another play from here is
    // not overwritten. No member may be touched afterwards, since the release inside gotoFrame can
    // destroy this object.
    gotoFrame(_currentFrame);
    return true;
}

bool ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) {
    return gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

bool ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop) {
    return gotoFrameAndPlay(startIndex, _duration, startIndex, loop);
}

void ActionTimeline::gotoFrameAndPause(int frameIndex) {
    _playing = false;
    // Cleared so that resume works even after a finished play. The range stays as it was, so
    // resuming from a frame at or past _endFrame reaches the end on the next forward step.
    _finished = false;
    _currentFrame = frameIndex;
    _time = static_cast<double>(frameIndex) * _frameInterval;
    ++_playSerial;
    gotoFrame(frameIndex);
}

bool ActionTimeline::play(const std::string& animationName, bool loop) {
    const AnimationInfo* info = getAnimationInfo(animationName);
    if (!info) {
        engine::log("ActionTimeline: no animation named \"%s\"", animationName.c_str());
        return false;
    }
    return gotoFrameAndPlay(info->startIndex, info->endIndex, info->startIndex, loop);
}

void ActionTimeline::pause() {
    _playing = false;
}

void ActionTimeline::resume() {
    if (!_finished) _playing = true;
}

bool ActionTimeline::setCurrentFrame(int frameIndex) {
    if (frameIndex < _startFrame || frameIndex > _endFrame) {
        engine::log("ActionTimeline: frame %d is outside the range %d to %d", frameIndex, _startFrame,
                    _endFrame);
        return false;
    }
    _currentFrame = frameIndex;
    _time = static_cast<double>(frameIndex) * _frameInterval;
    // Tells reachEnd that a last-frame callback has moved the head, so a loop does not pull it
    // back to the start frame.
    ++_playSerial;
    gotoFrame(frameIndex);
    return true;
}

void ActionTimeline::emitFrameEvent(Frame* frame) {
    if (!_frameEventCallback) return;
    // Copied: the handler may replace or clear the callback while it runs.
    auto callback = _frameEventCallback;
    callback(frame);
}

void ActionTimeline::startWithTarget(engine::Node* target) {
    Action::startWithTarget(target);
}

int ActionTimeline::frameAtTime(double time) const {
    // At 0.05 seconds, dividing by the float interval gives about 2.9999998; the slack lifts it
    // over 3, where a bare floor would give frame 2.
    const double frame = std::floor(time / static_cast<double>(_frameInterval) + kFrameSlack);
    // A huge speed from a file puts the time beyond every frame number; it is past the end.
    if (!(frame < static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    if (frame <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(frame);
}

void ActionTimeline::step(float dt) {
    if (!_playing) return;
    // A callback may drop the last reference to this timeline (by stopping it on its node).
    retain();
    _time += static_cast<double>(dt) * static_cast<double>(_timeSpeed);
    const int frame = frameAtTime(_time);
    // The end frame itself belongs to reachEnd, which also caps an overshoot: with the end at 20,
    // a long step that computes frame 27 still applies frame 20.
    if (frame < _endFrame) {
        _currentFrame = frame;
        stepToFrame(frame);
    } else {
        reachEnd();
    }
    release();
}

void ActionTimeline::reachEnd() {
    _currentFrame = _endFrame;
    stepToFrame(_endFrame);
    if (_loop) {
        // Time past the end is dropped rather than carried over, so the next turn counts from
        // exactly the start frame.
        _time = static_cast<double>(_startFrame) * _frameInterval;
    } else {
        _playing = false;
        _finished = true;
        _time = static_cast<double>(_endFrame) * _frameInterval;
    }
    // Read just before the callback and compared after it: a changed serial means the callback
    // jumped or started another play, whose position must stand. If the callback only pauses, the
    // head stays on the end frame.
    const unsigned serial = _playSerial;
    if (_lastFrameCallback) {
        auto callback = _lastFrameCallback;
        callback();
    }
    // A loop starts its next turn at the start frame, unless the callback sent the head elsewhere.
    if (_loop && _playing && serial == _playSerial) {
        _currentFrame = _startFrame;
        gotoFrame(_startFrame);
    }
}

void ActionTimeline::gotoFrame(int frameIndex) {
    // By index and with each timeline held: a frame-event handler may remove timelines, or drop the
    // last reference to this one (sent here by a call rather than by a step, which holds its own).
    retain();
    for (size_t i = 0; i < _timelines.size(); ++i) {
        Timeline* timeline = _timelines[i];
        timeline->retain();
        timeline->gotoFrame(frameIndex);
        timeline->release();
    }
    release();
}

// Takes no hold on this object, because it is reached only through step, which already has one.
void ActionTimeline::stepToFrame(int frameIndex) {
    for (size_t i = 0; i < _timelines.size(); ++i) {
        Timeline* timeline = _timelines[i];
        timeline->retain();
        timeline->stepToFrame(frameIndex);
        timeline->release();
    }
}

bool ActionTimeline::isDone() const {
    return !_loop && _finished;
}

ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* copy = ActionTimeline::create();
    if (!copy) return nullptr;
    // The copy is not playing, so this sets its end frame as well.
    copy->setDuration(_duration);
    copy->_timeSpeed = _timeSpeed;
    copy->_animationInfos = _animationInfos;
    for (Timeline* timeline : _timelines) {
        // addTimeline retains the clone and groups it under the clone's own tag; a timeline that
        // yields no clone is left out.
        if (Timeline* timelineCopy = timeline->clone()) copy->addTimeline(timelineCopy);
    }
    return copy;
}

}  // namespace timeline

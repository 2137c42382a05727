#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "timeline/AnimationInfo.h"

namespace timeline {

class Frame;
class Timeline;

// The player of a layout's timelines: a clock in frames that moves every timeline's play head,
// plays frame ranges (named by animation infos) once or looping, and reports the last frame of a
// range and the frame events it passes.
//
// It runs as an action on a node (the action manager steps it every frame), or standalone: a
// template that no node runs is sent to a frame with `gotoFrameAndPause`. It binds no node itself;
// whoever fills it binds each timeline (`Timeline::setNode`), typically in `startWithTarget`.
class ActionTimeline : public engine::Action {
public:
    // Name of the whole-timeline animation in layout files.
    static const char* const kAnimationAllName;

    ENGINE_CREATE_FUNC(ActionTimeline)
    virtual bool init();
    ~ActionTimeline() override;

    // --- content ---------------------------------------------------------------------------------
    // Retained. A timeline is kept once, grouped under the action tag it has when added.
    void addTimeline(Timeline* timeline);
    void removeTimeline(Timeline* timeline);
    const std::vector<Timeline*>& getTimelines() const { return _timelines; }
    // The timelines added with this action tag, in order; empty when none.
    const std::vector<Timeline*>& getTimelinesByActionTag(int actionTag) const;

    // A name already present keeps its first range (one log line).
    void addAnimationInfo(const AnimationInfo& info);
    bool isAnimationInfoExists(const std::string& name) const;
    // Null for an unknown name.
    const AnimationInfo* getAnimationInfo(const std::string& name) const;
    const std::map<std::string, AnimationInfo>& getAnimationInfos() const { return _animationInfos; }

    // Length of the whole timeline in frames. While nothing plays, it is also the end frame.
    void setDuration(int frames);
    int getDuration() const { return _duration; }
    // Multiplies the time every step adds (1 by default).
    void setTimeSpeed(float speed) { _timeSpeed = speed; }
    float getTimeSpeed() const { return _timeSpeed; }
    float getFrameInterval() const { return _frameInterval; }

    // --- playback --------------------------------------------------------------------------------
    // Plays from `startIndex` to `endIndex` (both included), starting at `currentIndex`, which is
    // applied at once. A range that starts below 0 or ends before it starts plays nothing (false,
    // one log line); the current index is clamped into the range.
    bool gotoFrameAndPlay(int startIndex, int endIndex, int currentIndex, bool loop);
    bool gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    // To the end of the whole timeline.
    bool gotoFrameAndPlay(int startIndex, bool loop);
    // Applies the frame and stops playing; `resume` plays on from there to the end frame.
    void gotoFrameAndPause(int frameIndex);
    // Plays the named range; an unknown name plays nothing and leaves playback as it was.
    bool play(const std::string& animationName, bool loop);
    void pause();
    // Plays on after `pause`; a range that already reached its end stays finished.
    void resume();
    bool isPlaying() const { return _playing; }
    bool isLoop() const { return _loop; }

    // Moves the play head within the current range without changing whether it plays; an index
    // outside the range is refused (false, one log line).
    bool setCurrentFrame(int frameIndex);
    int getCurrentFrame() const { return _currentFrame; }
    int getStartFrame() const { return _startFrame; }
    int getEndFrame() const { return _endFrame; }
    // Seconds since frame 0 of the timeline.
    float getCurrentTime() const { return static_cast<float>(_time); }

    // Runs each time a play reaches its end frame, after the end frame is applied: once per play,
    // and once per turn when looping.
    void setLastFrameCallFunc(std::function<void()> callback) { _lastFrameCallback = std::move(callback); }
    void clearLastFrameCallFunc() { _lastFrameCallback = nullptr; }
    // Runs for every frame-event key frame the play head enters.
    void setFrameEventCallFunc(std::function<void(Frame*)> callback) {
        _frameEventCallback = std::move(callback);
    }
    void clearFrameEventCallFunc() { _frameEventCallback = nullptr; }
    // Called by event frames.
    void emitFrameEvent(Frame* frame);

    // --- as an action ----------------------------------------------------------------------------
    // Records the target only; binding timelines to nodes is the filler's business.
    void startWithTarget(engine::Node* target) override;
    // Adds dt x time speed to the time and moves the play head to the frame it falls in.
    void step(float dt) override;
    // True once a play that does not loop has reached its end frame.
    bool isDone() const override;
    // Same duration, speed, animation infos and cloned timelines (unbound); not the loop flag, the
    // playback state, the callbacks or the tag. Autoreleased.
    ActionTimeline* clone() const override;

protected:
    ActionTimeline() = default;

    // Places every timeline's head at the frame (a jump) or moves it on (a step).
    void gotoFrame(int frameIndex);
    void stepToFrame(int frameIndex);

private:
    int frameAtTime(double time) const;
    void reachEnd();

    std::vector<Timeline*> _timelines;
    std::map<int, std::vector<Timeline*>> _timelinesByTag;
    std::map<std::string, AnimationInfo> _animationInfos;

    int _duration = 0;
    float _timeSpeed = 1.f;
    float _frameInterval = 1.f / 60.f;

    bool _playing = false;
    bool _loop = false;
    bool _finished = false;
    // Seconds; kept in double so that a long run of 1/60 steps still lands on whole frames.
    double _time = 0.0;
    int _currentFrame = 0;
    int _startFrame = 0;
    int _endFrame = 0;
    // Bumped by every jump, so a last-frame callback that starts another range is not undone.
    unsigned _playSerial = 0;

    std::function<void()> _lastFrameCallback;
    std::function<void(Frame*)> _frameEventCallback;
};

}  // namespace timeline

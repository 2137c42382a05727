#pragma once

#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class Node;
}

namespace timeline {

class ActionTimeline;
class Frame;

// The key frames of one property of one node, in rising frame order, and the node they animate.
// The action timeline moves every timeline's play head; the timeline enters the key frame the head
// reaches and tweens between it and the next one.
class Timeline : public engine::Ref {
public:
    ENGINE_CREATE_FUNC(Timeline)
    virtual bool init() { return true; }
    ~Timeline() override;

    // Tag of the node this timeline animates (the layout's per-node action tag).
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }

    // Frames are retained. The reader adds them in file order, which is rising frame index.
    const std::vector<Frame*>& getFrames() const { return _frames; }
    void addFrame(Frame* frame);
    // Inserts before position `index` (clamped to the end).
    void insertFrame(Frame* frame, int index);
    void removeFrame(Frame* frame);

    // The node is retained while bound so that a play head never reaches a destroyed node; every
    // frame is bound along with it. Null unbinds.
    virtual void setNode(engine::Node* node);
    engine::Node* getNode() const { return _node; }

    // Set by the action timeline that holds this one; not retained.
    void setActionTimeline(ActionTimeline* owner) { _actionTimeline = owner; }
    ActionTimeline* getActionTimeline() const { return _actionTimeline; }

    // Jumps to `frameIndex`: enters the key frame whose span holds it (the first key frame when the
    // index lies before it) and applies the tween. Key frames in between are not entered.
    void gotoFrame(int frameIndex);
    // Moves the play head on to `frameIndex`. Moving forward, every key frame passed since the last
    // call is entered in order, each at its own index, so that nothing is lost when a long frame
    // skips indexes; moving back behaves like `gotoFrame`. The same index twice does nothing.
    void stepToFrame(int frameIndex);

    // A copy with cloned frames and the same action tag, bound to no node, autoreleased.
    virtual Timeline* clone();

protected:
    Timeline() = default;

private:
    // Position of the key frame the head is in; kBeforeFirst while the head is before the first key
    // frame, kNone until the head has been placed (and after the frames or the node changed).
    static constexpr int kNone = -2;
    static constexpr int kBeforeFirst = -1;

    void resetPlayHead() { _current = kNone; }
    void enter(int position, int currentFrameIndex);
    void tween(int frameIndex);

    int _actionTag = 0;
    std::vector<Frame*> _frames;
    engine::Node* _node = nullptr;
    ActionTimeline* _actionTimeline = nullptr;
    int _current = kNone;
    int _headFrame = 0;
};

}  // namespace timeline

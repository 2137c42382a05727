#pragma once

#include <functional>
#include <string>

#include "engine/json/Json.h"
#include "engine/math/Vec2.h"
#include "timeline/ActionTimeline.h"

namespace engine {
class Node;
}
namespace timeline {
class Frame;
class Timeline;
}  // namespace timeline

// Visits the node's children in child order, and theirs, depth first; a nested layout is visited
// but not entered, so its own nodes stay with its own timeline. The node itself is not visited.
void foreachNodeDescendant(engine::Node* node, const std::function<void(engine::Node*)>& callback);

// A layout's timeline. It binds its timelines to the nodes that carry their action tag (the
// framework node's animation action tag, or the integer in an engine node's user data), or all of
// them to one animation target; it reads the layout file's "Animation" data and edits position key
// frames for plays relative to a node.
//
// Layouts keep one template and run clones of it, each under kActionTag.
class RZActionTimeline : public timeline::ActionTimeline {
public:
    static constexpr int kActionTag = 32019;
    // Longest timeline a file may declare, in frames (a day at 60 frames a second): frame numbers
    // and their differences then stay far inside int.
    static constexpr int kMaxFrames = 60 * 60 * 60 * 24;

    static RZActionTimeline* create();

    // ---- Reading a layout's "Content"
    // Null when the animation lasts less than one frame. Numbers out of range are replaced by their
    // defaults with one log line each: a negative or non-finite speed plays at 1; an animation range
    // that starts after it ends, and key frames outside 0 to the duration, are left out.
    static RZActionTimeline* createActionTimeline(Json* content);
    static timeline::Timeline* readTimeline(Json* item, int duration = kMaxFrames);
    static void readFrameEasingData(timeline::Frame* frame, Json* item);

    // Not retained; while set, every timeline is bound to this node.
    void setAnimationTarget(engine::Node* target) { _animationTarget = target; }
    engine::Node* getAnimationTarget() const { return _animationTarget; }

    // Binds to the node and holds the frame.
    void gotoFrame(engine::Node* node, int frameIndex);
    // Stops every action of each descendant whose action tag has timelines here.
    void stopAllNodeAction(engine::Node* node);
    // Seconds of the named range at the time speed; null or empty names the whole timeline, an
    // unknown name gives 0.
    float getAnimationDuration(const char* name) const;
    // Drops the timelines with no frame inside the named range; with removeOutsideFrames also the
    // frames outside it. An unknown name changes nothing.
    void removeOtherAnimationTimeline(const char* name, bool removeOutsideFrames);

    // ---- Position key frames
    void setPositionFrameRelative(engine::Node* node);
    void setPositionFrameOffset(const engine::Vec2& offset);
    // Only frames bound to a node of that name.
    void setPositionFrameOffset(const std::string& nodeName, const engine::Vec2& offset);
    void setFirstKeyframePosition();
    void setLastKeyframePosition(const engine::Vec2& position);
    void setKeyframePosition(int index, const engine::Vec2& position);

    // ---- As an action
    RZActionTimeline* clone() const override;
    bool isDone() const override;
    void startWithTarget(engine::Node* target) override;

protected:
    RZActionTimeline() = default;
    using timeline::ActionTimeline::gotoFrame;

private:
    engine::Node* _animationTarget = nullptr;
};

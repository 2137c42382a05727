/*
 * Turns a layout's JSON animation data into timelines of key frames and binds them to nodes for
 * playing. createActionTimeline reads the duration, speed and named ranges, then passes each
 * timeline item to readTimeline, which has readFrame build the key frames and adds their index,
 * tween flag and easing. startWithTarget then connects timelines to nodes by action tag, or all of
 * them to the animation target. The position edits that consult a frame's node (by name, or the
 * first key) have an effect only after that binding; the others work on an unbound timeline too.
 */
#include "framework/layout/RZActionTimeline.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Node.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "framework/base/RZBase.h"
#include "framework/layout/RZInnerActionFrame.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJson2x.h"
#include "timeline/AlphaFrame.h"
#include "timeline/AnchorPointFrame.h"
#include "timeline/ColorFrame.h"
#include "timeline/EventFrame.h"
#include "timeline/PositionFrame.h"
#include "timeline/RotationSkewFrame.h"
#include "timeline/ScaleFrame.h"
#include "timeline/TextureFrame.h"
#include "timeline/Timeline.h"
#include "timeline/VisibleFrame.h"
#include "timeline/ZOrderFrame.h"

using engine::Node;
using timeline::Frame;
using timeline::PositionFrame;
using timeline::Timeline;

namespace {

float round2(Json* item, const char* key, float defaultValue) {
    return RZLayerJson::Json_getFloatRound2(item, key, defaultValue);
}

// A framework node carries its tag itself; a plain engine node has the integer stored directly in
// its user data pointer, so the pointer value is converted and never dereferenced. Null user data
// therefore reads as tag 0, which startWithTarget takes as "no tag".
int actionTagOf(Node* node) {
    if (RZBase* base = RZBase::convertToRZBase(node)) return base->getAnimationActionTag();
    return static_cast<int>(reinterpret_cast<intptr_t>(node->getUserData()));
}

// Wraps instead of clamping: 255 stays 255, 256 becomes 0 and -1 becomes 255.
uint8_t lowByte(int value) {
    return static_cast<uint8_t>(value & 0xFF);
}

// Reads the sheet of a key frame's picture unless its frame is known already; false, with one log
// line, when the frame cannot be had (the key frame then leaves the sprite's picture as it is).
bool sheetFrameReady(Json* texture) {
    const std::string frame = Json_getString(texture, "Path", "");
    const std::string sheet = Json_getString(texture, "Plist", "");
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // Settles two cases without touching a file: an empty name is false, with no log line, and a
    // frame already in the cache is true.
    if (frame.empty() || frames->getSpriteFrameByName(frame)) return !frame.empty();
    if (sheet.empty() || !engine::FileUtils::getInstance()->isFileExist(sheet)) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils",
                         "%s: key frame picture \"%s\": sheet \"%s\" not found", "RZActionTimeline",
                         frame.c_str(), sheet.c_str());
        return false;
    }
    if (!frames->addSpriteFramesWithFile(sheet)) return false;  // the frame cache has said why
    // Looked up again because a sheet can load well and still not contain this picture.
    if (frames->getSpriteFrameByName(frame)) return true;
    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: key frame picture \"%s\" is not in \"%s\"",
                     "RZActionTimeline", frame.c_str(), sheet.c_str());
    return false;
}

// Builds the key frame type that belongs to the timeline's property and fills in its value alone;
// index, tween flag and easing are left to readTimeline. An unknown property gives null, which
// readTimeline skips.
Frame* readFrame(const char* property, Json* item) {
    if (std::strcmp(property, "VisibleForFrame") == 0) {
        auto* frame = timeline::VisibleFrame::create();
        frame->setVisible(RZLayerJson::Json_getBool(item, "Value", true));
        return frame;
    }
    if (std::strcmp(property, "Position") == 0) {
        auto* frame = PositionFrame::create();
        frame->setPosition(engine::Vec2(round2(item, "X", 0.f), round2(item, "Y", 0.f)));
        return frame;
    }
    if (std::strcmp(property, "Scale") == 0) {
        auto* frame = timeline::ScaleFrame::create();
        // The fallback for a missing axis is 0, not the neutral 1, so a scale key has to carry
        // both X and Y.
        frame->setScaleX(round2(item, "X", 0.f));
        frame->setScaleY(round2(item, "Y", 0.f));
        return frame;
    }
    if (std::strcmp(property, "RotationSkew") == 0) {
        auto* frame = timeline::RotationSkewFrame::create();
        frame->setSkewX(round2(item, "X", 0.f));
        frame->setSkewY(round2(item, "Y", 0.f));
        return frame;
    }
    if (std::strcmp(property, "CColor") == 0) {
        auto* frame = timeline::ColorFrame::create();
        Json* color = Json_getItem(item, "Color");
        frame->setColor(engine::Color3B(lowByte(Json_getInt(color, "R", 255)),
                                        lowByte(Json_getInt(color, "G", 255)),
                                        lowByte(Json_getInt(color, "B", 255))));
        return frame;
    }
    if (std::strcmp(property, "FrameEvent") == 0) {
        auto* frame = timeline::EventFrame::create();
        frame->setEvent(Json_getString(item, "Value", ""));
        return frame;
    }
    if (std::strcmp(property, "FileData") == 0) {
        auto* frame = timeline::TextureFrame::create();
        Json* texture = Json_getItem(item, "TextureFile");
        const char* type = Json_getString(texture, "Type", "");
        // Three cases decide what the name means: a "Normal" picture is a file and gets its full
        // path, a sheet reference keeps the bare frame name, and anything else uses the "Plist"
        // string as the name.
        if (std::strcmp(type, "Normal") == 0) {
            frame->setTextureName(
                engine::FileUtils::getInstance()->fullPathForFilename(Json_getString(texture, "Path", "")));
        } else if (RZLayerJson2x::isSheetReference(texture)) {
            // A frame of a sheet: the sheet is read now, so the key frame only looks its frame up.
            if (sheetFrameReady(texture)) frame->setTextureName(Json_getString(texture, "Path", ""));
        } else {
            frame->setTextureName(Json_getString(texture, "Plist", ""));
        }
        return frame;
    }
    if (std::strcmp(property, "Alpha") == 0) {
        auto* frame = timeline::AlphaFrame::create();
        frame->setAlpha(lowByte(Json_getInt(item, "Value", 255)));
        return frame;
    }
    if (std::strcmp(property, "AnchorPoint") == 0) {
        auto* frame = timeline::AnchorPointFrame::create();
        frame->setAnchorPoint(engine::Vec2(round2(item, "X", 0.f), round2(item, "Y", 0.f)));
        return frame;
    }
    if (std::strcmp(property, "ZOrder") == 0) {
        auto* frame = timeline::ZOrderFrame::create();
        frame->setZOrder(Json_getInt(item, "Value", 0));
        return frame;
    }
    if (std::strcmp(property, "ActionValue") == 0) {
        auto* frame = RZInnerActionFrame::create();
        // Any type other than the two loop names, a missing one included, is treated as a single
        // frame.
        const char* type = Json_getString(item, "InnerActionType", "");
        if (std::strcmp(type, "LoopAction") == 0) {
            frame->setInnerActionType(timeline::InnerActionFrame::LoopAction);
        } else if (std::strcmp(type, "NoLoopAction") == 0) {
            frame->setInnerActionType(timeline::InnerActionFrame::NoLoopAction);
        } else {
            frame->setInnerActionType(timeline::InnerActionFrame::SingleFrame);
        }
        frame->setSingleFrameIndex(RZLayerJson::Json_getIntInRange(
            item, "SingleFrameIndex", 0, 0, RZActionTimeline::kMaxFrames, "inner action key frame"));
        frame->setEnterWithName(true);
        // The key's spelling is the editor's own.
        frame->setAnimationName(
            Json_getString(item, "CurrentAniamtionName", timeline::ActionTimeline::kAnimationAllName));
        return frame;
    }
    return nullptr;
}

// Calls fn with each position key frame and the timeline that holds it; frames of other types are
// passed over by the cast. Callers should change frames in place and not add or remove them during
// the walk.
template <typename Fn>
void forEachPositionFrame(const std::vector<Timeline*>& timelines, Fn fn) {
    for (Timeline* t : timelines) {
        for (Frame* f : t->getFrames()) {
            if (auto* p = dynamic_cast<PositionFrame*>(f)) fn(t, p);
        }
    }
}

}  // namespace

void foreachNodeDescendant(Node* node, const std::function<void(Node*)>& callback) {
    if (!node) return;
    // A copy: the callback may reorder or remove children.
    const std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        // The parent is handled before its children, so children that the callback adds to or
        // removes from this child are already accounted for when the walk descends. The callback
        // must leave the child itself alive, as it is used again on the next line.
        callback(child);
        if (!dynamic_cast<RZLayerJson*>(child)) foreachNodeDescendant(child, callback);
    }
}

// The caller gets an autoreleased object and must retain it, or run it as an action, to keep it. A
// failed init deletes the object directly, since it has not been handed to the pool yet.
RZActionTimeline* RZActionTimeline::create() {
    auto* timeline = new RZActionTimeline();
    if (!timeline->init()) {
        delete timeline;
        return nullptr;
    }
    timeline->autorelease();
    return timeline;
}

RZActionTimeline* RZActionTimeline::createActionTimeline(Json* content) {
    Json* animation = Json_getItem(content, "Animation");
    const int duration = RZLayerJson::Json_getIntInRange(animation, "Duration", 0, 0, kMaxFrames, "timeline");
    // A missing duration reads as 0 and ends here too, before anything is allocated.
    if (duration < 1) return nullptr;
    RZActionTimeline* result = create();
    if (!result) return nullptr;
    result->setDuration(duration);
    // A clock running backwards (or not a number) would drive the play head below every key frame.
    result->setTimeSpeed(RZLayerJson::Json_getFloatInRange(animation, "Speed", 1.f, 0., FLT_MAX, "timeline"));
    Json* list = Json_getItem(content, "AnimationList");
    for (Json* info = list ? list->child : nullptr; info; info = info->next) {
        const char* name = Json_getString(info, "Name", "");
        const std::string what = std::string("timeline animation \"") + name + "\"";
        const int start = RZLayerJson::Json_getIntInRange(info, "StartIndex", 0, 0, kMaxFrames, what);
        const int end = RZLayerJson::Json_getIntInRange(info, "EndIndex", 0, 0, kMaxFrames, what);
        // Equal ends are kept as a range of one frame. The ends are checked against kMaxFrames and
        // not against the duration, so a range may reach past the end of the timeline.
        if (start > end) {
            engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s left out: frames %d to %d",
                             "RZActionTimeline", what.c_str(), start, end);
            continue;
        }
        result->addAnimationInfo(timeline::AnimationInfo(name, start, end));
    }
    Json* timelines = Json_getItem(animation, "Timelines");
    for (Json* item = timelines ? timelines->child : nullptr; item; item = item->next) {
        if (Timeline* t = readTimeline(item, duration)) result->addTimeline(t);
    }
    return result;
}

// Reads one property track for one action tag. When the property is unknown or no key frame is
// usable, the result is an empty timeline rather than null, so code that walks timelines has to
// expect empty frame lists.
Timeline* RZActionTimeline::readTimeline(Json* item, int duration) {
    Timeline* result = Timeline::create();
    if (!result) return nullptr;
    result->setActionTag(Json_getInt(item, "ActionTag", 0));
    const char* property = Json_getString(item, "Property", "");
    Json* frames = Json_getItem(item, "Frames");
    int dropped = 0;
    for (Json* frameItem = frames ? frames->child : nullptr; frameItem; frameItem = frameItem->next) {
        // A key frame the play head can never reach would only be a trap for the frame arithmetic.
        Json* index = Json_getItem(frameItem, "FrameIndex");
        // Both ends are allowed: with a duration of 60, frames 0 and 60 stay while -1 and 61 are
        // dropped. The test is written as a negated "in range" so that NaN, which fails every
        // comparison, is dropped as well. Limits up to kMaxFrames (5,184,000) are exact in a
        // float, being below 2^24. A missing or non-numeric index is not judged here.
        if (index && index->type == Json_Number &&
            !(index->valueFloat >= 0.f && index->valueFloat <= static_cast<float>(duration))) {
            ++dropped;
            continue;
        }
        Frame* frame = readFrame(property, frameItem);
        if (!frame) continue;
        frame->setFrameIndex(Json_getInt(frameItem, "FrameIndex", 0));
        frame->setTween(RZLayerJson::Json_getBool(frameItem, "Tween", true));
        readFrameEasingData(frame, frameItem);
        result->addFrame(frame);
    }
    if (dropped > 0) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils",
                         "%s: %d key frame(s) of \"%s\" (tag %d) outside frames 0 to %d left out",
                         "RZActionTimeline", dropped, property, result->getActionTag(), duration);
    }
    return result;
}

void RZActionTimeline::readFrameEasingData(Frame* frame, Json* item) {
    Json* easing = Json_getItem(item, "EasingData");
    // Without easing data the frame keeps the tween type it was created with.
    if (!easing) return;
    frame->setTweenType(Json_getInt(easing, "Type", 0));
    Json* points = Json_getItem(item, "Points");
    if (!points) return;
    std::vector<float> params;
    // Points are flattened into x, y pairs in file order: (0.1, 0.2) and (0.8, 0.9) become 0.1,
    // 0.2, 0.8, 0.9.
    for (Json* p = points->child; p; p = p->next) {
        params.push_back(Json_getFloat(p, "X", 0.f));
        params.push_back(Json_getFloat(p, "Y", 0.f));
    }
    frame->setEasingParams(params);
}

// Binding has to come first, so that the pose is applied to this node's descendants and not to
// whatever the timelines were bound to before.
void RZActionTimeline::gotoFrame(Node* node, int frameIndex) {
    startWithTarget(node);
    gotoFrameAndPause(frameIndex);
}

// The walk starts below the node, so actions running on the node itself, such as a layout's own
// timeline, are not stopped by it.
void RZActionTimeline::stopAllNodeAction(Node* node) {
    foreachNodeDescendant(node, [this](Node* n) {
        const int tag = actionTagOf(n);
        if (!getTimelinesByActionTag(tag).empty()) n->stopAllActions();
    });
}

// Counts 60 frames to the second and measures a range as end minus start: frames 10 to 70 last 1
// second at speed 1 and half a second at speed 2, and a one-frame range lasts 0.
float RZActionTimeline::getAnimationDuration(const char* name) const {
    // In 64 bits: ranges set through the API are not checked the way a file's are.
    long long frames = getDuration();
    if (name && *name) {
        const timeline::AnimationInfo* info = getAnimationInfo(name);
        if (!info) return 0.f;
        frames = static_cast<long long>(info->endIndex) - info->startIndex;
    }
    // Written as a negation so that a NaN speed takes this exit too.
    const float speed = getTimeSpeed();
    // A stopped clock never finishes; report no length rather than a division by zero.
    if (!(speed > 0.f)) return 0.f;
    return static_cast<float>(static_cast<double>(frames) / (60.0 * static_cast<double>(speed)));
}

void RZActionTimeline::removeOtherAnimationTimeline(const char* name, bool removeOutsideFrames) {
    const timeline::AnimationInfo* info = name ? getAnimationInfo(name) : nullptr;
    if (!info) return;
    const int start = info->startIndex;
    const int end = info->endIndex;
    // Timelines are collected first and removed after the loop, because removing one while walking
    // the list would disturb the walk.
    std::vector<Timeline*> marked;
    for (Timeline* t : getTimelines()) {
        const std::vector<Frame*>& frames = t->getFrames();
        // Empty timelines are left in place; front() and back() below need at least one frame.
        if (frames.empty()) continue;
        const int first = frames.front()->getFrameIndex();
        const int last = frames.back()->getFrameIndex();
        // Compares the whole span of the timeline, and relies on its frames being in index order.
        // For a range of 10 to 20, a timeline ending at 9 or starting at 21 is dropped, but one
        // with keys at 5 and 30 overlaps the range and stays. With removeOutsideFrames that one
        // then loses both keys and remains as an empty timeline.
        if (last < start || first > end) {
            marked.push_back(t);
        } else if (removeOutsideFrames) {
            // A copy, since removeFrame changes the list being walked.
            const std::vector<Frame*> copy = frames;
            for (Frame* f : copy) {
                if (f->getFrameIndex() < start || f->getFrameIndex() > end) t->removeFrame(f);
            }
        }
    }
    for (Timeline* t : marked) removeTimeline(t);
}

// Shifts the keys by the node's current position: a key at (10, 0) with the node at (100, 50)
// becomes (110, 50). The shift is added to the stored values, so a second call moves them again; a
// template that is to be reused should be cloned first.
void RZActionTimeline::setPositionFrameRelative(Node* node) {
    if (node) setPositionFrameOffset(node->getPosition());
}

void RZActionTimeline::setPositionFrameOffset(const engine::Vec2& offset) {
    forEachPositionFrame(getTimelines(), [&](Timeline*, PositionFrame* p) {
        p->setPosition(engine::Vec2(p->getX() + offset.x, p->getY() + offset.y));
    });
}

// Frames not bound to a node yet are skipped, so this has no effect before startWithTarget or
// gotoFrame.
void RZActionTimeline::setPositionFrameOffset(const std::string& nodeName, const engine::Vec2& offset) {
    forEachPositionFrame(getTimelines(), [&](Timeline*, PositionFrame* p) {
        if (p->getNode() && p->getNode()->getName() == nodeName) {
            p->setPosition(engine::Vec2(p->getX() + offset.x, p->getY() + offset.y));
        }
    });
}

// Makes a move start from where the node stands now. In each timeline the first position key that
// has a node is changed, so the timelines must be bound, and the node placed, before the call.
void RZActionTimeline::setFirstKeyframePosition() {
    for (Timeline* t : getTimelines()) {
        for (Frame* f : t->getFrames()) {
            auto* p = dynamic_cast<PositionFrame*>(f);
            if (p && p->getNode()) {
                p->setPosition(p->getNode()->getPosition());
                break;
            }
        }
    }
}

// Searches from the back and needs no bound node. Every timeline with a position key is changed,
// so in a layout that moves several nodes they all end at the same point.
void RZActionTimeline::setLastKeyframePosition(const engine::Vec2& position) {
    for (Timeline* t : getTimelines()) {
        const std::vector<Frame*>& frames = t->getFrames();
        for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
            if (auto* p = dynamic_cast<PositionFrame*>(*it)) {
                p->setPosition(position);
                break;
            }
        }
    }
}

void RZActionTimeline::setKeyframePosition(int index, const engine::Vec2& position) {
    for (Timeline* t : getTimelines()) {
        int n = 0;
        for (Frame* f : t->getFrames()) {
            auto* p = dynamic_cast<PositionFrame*>(f);
            if (!p) continue;
            // The index counts position keys from 0 within each timeline, not frame numbers: with
            // keys at frames 0, 15 and 40, index 1 is the key at frame 15. A negative index, or
            // one past the last key, matches nothing.
            if (n++ == index) {
                p->setPosition(position);
                break;
            }
        }
    }
}

// Copies duration, speed, named ranges and timelines, but not the animation target. A clone that
// should drive a single node needs setAnimationTarget again before it is started.
RZActionTimeline* RZActionTimeline::clone() const {
    RZActionTimeline* copy = create();
    if (!copy) return nullptr;
    copy->setDuration(getDuration());
    copy->setTimeSpeed(getTimeSpeed());
    for (const auto& entry : getAnimationInfos()) copy->addAnimationInfo(entry.second);
    for (Timeline* t : getTimelines()) {
        if (Timeline* c = t->clone()) copy->addTimeline(c);
    }
    return copy;
}

// A looping timeline never reports itself done, so whoever runs it as an action has to stop it
// explicitly.
bool RZActionTimeline::isDone() const {
    if (isLoop()) return false;
    return timeline::ActionTimeline::isDone();
}

void RZActionTimeline::startWithTarget(Node* target) {
    timeline::ActionTimeline::startWithTarget(target);
    // With an animation target set, action tags are ignored and the target passed in gets no
    // timelines of its own.
    if (_animationTarget) {
        for (Timeline* t : getTimelines()) t->setNode(_animationTarget);
        return;
    }
    // Tags are matched on descendants, never on the target itself. If several nodes share a tag,
    // its timelines are given to each in turn, so the node visited last is the one they were last
    // bound to.
    foreachNodeDescendant(target, [this](Node* node) {
        const int tag = actionTagOf(node);
        if (tag == 0) return;
        for (Timeline* t : getTimelinesByActionTag(tag)) t->setNode(node);
    });
}

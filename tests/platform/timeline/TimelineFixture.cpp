/*
 * Turns a small JSON document into a timeline action ready to play. load parses the text, sets the
 * action's duration, speed and named ranges, then walks the timelines and their key frames. The
 * timeline's property name decides which frame class readFrame creates and which values it reads;
 * load then adds what the kinds share: index, tweening and easing. A frame is filled in completely
 * before it joins its timeline, and a timeline before it joins the action. The JSON tree is needed
 * throughout and is freed last.
 */
#include "TimelineFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "timeline/ActionTimeline.h"
#include "timeline/AlphaFrame.h"
#include "timeline/AnchorPointFrame.h"
#include "timeline/ColorFrame.h"
#include "timeline/EventFrame.h"
#include "timeline/InnerActionFrame.h"
#include "timeline/PositionFrame.h"
#include "timeline/RotationSkewFrame.h"
#include "timeline/ScaleFrame.h"
#include "timeline/TextureFrame.h"
#include "timeline/Timeline.h"
#include "timeline/VisibleFrame.h"
#include "timeline/ZOrderFrame.h"

using namespace timeline;

namespace {

float num(Json* item, const char* key, float fallback) {
    return Json_getFloat(item, key, fallback);
}

// A missing coordinate reads as 0, so {"X": 5} gives (5, 0).
engine::Vec2 pair(Json* item) {
    return {num(item, "X", 0.f), num(item, "Y", 0.f)};
}

// Reads only the values particular to one kind of frame. An unknown property gives null, which
// load takes as a frame to skip. The folder matters to FileData alone.
Frame* readFrame(const std::string& property, Json* item, const std::string& folder) {
    if (property == "VisibleForFrame") {
        auto* f = VisibleFrame::create();
        // A frame without a Value counts as visible, and so does one with a nonzero number.
        f->setVisible(Json_getInt(item, "Value", 1) != 0);
        return f;
    }
    if (property == "Position") {
        auto* f = PositionFrame::create();
        f->setPosition(pair(item));
        return f;
    }
    if (property == "Scale") {
        auto* f = ScaleFrame::create();
        // A missing axis reads as 0, not 1, so a fixture must give both axes for the node to keep
        // its size.
        f->setScaleX(num(item, "X", 0.f));
        f->setScaleY(num(item, "Y", 0.f));
        return f;
    }
    if (property == "RotationSkew") {
        auto* f = RotationSkewFrame::create();
        f->setSkewX(num(item, "X", 0.f));
        f->setSkewY(num(item, "Y", 0.f));
        return f;
    }
    if (property == "CColor") {
        auto* f = ColorFrame::create();
        Json* c = Json_getItem(item, "Color");
        // A missing channel means full strength. The cast keeps the low eight bits, so values must
        // stay within 0 to 255: 256 would become 0.
        f->setColor(engine::Color3B(static_cast<uint8_t>(Json_getInt(c, "R", 255)),
                                    static_cast<uint8_t>(Json_getInt(c, "G", 255)),
                                    static_cast<uint8_t>(Json_getInt(c, "B", 255))));
        return f;
    }
    if (property == "Alpha") {
        auto* f = AlphaFrame::create();
        f->setAlpha(static_cast<uint8_t>(Json_getInt(item, "Value", 255)));
        return f;
    }
    if (property == "AnchorPoint") {
        auto* f = AnchorPointFrame::create();
        f->setAnchorPoint(pair(item));
        return f;
    }
    if (property == "ZOrder") {
        auto* f = ZOrderFrame::create();
        f->setZOrder(Json_getInt(item, "Value", 0));
        return f;
    }
    if (property == "FrameEvent") {
        auto* f = EventFrame::create();
        f->setEvent(Json_getString(item, "Value", ""));
        return f;
    }
    if (property == "FileData") {
        // Image paths are relative to the fixture, the way layouts name them relative to their
        // search path.
        auto* f = TextureFrame::create();
        f->setTextureName(folder + Json_getString(Json_getItem(item, "TextureFile"), "Path", ""));
        return f;
    }
    if (property == "ActionValue") {
        auto* f = InnerActionFrame::create();
        const std::string type = Json_getString(item, "InnerActionType", "");
        // A missing or unrecognised type falls through to SingleFrame.
        f->setInnerActionType(type == "LoopAction"     ? InnerActionFrame::LoopAction
                              : type == "NoLoopAction" ? InnerActionFrame::NoLoopAction
                                                       : InnerActionFrame::SingleFrame);
        // Set for each type, so the two looping kinds carry an index as well, 0 when the file
        // gives none.
        f->setSingleFrameIndex(Json_getInt(item, "SingleFrameIndex", 0));
        f->setEnterWithName(true);
        // The key must match the fixture letter for letter; when it is not found, the frame gets
        // kAnimationAllName.
        f->setAnimationName(Json_getString(item, "CurrentAniamtionName", ActionTimeline::kAnimationAllName));
        return f;
    }
    return nullptr;
}

}  // namespace

// Null is returned only when parsing gives no root. A timeline with an unknown property is still
// added, just without frames.
ActionTimeline* TimelineFixture::load(const std::string& path) {
    // Opening is not checked separately: an unreadable file leaves the text empty, and the parse
    // check below is what reports it.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    Json* root = Json_create(text.str().c_str());
    // EXPECT records the failure without leaving the function, and ASSERT cannot be used in one
    // that returns a value, hence the separate return.
    EXPECT_NE(root, nullptr) << path << ": " << Json_getError();
    if (!root) return nullptr;

    // "a/b/door.json" gives "a/b/". Without a slash, npos + 1 wraps to 0 and the folder is empty,
    // so image names stay as written.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    Json* animation = Json_getItem(root, "Animation");
    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(Json_getInt(animation, "Duration", 0));
    action->setTimeSpeed(Json_getFloat(animation, "Speed", 1.f));
    if (Json* list = Json_getItem(root, "AnimationList")) {
        for (Json* info = list->child; info; info = info->next) {
            action->addAnimationInfo(AnimationInfo(Json_getString(info, "Name", ""),
                                                   Json_getInt(info, "StartIndex", 0),
                                                   Json_getInt(info, "EndIndex", 0)));
        }
    }
    if (Json* timelines = Json_getItem(animation, "Timelines")) {
        for (Json* item = timelines->child; item; item = item->next) {
            Timeline* t = Timeline::create();
            t->setActionTag(Json_getInt(item, "ActionTag", 0));
            // The property belongs to the timeline, so its frames are all of one kind.
            const std::string property = Json_getString(item, "Property", "");
            Json* frames = Json_getItem(item, "Frames");
            for (Json* frameItem = frames ? frames->child : nullptr; frameItem; frameItem = frameItem->next) {
                Frame* frame = readFrame(property, frameItem, folder);
                if (!frame) continue;
                frame->setFrameIndex(Json_getInt(frameItem, "FrameIndex", 0));
                // Tweening is on unless the file turns it off with 0.
                frame->setTween(Json_getInt(frameItem, "Tween", 1) != 0);
                if (Json* easing = Json_getItem(frameItem, "EasingData")) {
                    frame->setTweenType(Json_getInt(easing, "Type", 0));
                    // The points sit beside EasingData in the frame, not inside it, but are read
                    // only when EasingData is present. They are flattened in order: (0.2, 0) and
                    // (0.8, 1) become 0.2, 0, 0.8, 1.
                    if (Json* points = Json_getItem(frameItem, "Points")) {
                        std::vector<float> params;
                        for (Json* p = points->child; p; p = p->next) {
                            params.push_back(num(p, "X", 0.f));
                            params.push_back(num(p, "Y", 0.f));
                        }
                        frame->setEasingParams(params);
                    }
                }
                t->addFrame(frame);
            }
            action->addTimeline(t);
        }
    }
    // Frees the whole tree, so it must stay after the last read of any item under root.
    Json_dispose(root);
    return action;
}

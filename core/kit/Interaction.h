#pragma once

#include <string>

#include "core/kit/TQAniType.h"
#include "core/kit/UnionData.h"
#include "engine/math/Vec2.h"

namespace engine {
class Action;
class CallFunc;
class Node;
}  // namespace engine

// The stock animations every screen uses to make things appear, disappear, breathe, hint, move,
// squash and pop. Each family runs as one engine action under its own tag, so a caller can ask
// whether it runs and a new call of idle, tip, move or change replaces the old one. Scales are taken
// relative to the node's saved scale (RZBase's saved properties), so save a node's properties
// before animating it. `speed` multiplies every duration (2 is twice as slow); null start and end
// functions are left out.
//
// Every operation but move wants a framework node (RZBase) and does nothing for anything else,
// returning 0; move takes any non-null node. Engine thread only.
class Interaction {
public:
    Interaction() = delete;

    // Tags of the running actions; a delayed idle or tip waits under its own tag first.
    static constexpr int kTagChange = 100000;
    static constexpr int kTagIdleWaiting = 99999;
    static constexpr int kTagIdle = 99998;
    static constexpr int kTagShow = 99997;
    static constexpr int kTagHide = 99996;
    static constexpr int kTagTipWaiting = 99995;
    static constexpr int kTagTipPulse = 99994;
    static constexpr int kTagTipGlow = 99993;
    static constexpr int kTagTipBlink = 99992;
    static constexpr int kTagTipDim = 99991;
    static constexpr int kTagTipTurn = 99990;  // shake and swing
    static constexpr int kTagMove = 99989;

    // The node is made visible by the animation. Only the fade uses `duration`. Returns the
    // action's length in seconds.
    static float show(engine::Node* node, int type, float delay, float speed, float duration,
                      engine::CallFunc* startFunc, engine::CallFunc* endFunc);
    // delay float 0, speed float 1, duration float 0.3, start and end call functions.
    static float showDefault(engine::Node* node, int type, UnionData* delay = nullptr,
                             UnionData* speed = nullptr, UnionData* duration = nullptr,
                             UnionData* startFunc = nullptr, UnionData* endFunc = nullptr);
    static float showWithStartFunc(engine::Node* node, int type, engine::CallFunc* startFunc);
    static float showWithEndFunc(engine::Node* node, int type, engine::CallFunc* endFunc);
    static bool isShow(engine::Node* node);

    // Ends invisible, and removed from its parent with `removeSelf`. A shrink to the point
    // (-9999, -9999) shrinks in place. Returns the action's length.
    static float hide(engine::Node* node, int type, float delay, float speed, const engine::Vec2& point,
                      bool removeSelf, engine::CallFunc* startFunc, engine::CallFunc* endFunc);
    // delay float 0, speed float 1, point Vec2 (-9999, -9999), removeSelf bool false, start, end.
    static float hideDefault(engine::Node* node, int type, UnionData* delay = nullptr,
                             UnionData* speed = nullptr, UnionData* point = nullptr,
                             UnionData* removeSelf = nullptr, UnionData* startFunc = nullptr,
                             UnionData* endFunc = nullptr);
    static float hideWithStartFunc(engine::Node* node, int type, engine::CallFunc* startFunc);
    static float hideWithEndFunc(engine::Node* node, int type, engine::CallFunc* endFunc);
    static bool isHide(engine::Node* node);

    // Forever, from the node's scale at the call (saved first, after a running idle has been
    // stopped and its scale restored, so repeated calls do not drift); loopFunc runs at the end of
    // each cycle. Returns the action run on the node.
    static engine::Action* idle(engine::Node* node, int type, float delay, float speed,
                                engine::CallFunc* loopFunc);
    // delay float 0, speed float 1, loopFunc.
    static void idleDefault(engine::Node* node, int type, UnionData* delay = nullptr,
                            UnionData* speed = nullptr, UnionData* loopFunc = nullptr);
    static bool isIdle(engine::Node* node);
    // Back to the saved scale.
    static void stopIdle(engine::Node* node);

    // A hint run `count` times (below 1: 3, or 4 for the turns), once or, with `repeat`, again
    // every `interval` seconds. The blink needs an RZSprite. Returns the action run on the node.
    static engine::Action* tip(engine::Node* node, int type, float delay, int count, bool repeat,
                               float interval, float speed, engine::CallFunc* startFunc,
                               engine::CallFunc* endFunc);
    // delay float 0, count int 0, repeat bool true, interval float 5, speed float 1, start, end.
    static engine::Action* tipDefault(engine::Node* node, int type, UnionData* delay = nullptr,
                                      UnionData* count = nullptr, UnionData* repeat = nullptr,
                                      UnionData* interval = nullptr, UnionData* speed = nullptr,
                                      UnionData* startFunc = nullptr, UnionData* endFunc = nullptr);
    static engine::Action* tipNotRepeat(engine::Node* node, int type, UnionData* delay = nullptr,
                                        UnionData* count = nullptr, UnionData* interval = nullptr,
                                        UnionData* speed = nullptr, UnionData* startFunc = nullptr,
                                        UnionData* endFunc = nullptr);
    static engine::Action* tipWithStartFunc(engine::Node* node, int type, engine::CallFunc* startFunc);
    static engine::Action* tipWithEndFunc(engine::Node* node, int type, engine::CallFunc* endFunc);
    static bool isTip(engine::Node* node);
    // Puts the node back as the hint found it: saved scale, transparent after a glow, opaque after
    // a dim, the plain picture after a blink, the saved rotation after a turn.
    static void stopTip(engine::Node* node);

    // To target + offset, in `duration` when above 0, else the type's own time. Returns delay plus
    // the move's length.
    static float move(engine::Node* node, int type, const engine::Vec2& target, float delay, float duration,
                      const engine::Vec2& offset, float speed, engine::CallFunc* startFunc,
                      engine::CallFunc* endFunc);
    // delay float 0, duration float 0, offset Vec2 (0, 0), speed float 1, start, end.
    static float moveDefault(engine::Node* node, int type, const engine::Vec2& target,
                             UnionData* delay = nullptr, UnionData* duration = nullptr,
                             UnionData* offset = nullptr, UnionData* speed = nullptr,
                             UnionData* startFunc = nullptr, UnionData* endFunc = nullptr);
    static float moveWithStartFunc(engine::Node* node, int type, const engine::Vec2& target,
                                   engine::CallFunc* startFunc);
    static float moveWithEndFunc(engine::Node* node, int type, const engine::Vec2& target,
                                 engine::CallFunc* endFunc);
    static float moveDelayWithEndFunc(engine::Node* node, int type, const engine::Vec2& target, float delay,
                                      engine::CallFunc* endFunc);
    static bool isMove(engine::Node* node);

    // A short squash. A running one is stopped and the saved scale put back first. Returns the
    // action's length.
    static float change(engine::Node* node, int type, float delay, float speed, engine::CallFunc* endFunc);
    // delay float 0, speed float 1, endFunc.
    static float changeDefault(engine::Node* node, int type, UnionData* delay = nullptr,
                               UnionData* speed = nullptr, UnionData* endFunc = nullptr);
    static bool isChange(engine::Node* node);

    // `count` labels "+value" (or the bare value when not above 0) in the bitmap font, rising from
    // the node's position + offset in its parent one after another.
    static void score(engine::Node* node, int type, const engine::Vec2& offset, const std::string& font,
                      int value, int count, engine::CallFunc* startFunc);
    // offset Vec2 (0, 0), font string "fonts/textnum.fnt", value int 1, count int 1, startFunc.
    static void scoreDefault(engine::Node* node, int type, UnionData* offset = nullptr,
                             UnionData* font = nullptr, UnionData* value = nullptr,
                             UnionData* count = nullptr, UnionData* startFunc = nullptr);
};

/*
 * Turns a type number and a few timings into a chain of engine actions and runs it on a node under
 * the tag of its family. The variants with UnionData arguments or a single callback fill in
 * defaults and end in the family's core method. What is running is known only from the tags on the
 * node: the queries look them up, and idle, tip, move and change use them to stop an earlier run.
 * Scale targets come from the scale saved in RZBase, which idle and the shrink change overwrite,
 * so the order of stopping, restoring and saving matters.
 */
#include "core/kit/Interaction.h"

#include <functional>
#include <memory>
#include <vector>

#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/label/Label.h"
#include "engine/node/Node.h"
#include "framework/base/RZBase.h"
#include "framework/sprites/RZSprite.h"

using engine::Action;
using engine::CallFunc;
using engine::FiniteTimeAction;
using engine::Node;
using engine::Vec2;

namespace {

// Compared by value in hide, so a shrink cannot be sent to this exact point.
const Vec2 kShrinkInPlace(-9999.f, -9999.f);

// A call function for a sequence: the caller's own or one that does nothing.
FiniteTimeAction* callOrNothing(CallFunc* func) {
    // The caller's own object goes into the sequence, not a copy. score, which needs the function
    // once per label, clones it instead.
    return func ? static_cast<FiniteTimeAction*>(func) : CallFunc::create(nullptr);
}

FiniteTimeAction* sequence(const std::vector<FiniteTimeAction*>& steps) {
    return engine::Sequence::create(steps);
}

FiniteTimeAction* scaleTo(float seconds, float sx, float sy) {
    return engine::ScaleTo::create(seconds, sx, sy);
}

FiniteTimeAction* easeOut(FiniteTimeAction* action) {
    // The cast is unchecked, so the action must really be an ActionInterval. The callers of the
    // easing helpers pass scale, move and rotate actions.
    return engine::EaseOut::create(static_cast<engine::ActionInterval*>(action), 1.f);
}

FiniteTimeAction* easeIn(FiniteTimeAction* action) {
    return engine::EaseIn::create(static_cast<engine::ActionInterval*>(action), 1.f);
}

FiniteTimeAction* easeInOut(FiniteTimeAction* action) {
    return engine::EaseInOut::create(static_cast<engine::ActionInterval*>(action), 1.f);
}

FiniteTimeAction* sineInOut(FiniteTimeAction* action) {
    return engine::EaseSineInOut::create(static_cast<engine::ActionInterval*>(action));
}

FiniteTimeAction* repeat(FiniteTimeAction* action, int times) {
    // A negative count would wrap to a huge one in this cast; tip replaces counts below 1 before
    // it gets here.
    return engine::Repeat::create(action, static_cast<unsigned int>(times));
}

void logBadType(const char* family, int type) {
    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s %d", family, "no such animation type",
                     type);
}

void stopAllByTag(Node* node, int tag) {
    while (node->getActionByTag(tag)) node->stopActionByTag(tag);
}

// Runs `action` on the node after `delay` under `waitTag`. The action is held until the wait ends,
// and let go also when the wait is stopped before it ends.
Action* runAfterDelay(Node* node, Action* action, float delay, int waitTag,
                      const std::function<void()>& before) {
    // This retain is paired with the release in the deleter of `held`, so the count balances
    // however the wait ends. The copies of `held` live in the call function's lambda, and the
    // reference goes with the last of them.
    action->retain();
    std::shared_ptr<Action> held(action, [](Action* a) { a->release(); });
    Action* wrapper =
        engine::Sequence::create(engine::DelayTime::create(delay), CallFunc::create([node, held, before] {
                                     if (before) before();
                                     node->runAction(held.get());
                                 }));
    // Only the wait gets this tag. The held action must carry its own already, which is why idle,
    // tip and move tag it before they call. The returned action is the wait, not the one behind
    // it.
    wrapper->setTag(waitTag);
    return node->runAction(wrapper);
}

Action* runTagged(Node* node, Action* action, int tag) {
    action->setTag(tag);
    return node->runAction(action);
}

}  // namespace

// ---- show ----

float Interaction::show(Node* node, int type, float delay, float speed, float duration, CallFunc* startFunc,
                        CallFunc* endFunc) {
    RZBase* rz = RZBase::convertToRZBase(node);
    if (!rz) return 0.f;
    const float sx = rz->getSavedScaleX();
    const float sy = rz->getSavedScaleY();
    FiniteTimeAction* action = nullptr;
    switch (type) {
        case TQAniTypeShowPop:
            // Scale 0 keeps the node out of sight during the delay although its opacity is already
            // full. It then grows to 110 % and settles at the saved scale. `speed` stretches the
            // two scale steps but not the delay: delay 0.5 and speed 2 give a length of 0.5 + 0.3
            // + 0.3 = 1.1 s.
            action = sequence({scaleTo(0.f, 0.f, 0.f), engine::FadeTo::create(0.f, 255),
                               engine::DelayTime::create(delay), callOrNothing(startFunc),
                               engine::Show::create(), easeOut(scaleTo(0.15f * speed, 1.1f * sx, 1.1f * sy)),
                               easeOut(scaleTo(0.15f * speed, sx, sy)), callOrNothing(endFunc)});
            break;
        case TQAniTypeShowFade:
            // Opacity 0 comes first, so Show after the wait does not flash the node. This type
            // leaves the scale alone: a node hidden by a shrink stands at scale 0 and needs the
            // pop or the zoom, which end at the saved scale.
            action = sequence({engine::FadeTo::create(0.f, 0), engine::DelayTime::create(delay),
                               callOrNothing(startFunc), engine::Show::create(),
                               engine::FadeIn::create(duration * speed), callOrNothing(endFunc)});
            break;
        case TQAniTypeShowZoom:
            // Here startFunc runs before the delay, not after it as in the pop and the fade.
            // Scaling and fading run side by side, so they add 0.2 * speed to the length, not
            // twice that.
            action =
                sequence({scaleTo(0.f, 1.5f * sx, 1.5f * sy), engine::FadeTo::create(0.f, 0),
                          callOrNothing(startFunc), engine::DelayTime::create(delay), engine::Show::create(),
                          engine::Spawn::create(easeIn(scaleTo(0.2f * speed, sx, sy)),
                                                engine::FadeIn::create(0.2f * speed)),
                          callOrNothing(endFunc)});
            break;
        default:
            logBadType("show", type);
            return 0.f;
    }
    runTagged(node, action, kTagShow);
    return action->getDuration();
}

float Interaction::showDefault(Node* node, int type, UnionData* delay, UnionData* speed, UnionData* duration,
                               UnionData* startFunc, UnionData* endFunc) {
    return show(node, type, UnionData::floatOr(delay, 0.f), UnionData::floatOr(speed, 1.f),
                UnionData::floatOr(duration, 0.3f), UnionData::callFuncOr(startFunc, nullptr),
                UnionData::callFuncOr(endFunc, nullptr));
}

float Interaction::showWithStartFunc(Node* node, int type, CallFunc* startFunc) {
    // These literals repeat the defaults of showDefault, and a changed default has to be entered
    // in both places. The same goes for the shortcuts of hide, tip and move.
    return show(node, type, 0.f, 1.f, 0.3f, startFunc, nullptr);
}

float Interaction::showWithEndFunc(Node* node, int type, CallFunc* endFunc) {
    return show(node, type, 0.f, 1.f, 0.3f, nullptr, endFunc);
}

bool Interaction::isShow(Node* node) {
    // True during the delay as well, because the delay is a step of the tagged sequence. isHide
    // and isChange work the same way.
    return RZBase::convertToRZBase(node) && node->getActionByTag(kTagShow);
}

// ---- hide ----

float Interaction::hide(Node* node, int type, float delay, float speed, const Vec2& point, bool removeSelf,
                        CallFunc* startFunc, CallFunc* endFunc) {
    RZBase* rz = RZBase::convertToRZBase(node);
    if (!rz) return 0.f;
    const float d = 0.5f * speed;
    FiniteTimeAction* part = nullptr;
    switch (type) {
        case TQAniTypeHideShrink: {
            // In place means the position at this call, not at the end of the delay: a node that
            // moves while waiting is drawn back to where it was. The other types do not read
            // `point`.
            const Vec2 to = point == kShrinkInPlace ? node->getPosition() : point;
            part = engine::Spawn::create(engine::ScaleTo::create(d, 0.f), engine::MoveTo::create(d, to));
            break;
        }
        case TQAniTypeHideFade:
            part = engine::FadeOut::create(d);
            break;
        case TQAniTypeHideZoom:
            part = engine::Spawn::create(
                easeOut(scaleTo(d, 1.5f * rz->getSavedScaleX(), 1.5f * rz->getSavedScaleY())),
                engine::FadeOut::create(d));
            break;
        default:
            logBadType("hide", type);
            return 0.f;
    }
    // The frame is common to all types, and a type supplies only the middle part. endFunc runs
    // before Hide and before the removal, so it still finds the node in its parent. With delay 0.2
    // and speed 1 the length is 0.2 + 0.5 = 0.7 s.
    std::vector<FiniteTimeAction*> steps{engine::DelayTime::create(delay), callOrNothing(startFunc), part,
                                         callOrNothing(endFunc), engine::Hide::create()};
    // Has to stay the last step, since the node leaves its parent here and its actions may end
    // with that.
    if (removeSelf) steps.push_back(engine::RemoveSelf::create(true));
    FiniteTimeAction* action = sequence(steps);
    runTagged(node, action, kTagHide);
    return action->getDuration();
}

float Interaction::hideDefault(Node* node, int type, UnionData* delay, UnionData* speed, UnionData* point,
                               UnionData* removeSelf, UnionData* startFunc, UnionData* endFunc) {
    return hide(node, type, UnionData::floatOr(delay, 0.f), UnionData::floatOr(speed, 1.f),
                UnionData::vec2Or(point, kShrinkInPlace), UnionData::boolOr(removeSelf, false),
                UnionData::callFuncOr(startFunc, nullptr), UnionData::callFuncOr(endFunc, nullptr));
}

float Interaction::hideWithStartFunc(Node* node, int type, CallFunc* startFunc) {
    return hide(node, type, 0.f, 1.f, kShrinkInPlace, false, startFunc, nullptr);
}

float Interaction::hideWithEndFunc(Node* node, int type, CallFunc* endFunc) {
    return hide(node, type, 0.f, 1.f, kShrinkInPlace, false, nullptr, endFunc);
}

bool Interaction::isHide(Node* node) {
    return RZBase::convertToRZBase(node) && node->getActionByTag(kTagHide);
}

// ---- idle ----

Action* Interaction::idle(Node* node, int type, float delay, float speed, CallFunc* loopFunc) {
    RZBase* rz = RZBase::convertToRZBase(node);
    if (!rz) return nullptr;
    // Checked before stopIdle, so an unknown type leaves a running idle alone. The switch below
    // relies on this range: its default case is the wobble.
    if (type < TQAniTypeIdleBreathe || type > TQAniTypeIdleWobble) {
        logBadType("idle", type);
        return nullptr;
    }
    // Stop first, save second. The other way round, a node caught at 1.05 would save that as its
    // own size and then breathe up to 1.05 * 1.05 = 1.1025.
    stopIdle(node);
    rz->saveCurrentScale();
    const float sx = rz->getSavedScaleX();
    const float sy = rz->getSavedScaleY();
    std::vector<FiniteTimeAction*> cycle;
    switch (type) {
        case TQAniTypeIdleBreathe:
            cycle = {scaleTo(1.5f * speed, 1.05f * sx, 1.05f * sy),
                     scaleTo(1.5f * speed, 0.95f * sx, 0.95f * sy)};
            break;
        case TQAniTypeIdlePulse:
            cycle = {scaleTo(0.8f * speed, 1.1f * sx, 1.1f * sy), scaleTo(0.8f * speed, sx, sy)};
            break;
        default: {
            // Each row holds the x and y factors of one half-second step, so a cycle lasts 3 s at
            // speed 1. The node widens as it flattens and narrows as it stretches. Every ScaleTo
            // starts from the scale reached so far, so the last row runs into the first without a
            // jump.
            const float steps[6][2] = {{1.f, 1.04f}, {1.04f, 0.99f}, {1.05f, 0.95f},
                                       {1.f, 0.96f}, {0.96f, 1.01f}, {0.95f, 1.05f}};
            for (const auto& s : steps) cycle.push_back(scaleTo(0.5f * speed, s[0] * sx, s[1] * sy));
            break;
        }
    }
    cycle.push_back(callOrNothing(loopFunc));
    Action* action = engine::RepeatForever::create(static_cast<engine::ActionInterval*>(sequence(cycle)));
    action->setTag(kTagIdle);
    // With a delay the caller gets the wait, and kTagIdle appears on the node only when the wait
    // ends, so isIdle and stopIdle look for both tags. The scale targets are already fixed here; a
    // new scale set during the wait is not taken up.
    if (delay > 0.f) return runAfterDelay(node, action, delay, kTagIdleWaiting, nullptr);
    return node->runAction(action);
}

void Interaction::idleDefault(Node* node, int type, UnionData* delay, UnionData* speed, UnionData* loopFunc) {
    idle(node, type, UnionData::floatOr(delay, 0.f), UnionData::floatOr(speed, 1.f),
         UnionData::callFuncOr(loopFunc, nullptr));
}

bool Interaction::isIdle(Node* node) {
    return RZBase::convertToRZBase(node) &&
           (node->getActionByTag(kTagIdleWaiting) || node->getActionByTag(kTagIdle));
}

void Interaction::stopIdle(Node* node) {
    RZBase* rz = RZBase::convertToRZBase(node);
    if (!rz) return;
    for (int tag : {kTagIdle, kTagIdleWaiting}) {
        // The scale is put back only when something was stopped. idle counts on that: a node
        // without an idle keeps the scale it has been given, and idle then saves it.
        if (!node->getActionByTag(tag)) continue;
        stopAllByTag(node, tag);
        node->setScaleX(rz->getSavedScaleX());
        node->setScaleY(rz->getSavedScaleY());
    }
}

// ---- tip ----

Action* Interaction::tip(Node* node, int type, float delay, int count, bool repeatForever, float interval,
                         float speed, CallFunc* startFunc, CallFunc* endFunc) {
    RZBase* rz = RZBase::convertToRZBase(node);
    if (!rz) return nullptr;
    const bool turns = type == TQAniTypeTipShake || type == TQAniTypeTipSwing;
    const int n = count < 1 ? (turns ? 4 : 3) : count;
    // Half a beat. The glow, the dim and the swing use it to lead in from rest and out again,
    // while their full steps last `speed` seconds.
    const float h = 0.5f * speed;
    const float sx = rz->getSavedScaleX();
    const float sy = rz->getSavedScaleY();
    FiniteTimeAction* run = nullptr;
    int tag = 0;
    switch (type) {
        case TQAniTypeTipPulse:
            // Each pulse comes back to the node's own scale on each axis, so a node drawn wider
            // than high keeps its shape.
            run = repeat(
                sequence({scaleTo(0.15f * speed, 1.1f * sx, 1.1f * sy), scaleTo(0.15f * speed, sx, sy)}), n);
            tag = kTagTipPulse;
            break;
        case TQAniTypeTipGlow:
            // Starts and ends at opacity 0 and swings between 76 and 204 in between. With speed 1
            // and 3 rounds it lasts 0.5 + 3 * 2 + 0.5 = 7 s.
            run = sequence(
                {engine::FadeTo::create(0.f, 0), engine::Show::create(), engine::FadeTo::create(h, 76),
                 repeat(sequence({engine::FadeTo::create(speed, 204), engine::FadeTo::create(speed, 76)}), n),
                 engine::FadeOut::create(h)});
            tag = kTagTipGlow;
            break;
        case TQAniTypeTipBlink: {
            auto* sprite = dynamic_cast<RZSprite*>(node);
            if (!sprite) return nullptr;
            // Each round ends by taking the suffix off again, so a blink that runs out by itself
            // leaves the plain picture. The node type is tested first because only an RZSprite can
            // swap its texture this way.
            run = repeat(sequence({engine::DelayTime::create(h), CallFunc::create([sprite] {
                                       sprite->loadSpriteTextureAddSuffix("_", "blink", false);
                                   }),
                                   engine::DelayTime::create(h), CallFunc::create([sprite] {
                                       sprite->loadSpriteTextureRemoveSuffix("_", false);
                                   })}),
                         n);
            tag = kTagTipBlink;
            break;
        }
        case TQAniTypeTipDim:
            // The mirror image of the glow: it starts and ends opaque, so stopTip brings the node
            // back to full opacity.
            run = sequence(
                {engine::FadeTo::create(0.f, 255), engine::FadeTo::create(h, 204),
                 repeat(sequence({engine::FadeTo::create(speed, 76), engine::FadeTo::create(speed, 204)}), n),
                 engine::FadeIn::create(h)});
            tag = kTagTipDim;
            break;
        case TQAniTypeTipShake:
            // The angles add up to zero: +8, then -16 to -8 and +16 back to +8 in each round, and
            // -8 to rest. A changed angle needs its counterpart changed too, or the node ends up
            // tilted. With 4 rounds at speed 1 it lasts 0.06 + 4 * 0.22 + 0.06 = 1 s.
            run = sequence({engine::RotateBy::create(0.06f * speed, 8.f),
                            repeat(sequence({engine::RotateBy::create(0.11f * speed, -16.f),
                                             engine::RotateBy::create(0.11f * speed, 16.f)}),
                                   n),
                            engine::RotateBy::create(0.06f * speed, -8.f)});
            tag = kTagTipTurn;
            break;
        case TQAniTypeTipSwing:
            // Same pattern as the shake, between +15 and -15 degrees and much slower: 0.5 + 4 * 2
            // + 0.5 = 9 s with 4 rounds at speed 1.
            run = sequence({sineInOut(engine::RotateBy::create(h, 15.f)),
                            repeat(sequence({sineInOut(engine::RotateBy::create(speed, -30.f)),
                                             sineInOut(engine::RotateBy::create(speed, 30.f))}),
                                   n),
                            sineInOut(engine::RotateBy::create(h, -15.f))});
            tag = kTagTipTurn;
            break;
        default:
            logBadType("tip", type);
            return nullptr;
    }
    // Comes after the switch, so an unknown type or a blink on another kind of node leaves the old
    // hint running. It must come before the new action starts, because the turns are relative:
    // begun from a node caught at 8 degrees, they would swing around that angle.
    stopTip(node);
    Action* action = nullptr;
    if (repeatForever) {
        // The rest is part of the loop, so the first hint comes without it, both callbacks run in
        // every round, and isTip stays true between hints. `interval` is not scaled by `speed`: a
        // 1 s shake with interval 5 comes round every 6 s.
        action = engine::RepeatForever::create(static_cast<engine::ActionInterval*>(sequence(
            {callOrNothing(startFunc), run, callOrNothing(endFunc), engine::DelayTime::create(interval)})));
    } else {
        action = sequence({callOrNothing(startFunc), run, callOrNothing(endFunc)});
    }
    action->setTag(tag);
    if (delay > 0.f) return runAfterDelay(node, action, delay, kTagTipWaiting, nullptr);
    return node->runAction(action);
}

Action* Interaction::tipDefault(Node* node, int type, UnionData* delay, UnionData* count, UnionData* repeat,
                                UnionData* interval, UnionData* speed, UnionData* startFunc,
                                UnionData* endFunc) {
    return tip(node, type, UnionData::floatOr(delay, 0.f), UnionData::intOr(count, 0),
               UnionData::boolOr(repeat, true), UnionData::floatOr(interval, 5.f),
               UnionData::floatOr(speed, 1.f), UnionData::callFuncOr(startFunc, nullptr),
               UnionData::callFuncOr(endFunc, nullptr));
}

Action* Interaction::tipNotRepeat(Node* node, int type, UnionData* delay, UnionData* count,
                                  UnionData* interval, UnionData* speed, UnionData* startFunc,
                                  UnionData* endFunc) {
    return tip(node, type, UnionData::floatOr(delay, 0.f), UnionData::intOr(count, 0), false,
               UnionData::floatOr(interval, 5.f), UnionData::floatOr(speed, 1.f),
               UnionData::callFuncOr(startFunc, nullptr), UnionData::callFuncOr(endFunc, nullptr));
}

Action* Interaction::tipWithStartFunc(Node* node, int type, CallFunc* startFunc) {
    return tip(node, type, 0.f, 0, true, 5.f, 1.f, startFunc, nullptr);
}

Action* Interaction::tipWithEndFunc(Node* node, int type, CallFunc* endFunc) {
    return tip(node, type, 0.f, 0, true, 5.f, 1.f, nullptr, endFunc);
}

bool Interaction::isTip(Node* node) {
    if (!RZBase::convertToRZBase(node)) return false;
    // Relies on the tip tags being consecutive, from kTagTipTurn (99990) up to kTagTipWaiting
    // (99995). A new tip tag has to lie in this range to be seen.
    for (int tag = kTagTipTurn; tag <= kTagTipWaiting; ++tag)
        if (node->getActionByTag(tag)) return true;
    return false;
}

void Interaction::stopTip(Node* node) {
    RZBase* rz = RZBase::convertToRZBase(node);
    if (!rz) return;
    // A waiting hint has not touched the node yet, so nothing is restored for it. The chain below
    // handles one kind of hint per call, which is enough because tip calls this before it starts
    // another.
    stopAllByTag(node, kTagTipWaiting);
    if (node->getActionByTag(kTagTipPulse)) {
        stopAllByTag(node, kTagTipPulse);
        node->setScaleX(rz->getSavedScaleX());
        node->setScaleY(rz->getSavedScaleY());
    } else if (node->getActionByTag(kTagTipGlow)) {
        stopAllByTag(node, kTagTipGlow);
        rz->runActionFadeOut(0.f, 0.f, false, 0, false);
    } else if (node->getActionByTag(kTagTipBlink)) {
        if (auto* sprite = dynamic_cast<RZSprite*>(node)) {
            stopAllByTag(node, kTagTipBlink);
            sprite->loadSpriteTextureRemoveSuffix("_", false);
        }
    } else if (node->getActionByTag(kTagTipDim)) {
        stopAllByTag(node, kTagTipDim);
        rz->runActionFadeIn(0.f, 0.f, false, 0, false);
    } else if (node->getActionByTag(kTagTipTurn)) {
        stopAllByTag(node, kTagTipTurn);
        // A RotateBy cut short leaves the node at whatever angle it had reached, so the saved
        // angle is set outright. tip does not save the rotation itself; that must have been done
        // earlier.
        node->setRotation(rz->getSavedRotation());
    }
}

// ---- move ----

float Interaction::move(Node* node, int type, const Vec2& target, float delay, float duration,
                        const Vec2& offset, float speed, CallFunc* startFunc, CallFunc* endFunc) {
    if (!node) return 0.f;
    const Vec2 to = target + offset;
    // Indexed by the type itself, so the range check has to come before the lookup, and a new type
    // needs an entry here.
    static const float kDefaults[] = {0.2f, 0.5f, 0.1f, 0.3f, 1.f};
    if (type < TQAniTypeMoveQuick || type > TQAniTypeMoveDrop) {
        logBadType("move", type);
        return 0.f;
    }
    // `speed` also scales a duration given by the caller. With duration 0, type 1 and speed 2 the
    // move takes 0.5 * 2 = 1 s.
    const float t = (duration > 0.f ? duration : kDefaults[type]) * speed;
    // The node stays where the old move left it, and the new one sets out from there.
    stopAllByTag(node, kTagMove);
    FiniteTimeAction* action = nullptr;
    switch (type) {
        case TQAniTypeMoveLinear:
            action =
                sequence({callOrNothing(startFunc), engine::MoveTo::create(t, to), callOrNothing(endFunc)});
            break;
        case TQAniTypeMoveDrop: {
            // Half the node's height plus 10 above the window's top edge: window height 640 and
            // node height 100 give 700. This puts the node out of view when its anchor is in the
            // middle and its parent's coordinates match the window's.
            const float top = engine::Director::getInstance()->getWinSize().height +
                              node->getContentSize().height / 2.f + 10.f;
            // Falls to 20 below the target, bounces to 10 above it and settles: -20 + 30 - 10 = 0.
            // The three parts take 0.24 + 0.18 + 0.13 = 0.55 of `t`, so the drop ends sooner than
            // the given duration.
            action = sequence({engine::Place::create(Vec2(to.x, top)), callOrNothing(startFunc),
                               easeInOut(engine::MoveTo::create(0.24f * t, Vec2(to.x, to.y - 20.f))),
                               easeInOut(engine::MoveBy::create(0.18f * t, Vec2(0.f, 30.f))),
                               easeInOut(engine::MoveBy::create(0.13f * t, Vec2(0.f, -10.f))),
                               callOrNothing(endFunc)});
            break;
        }
        default:
            action = sequence(
                {callOrNothing(startFunc), easeInOut(engine::MoveTo::create(t, to)), callOrNothing(endFunc)});
            break;
    }
    action->setTag(kTagMove);
    const float length = action->getDuration();
    if (delay > 0.f) {
        std::function<void()> before;
        // Only a delayed linear move makes this sound. It plays as the wait ends, just ahead of
        // the move and its startFunc.
        if (type == TQAniTypeMoveLinear) {
            before = [] {
                static const char* const kKey = "Common:sfx_02";
                // The row is read below without a null check, so this test has to stay ahead of
                // it.
                if (!Common::sound.hasSoundKey(kKey)) return;
                const SoundTemplate* row = ConfigDataTemplate<SoundTemplate>::Tem(kKey);
                Common::sound.play(kKey, row->duration, row->delay, row->loop, row, row->volume);
            };
        }
        // The wait shares kTagMove with the move, so isMove is true from the call on and a new
        // move stops either stage.
        runAfterDelay(node, action, delay, kTagMove, before);
    } else {
        node->runAction(action);
    }
    // The delay runs in a separate wait and is added here; in show, hide and change it is a step
    // of the sequence and already counted.
    return delay + length;
}

float Interaction::moveDefault(Node* node, int type, const Vec2& target, UnionData* delay,
                               UnionData* duration, UnionData* offset, UnionData* speed, UnionData* startFunc,
                               UnionData* endFunc) {
    return move(node, type, target, UnionData::floatOr(delay, 0.f), UnionData::floatOr(duration, 0.f),
                UnionData::vec2Or(offset, Vec2::ZERO), UnionData::floatOr(speed, 1.f),
                UnionData::callFuncOr(startFunc, nullptr), UnionData::callFuncOr(endFunc, nullptr));
}

float Interaction::moveWithStartFunc(Node* node, int type, const Vec2& target, CallFunc* startFunc) {
    return move(node, type, target, 0.f, 0.f, Vec2::ZERO, 1.f, startFunc, nullptr);
}

float Interaction::moveWithEndFunc(Node* node, int type, const Vec2& target, CallFunc* endFunc) {
    return move(node, type, target, 0.f, 0.f, Vec2::ZERO, 1.f, nullptr, endFunc);
}

float Interaction::moveDelayWithEndFunc(Node* node, int type, const Vec2& target, float delay,
                                        CallFunc* endFunc) {
    return move(node, type, target, delay, 0.f, Vec2::ZERO, 1.f, nullptr, endFunc);
}

bool Interaction::isMove(Node* node) {
    return node && node->getActionByTag(kTagMove);
}

// ---- change ----

float Interaction::change(Node* node, int type, float delay, float speed, CallFunc* endFunc) {
    RZBase* rz = RZBase::convertToRZBase(node);
    if (!rz) return 0.f;
    if (type != TQAniTypeChangeShrink && type != TQAniTypeChangeBounce) {
        logBadType("change", type);
        return 0.f;
    }
    // A change cut off halfway leaves a squashed scale. It is put back first, or the shrink below
    // would save it as the node's own.
    if (node->getActionByTag(kTagChange)) {
        stopAllByTag(node, kTagChange);
        node->setScaleX(rz->getSavedScaleX());
        node->setScaleY(rz->getSavedScaleY());
    }
    // The shrink saves the scale it finds and ends at 0.90 of it. The bounce ends at 1.0 of the
    // same saved scale and so brings the node back to full size; if it saved too, it would take
    // the shrunk size as full.
    if (type == TQAniTypeChangeShrink) rz->saveCurrentScale();
    const float sx = rz->getSavedScaleX();
    const float sy = rz->getSavedScaleY();
    // One row per type, indexed by the type, and one column per step. Both types share the times,
    // which add up to 0.37 s at speed 1.
    const float factors[2][4] = {{0.85f, 0.95f, 0.87f, 0.90f}, {1.05f, 0.95f, 1.03f, 1.0f}};
    const float times[4] = {0.15f, 0.1f, 0.07f, 0.05f};
    std::vector<FiniteTimeAction*> steps{engine::DelayTime::create(delay)};
    for (int i = 0; i < 4; ++i)
        steps.push_back(scaleTo(times[i] * speed, factors[type][i] * sx, factors[type][i] * sy));
    steps.push_back(callOrNothing(endFunc));
    FiniteTimeAction* action = sequence(steps);
    runTagged(node, action, kTagChange);
    return action->getDuration();
}

float Interaction::changeDefault(Node* node, int type, UnionData* delay, UnionData* speed,
                                 UnionData* endFunc) {
    return change(node, type, UnionData::floatOr(delay, 0.f), UnionData::floatOr(speed, 1.f),
                  UnionData::callFuncOr(endFunc, nullptr));
}

bool Interaction::isChange(Node* node) {
    return RZBase::convertToRZBase(node) && node->getActionByTag(kTagChange);
}

// ---- score ----

void Interaction::score(Node* node, int type, const Vec2& offset, const std::string& font, int value,
                        int count, CallFunc* startFunc) {
    // The labels become children of the node's parent, so the node's own scale and rotation do not
    // affect them, and without a parent there is nowhere to put them.
    if (!RZBase::convertToRZBase(node) || !node->getParent()) return;
    if (type != TQAniTypeScoreQuick && type != TQAniTypeScoreSlow) {
        logBadType("score", type);
        return;
    }
    // Negative numbers bring their own sign: 5 gives "+5", 0 gives "0" and -5 gives "-5".
    const std::string text = (value > 0 ? "+" : "") + std::to_string(value);
    // All labels are made at once and only their start is staggered, by 0.35 s for type 0 and 1.5
    // s otherwise. Three labels of type 0 start at 0, 0.35 and 0.7 s. A count of 0 or less makes
    // none.
    for (int i = 0; i < count; ++i) {
        engine::Label* label = engine::Label::create();
        if (!label || !label->setBitmapFontFilePath(font)) {
            engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "score",
                             ("cannot read the font " + font).c_str());
            return;
        }
        label->setString(text);
        // The position is taken now, so labels still waiting do not follow a node that moves.
        label->setPosition(node->getPosition() + offset);
        label->setScale(0.8f);
        // Hidden until its turn comes; otherwise the waiting labels would lie on top of each other
        // at the start point.
        label->setVisible(false);
        node->getParent()->addChild(label, 10000);
        FiniteTimeAction* rise = nullptr;
        // The quick label climbs 50 in half a second and fades all the way. The slow one climbs 60
        // in two seconds and fades only in the second half, so it can be read longer. Both stop at
        // opacity 30 and are then removed.
        if (type == TQAniTypeScoreQuick) {
            rise = engine::Spawn::create(engine::MoveBy::create(0.5f, Vec2(0.f, 50.f)),
                                         engine::FadeTo::create(0.5f, 30));
        } else {
            rise = sequence({engine::MoveBy::create(1.f, Vec2(0.f, 30.f)),
                             engine::Spawn::create(engine::MoveBy::create(1.f, Vec2(0.f, 30.f)),
                                                   engine::FadeTo::create(1.f, 30))});
        }
        // Each label runs its own copy of the start function.
        label->runAction(
            sequence({engine::DelayTime::create(static_cast<float>(i) * (type == 0 ? 0.35f : 1.5f)),
                      engine::Show::create(), startFunc ? startFunc->clone() : CallFunc::create(nullptr),
                      rise, engine::RemoveSelf::create(true)}));
    }
}

void Interaction::scoreDefault(Node* node, int type, UnionData* offset, UnionData* font, UnionData* value,
                               UnionData* count, UnionData* startFunc) {
    score(node, type, UnionData::vec2Or(offset, Vec2::ZERO), UnionData::stringOr(font, "fonts/textnum.fnt"),
          UnionData::intOr(value, 1), UnionData::intOr(count, 1), UnionData::callFuncOr(startFunc, nullptr));
}

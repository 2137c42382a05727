// The crane stage's own hints: a small sway of the piece after a miss and a slow blink of the
// outline it should land on.
#include "core/kit/Interaction.h"
#include "engine/actions/Actions.h"
#include "framework/base/RZBase.h"
#include "games/p003/P003.h"

using engine::CallFunc;
using engine::FiniteTimeAction;
using engine::Node;
using engine::Sequence;

namespace {
// Runs `body` between the two callbacks, once or, with repeat, for ever with a pause after each.
void runHint(Node* node, FiniteTimeAction* body, bool repeat, float interval, CallFunc* startFunc,
             CallFunc* endFunc, int tag) {
    // Missing callbacks become empty ones, because the list given to Sequence::create ends at the
    // first nullptr: a null start would cut off the whole hint.
    FiniteTimeAction* start = startFunc ? static_cast<FiniteTimeAction*>(startFunc) : CallFunc::create([] {});
    FiniteTimeAction* end = endFunc ? static_cast<FiniteTimeAction*>(endFunc) : CallFunc::create([] {});
    engine::Action* action = nullptr;
    // When repeating, both callbacks run in every round and the interval separates the rounds; a
    // single run ignores the interval.
    if (repeat)
        action = engine::RepeatForever::create(
            Sequence::create(start, body, end, engine::DelayTime::create(interval), nullptr));
    else
        action = Sequence::create(start, body, end, nullptr);
    // The tag is how the hint is found again, to replace or stop it.
    action->setTag(tag);
    node->runAction(action);
}
}  // namespace

void P003::QvTip(Node* node, int count, bool repeat, float interval, float speed, CallFunc* startFunc,
                 CallFunc* endFunc) {
    RZBase* base = RZBase::convertToRZBase(node);
    if (!base) return;
    Interaction::stopTip(node);
    node->stopActionByTag(kTipTag);
    // Swings around the saved angle, not the current one, so a hint interrupted midway does not
    // shift the resting position.
    const float r = base->getSavedRotation();
    const unsigned int times = count <= 0 ? 2u : static_cast<unsigned int>(count);
    // With speed 1 and count 0 there are two swings: 0.06 + 2 x 0.21 + 0.06 = 0.54 s, ending back
    // at the saved angle.
    FiniteTimeAction* body = Sequence::create(
        engine::RotateTo::create(speed * 0.06f, r + 2.f),
        engine::Repeat::create(Sequence::create(engine::RotateTo::create(speed * 0.1f, r - 2.f),
                                                engine::RotateTo::create(speed * 0.11f, r + 2.f), nullptr),
                               times),
        engine::RotateTo::create(speed * 0.06f, r), nullptr);
    runHint(node, body, repeat, interval, startFunc, endFunc, kTipTag);
}

void P003::QvTip2(Node* node, int count, bool repeat, float interval, float speed, CallFunc* startFunc,
                  CallFunc* endFunc) {
    if (!node) return;
    Interaction::stopTip(node);
    node->stopActionByTag(kTip2Tag);
    const unsigned int times = count <= 0 ? 3u : static_cast<unsigned int>(count);
    // The outline is made transparent before it is shown, so it does not flash. With speed 1 and
    // count 0 a round takes 0.5 + 3 x 2 + 0.5 = 7 s, and the crane's interval of 3 makes it 10.
    FiniteTimeAction* body = Sequence::create(
        engine::FadeOut::create(0.f), engine::Show::create(), engine::FadeTo::create(speed * 0.5f, 51),
        engine::Repeat::create(
            Sequence::create(engine::FadeTo::create(speed, 127), engine::FadeTo::create(speed, 51), nullptr),
            times),
        engine::FadeOut::create(speed * 0.5f), nullptr);
    runHint(node, body, repeat, interval, startFunc, endFunc, kTip2Tag);
}

void P003::QvStopTip2(Node* node) {
    // A node without this hint running is left as it is, so its opacity does not change.
    if (!node || !node->getActionByTag(kTip2Tag)) return;
    node->stopActionByTag(kTip2Tag);
    // Stopping midway leaves the outline partly visible, at 51 to 127 during the blinks, so it is
    // faded out in no time.
    if (RZBase* base = RZBase::convertToRZBase(node)) base->runActionFadeOut(0.f, 0.f, false, 0, false);
}

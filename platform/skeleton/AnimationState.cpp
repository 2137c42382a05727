/*
 * Plays animations on numbered tracks. Once a frame, update advances the entry times and starts
 * queued entries, then apply poses the skeleton and reports events and completions; update relies
 * on the lastTime that apply writes. A track points to its current entry, which links to the one
 * fading out under it (previous) and to those queued after it (next). Listeners may call back in
 * and replace entries, so removed entries are marked disposed, parked in the retired list and
 * deleted when the outermost BusyScope closes.
 */
#include "skeleton/AnimationState.h"

#include <cmath>

#include "engine/base/Log.h"
#include "skeleton/Animation.h"
#include "skeleton/AnimationStateData.h"
#include "skeleton/SkeletonData.h"

namespace {

void destroy(spAnimationState* state, spTrackEntry* e) {
    if (state->disposeTrackEntry) state->disposeTrackEntry(state, e);
    delete e;
}

// Keeps entries that listeners replaced readable until the outermost call unwinds.
class BusyScope {
public:
    explicit BusyScope(spAnimationState* state) : _state(state) { ++_state->busy; }
    ~BusyScope() {
        if (--_state->busy > 0) return;
        // The list is swapped out first: a dispose hook may call back in and open a scope of its
        // own, which would otherwise change the list being walked.
        std::vector<spTrackEntry*> retired;
        retired.swap(_state->retired);
        for (spTrackEntry* e : retired) destroy(_state, e);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    spAnimationState* _state;
};

// Retires the entry with what fades under it and what is queued after it.
void retire(spAnimationState* state, spTrackEntry* entry) {
    // The disposed flag makes a repeated retire harmless: an entry reached through two links is
    // listed once and so deleted once.
    while (entry && !entry->disposed) {
        entry->disposed = true;
        state->retired.push_back(entry);
        retire(state, entry->previous);
        entry = entry->next;
    }
}

spTrackEntry* newEntry(spAnimationState* state, spAnimation* animation, bool loop) {
    auto* e = new spTrackEntry();
    e->state = state;
    e->animation = animation;
    e->loop = loop;
    e->endTime = animation->duration;
    // Copied at creation, so changing the default later affects only entries made after that.
    e->listener = state->defaultEntryListener;
    return e;
}

// The entry's own listener first, then the state's. False when the listener took the entry off its
// track.
bool notify(spAnimationState* state, int trackIndex, spTrackEntry* entry, spEventType type, spEvent* event,
            int loopCount) {
    if (entry->listener) entry->listener(state, trackIndex, type, event, loopCount);
    if (state->listener) state->listener(state, trackIndex, type, event, loopCount);
    // The state's listener has run even if the entry's own listener replaced the entry. Callers
    // hold a BusyScope, so reading the entry here is still valid.
    return !entry->disposed && static_cast<size_t>(trackIndex) < state->tracks.size() &&
           state->tracks[static_cast<size_t>(trackIndex)] == entry;
}

void notifyEnd(spAnimationState* state, int trackIndex, spTrackEntry* entry) {
    if (entry->listener) entry->listener(state, trackIndex, SP_ANIMATION_END, nullptr, 0);
    if (state->listener) state->listener(state, trackIndex, SP_ANIMATION_END, nullptr, 0);
}

// Grows the vector with null slots when needed: index 2 on an empty vector leaves three slots. The
// returned reference dies with the next resize, so do not hold it across a listener call.
spTrackEntry*& trackSlot(spAnimationState* self, int index) {
    if (static_cast<size_t>(index) >= self->tracks.size())
        self->tracks.resize(static_cast<size_t>(index) + 1, nullptr);
    return self->tracks[static_cast<size_t>(index)];
}

// Replaces a track's entry in a fixed order: end event of the old one, new entry into the slot,
// fade links, start event. It takes over `entry` and retires it when a listener's choice wins.
void setCurrent(spAnimationState* self, int index, spTrackEntry* entry) {
    BusyScope busy(self);
    spTrackEntry* old = trackSlot(self, index);
    // When an end listener sets an animation on the same track, the nested call finds `ending`
    // already set and skips this block, so the end is reported once and does not recurse.
    if (old && !old->ending) {
        // The old entry hears its end while it is still current. A listener that puts something
        // else on the track wins over this call.
        old->ending = true;
        notifyEnd(self, index, old);
        if (static_cast<size_t>(index) >= self->tracks.size() ||
            self->tracks[static_cast<size_t>(index)] != old) {
            retire(self, entry);
            return;
        }
    }
    self->tracks[static_cast<size_t>(index)] = entry;
    if (old) {
        // The old entry fades out under the new one when the pair has a mix; what was fading
        // under the old one, and what was queued after it, goes.
        spTrackEntry* fading = old->previous;
        // Both links of the old entry are cut, since it may live on as the fading entry and must
        // not point at entries about to be deleted. This also limits a track to one fading layer.
        old->previous = nullptr;
        retire(self, fading);
        retire(self, old->next);
        old->next = nullptr;
        entry->mixDuration = spAnimationStateData_getMix(self->data, old->animation, entry->animation);
        entry->mixTime = 0.f;
        if (entry->mixDuration > 0.f)
            entry->previous = old;
        else
            retire(self, old);
    }
    // Sent last, so a listener that replaces the entry again finds the slot and the links
    // complete.
    notify(self, index, entry, SP_ANIMATION_START, nullptr, 0);
}

// Holds a single play at its end pose: time 2.5 with endTime 2 gives 2. Looping times pass
// unchanged, because spAnimation_mix wraps them.
float clampedTime(const spTrackEntry* e, float t) {
    return !e->loop && t > e->endTime ? e->endTime : t;
}

}  // namespace

spAnimationState* spAnimationState_create(spAnimationStateData* data) {
    auto* self = new spAnimationState();
    self->data = data;
    return self;
}

void spAnimationState_dispose(spAnimationState* self) {
    if (!self) return;
    // No end events are sent here; entries only reach the dispose hook. Retiring gathers the
    // fading and queued entries as well, so the next loop can delete everything from one list.
    for (spTrackEntry* e : self->tracks) retire(self, e);
    for (spTrackEntry* e : self->retired) destroy(self, e);
    delete self;
}

void spAnimationState_update(spAnimationState* self, float delta) {
    BusyScope busy(self);
    delta *= self->timeScale;
    // The size is read again on each pass because a listener may add tracks while the loop runs.
    for (size_t i = 0; i < self->tracks.size(); ++i) {
        spTrackEntry* e = self->tracks[i];
        if (!e) continue;
        float step = delta * e->timeScale;
        // apply uses the sign of this step to tell whether the entry runs backwards.
        e->lastStep = step;
        e->time += step;
        if (step < 0.f) {
            // Running backwards: a loop wraps round, a single play stops at its start.
            if (e->loop && e->endTime > 0.f) {
                if (e->time < 0.f) {
                    // For example, time -0.25 with endTime 2 becomes 1.75. Forward looping time is
                    // not wrapped, because apply counts loops from its total.
                    double t = std::fmod(static_cast<double>(e->time), static_cast<double>(e->endTime));
                    if (t < 0) t += e->endTime;
                    e->time = static_cast<float>(t);
                }
            } else if (e->time < 0.f) {
                e->time = 0.f;
            }
        }
        if (spTrackEntry* p = e->previous) {
            p->time += delta * p->timeScale;
            // The fade runs on the new entry's scaled time; fabs lets it progress while that entry
            // plays backwards too.
            e->mixTime += std::fabs(step);
        }
        spTrackEntry* next = e->next;
        // The test uses the last applied time, so the entry is posed past its delay before the
        // next one takes over. With delay 1, a step from 0.9 to 1.1 is still applied; the next
        // update, to 1.3, starts the queued entry at 0.3.
        if (next && e->lastTime >= next->delay) {
            // Unlinked first, because setCurrent retires whatever still hangs on the old entry's
            // next and would dispose the very entry being started.
            e->next = nullptr;
            float overshoot = e->time - next->delay;
            next->time = overshoot > 0.f ? overshoot : 0.f;
            setCurrent(self, static_cast<int>(i), next);
        }
    }
}

void spAnimationState_apply(spAnimationState* self, spSkeleton* skeleton) {
    BusyScope busy(self);
    std::vector<spEvent*> events;
    for (size_t i = 0; i < self->tracks.size(); ++i) {
        spTrackEntry* e = self->tracks[i];
        if (!e) continue;
        int track = static_cast<int>(i);
        // No events or completions while running backwards.
        bool backwards = e->lastStep < 0.f;
        // Both times are taken before any listener runs, so the pose, the loop count and the
        // stored lastTime agree.
        float time = e->time;
        float lastTime = e->lastTime;
        float poseTime = clampedTime(e, time);
        float poseLast = clampedTime(e, lastTime);
        events.clear();
        std::vector<spEvent*>* fired = backwards ? nullptr : &events;
        if (spTrackEntry* p = e->previous) {
            float pt = clampedTime(p, p->time);
            // The fading entry is posed first and without an event list, so it stays silent; the
            // new entry is then blended over it.
            spAnimation_apply(p->animation, skeleton, pt, pt, p->loop, nullptr);
            // A mixTime of 0.1 in a mixDuration of 0.4 gives alpha 0.25. At 1 the fade is over and
            // the old entry is retired, though this frame has still posed it.
            float alpha = e->mixDuration > 0.f ? e->mixTime / e->mixDuration : 1.f;
            if (alpha >= 1.f) {
                alpha = 1.f;
                e->previous = nullptr;
                retire(self, p);
            }
            spAnimation_mix(e->animation, skeleton, poseLast, poseTime, e->loop, fired, alpha);
        } else {
            spAnimation_apply(e->animation, skeleton, poseLast, poseTime, e->loop, fired);
        }
        bool stillCurrent = true;
        // The pose is complete before the first listener hears an event. One that takes the entry
        // off its track drops the remaining events.
        for (spEvent* event : events)
            if (!(stillCurrent = notify(self, track, e, SP_ANIMATION_EVENT, event, 0))) break;
        if (!stillCurrent) continue;
        if (!backwards) {
            float end = e->endTime;
            int loops = 0;
            if (e->loop) {
                if (end > 0.f) {
                    // The listener gets the total number of finished loops: with endTime 2, going
                    // from 3.5 to 4.1 reports 2. A step over several loops still sends one
                    // completion.
                    double now = std::floor(static_cast<double>(time) / end);
                    double before = lastTime < 0.f ? 0.0 : std::floor(static_cast<double>(lastTime) / end);
                    // The cap keeps the conversion to int defined for very long play times.
                    if (now > before) loops = now < 2147483647.0 ? static_cast<int>(now) : 2147483647;
                }
            } else if (lastTime < end && time >= end) {
                // Only the step that crosses the end counts; on later frames lastTime has already
                // reached it.
                loops = 1;
            }
            if (loops > 0 && !notify(self, track, e, SP_ANIMATION_COMPLETE, nullptr, loops)) continue;
        }
        // Marks where the next event window begins, and lets update see that a queued entry's
        // delay has passed.
        e->lastTime = time;
    }
}

void spAnimationState_clearTracks(spAnimationState* self) {
    // This outer scope keeps removed entries readable until the last track has been cleared.
    BusyScope busy(self);
    for (size_t i = 0; i < self->tracks.size(); ++i) spAnimationState_clearTrack(self, static_cast<int>(i));
}

void spAnimationState_clearTrack(spAnimationState* self, int trackIndex) {
    if (!self || trackIndex < 0 || static_cast<size_t>(trackIndex) >= self->tracks.size()) return;
    spTrackEntry* e = self->tracks[static_cast<size_t>(trackIndex)];
    // An entry already ending is being taken off by a call further up the stack, so clearing it
    // from its own end listener does nothing.
    if (!e || e->ending) return;
    BusyScope busy(self);
    e->ending = true;
    notifyEnd(self, trackIndex, e);
    // A listener that put something else on the track keeps it.
    if (self->tracks[static_cast<size_t>(trackIndex)] != e) return;
    self->tracks[static_cast<size_t>(trackIndex)] = nullptr;
    // Entries still waiting in the queue go as well, without an end event.
    retire(self, e);
}

spTrackEntry* spAnimationState_setAnimation(spAnimationState* self, int trackIndex, spAnimation* animation,
                                            bool loop) {
    if (!self || trackIndex < 0 || !animation) return nullptr;
    // Without this scope, the one in setCurrent could be the outermost and delete the entry before
    // `disposed` is read below.
    BusyScope busy(self);
    spTrackEntry* entry = newEntry(self, animation, loop);
    setCurrent(self, trackIndex, entry);
    return entry->disposed ? nullptr : entry;
}

spTrackEntry* spAnimationState_setAnimationByName(spAnimationState* self, int trackIndex,
                                                  const char* animationName, bool loop) {
    if (!self) return nullptr;
    spAnimation* animation = spSkeletonData_findAnimation(self->data->skeletonData, animationName);
    if (!animation) {
        engine::log("skeleton: animation not found: %s", animationName ? animationName : "(null)");
        return nullptr;
    }
    return spAnimationState_setAnimation(self, trackIndex, animation, loop);
}

spTrackEntry* spAnimationState_addAnimation(spAnimationState* self, int trackIndex, spAnimation* animation,
                                            bool loop, float delay) {
    if (!self || trackIndex < 0 || !animation) return nullptr;
    spTrackEntry* last = static_cast<size_t>(trackIndex) < self->tracks.size()
                             ? self->tracks[static_cast<size_t>(trackIndex)]
                             : nullptr;
    // With nothing on the track the animation starts at once and the delay is ignored.
    if (!last) return spAnimationState_setAnimation(self, trackIndex, animation, loop);
    while (last->next) last = last->next;
    spTrackEntry* entry = newEntry(self, animation, loop);
    // A delay of zero or less counts back from the end of the last entry, leaving room for the
    // fade: endTime 2, a mix of 0.3 and delay 0 give 1.7.
    if (delay <= 0.f)
        delay += last->endTime - spAnimationStateData_getMix(self->data, last->animation, animation);
    entry->delay = delay;
    last->next = entry;
    return entry;
}

spTrackEntry* spAnimationState_addAnimationByName(spAnimationState* self, int trackIndex,
                                                  const char* animationName, bool loop, float delay) {
    if (!self) return nullptr;
    spAnimation* animation = spSkeletonData_findAnimation(self->data->skeletonData, animationName);
    if (!animation) {
        engine::log("skeleton: animation not found: %s", animationName ? animationName : "(null)");
        return nullptr;
    }
    return spAnimationState_addAnimation(self, trackIndex, animation, loop, delay);
}

spTrackEntry* spAnimationState_getCurrent(const spAnimationState* self, int trackIndex) {
    // Unlike trackSlot, this does not grow the vector; an index past the end reads as an empty
    // track.
    if (!self || trackIndex < 0 || static_cast<size_t>(trackIndex) >= self->tracks.size()) return nullptr;
    return self->tracks[static_cast<size_t>(trackIndex)];
}

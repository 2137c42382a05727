#pragma once

#include <string>
#include <vector>

#include "skeleton/Timeline.h"

struct spAnimation {
    std::string name;
    float duration = 0.f;
    std::vector<spTimeline*> timelines;  // owned

    spAnimation() = default;
    spAnimation(const spAnimation&) = delete;
    spAnimation& operator=(const spAnimation&) = delete;
    ~spAnimation();
};

spAnimation* spAnimation_create(const char* name);
void spAnimation_dispose(spAnimation* self);
// Poses the skeleton at `time`. Looping wraps both times into the duration; events keyed in
// (lastTime, time] are appended to `events` when given (a negative lastTime includes time 0).
void spAnimation_apply(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time, bool loop,
                       std::vector<spEvent*>* events);
// The same, blended over the current pose by alpha in [0, 1].
void spAnimation_mix(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time, bool loop,
                     std::vector<spEvent*>* events, float alpha);

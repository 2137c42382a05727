#include "skeleton/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

spAnimation::~spAnimation() {
    for (spTimeline* t : timelines) delete t;
}

spAnimation* spAnimation_create(const char* name) {
    auto* a = new spAnimation();
    a->name = name ? name : "";
    return a;
}

void spAnimation_dispose(spAnimation* self) {
    delete self;
}

namespace {

// Wraps into [0, duration); computed in double so that very long play times still land right.
float wrapTime(float time, float duration) {
    double t = std::fmod(static_cast<double>(time), static_cast<double>(duration));
    if (t < 0) t += duration;
    float f = static_cast<float>(t);
    return f >= duration ? 0.f : f;
}

}  // namespace

void spAnimation_mix(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time, bool loop,
                     std::vector<spEvent*>* events, float alpha) {
    if (!self || !skeleton) return;
    // A step over at least one whole loop whose wrapped times do not cross still passes every key
    // once.
    bool wholeLoop = false;
    if (loop && self->duration > 0.f) {
        wholeLoop = static_cast<double>(time) - std::max(lastTime, 0.f) >= self->duration;
        time = wrapTime(time, self->duration);
        // A negative last time means "before the start" and stays so.
        if (lastTime >= 0.f) lastTime = wrapTime(lastTime, self->duration);
        wholeLoop = wholeLoop && lastTime <= time;
    }
    for (const spTimeline* t : self->timelines) {
        if (wholeLoop && t->type == SP_TIMELINE_EVENT) {
            t->apply(skeleton, lastTime, std::numeric_limits<float>::max(), events, alpha);
            t->apply(skeleton, -1.f, time, events, alpha);
        } else {
            t->apply(skeleton, lastTime, time, events, alpha);
        }
    }
}

void spAnimation_apply(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time, bool loop,
                       std::vector<spEvent*>* events) {
    spAnimation_mix(self, skeleton, lastTime, time, loop, events, 1.f);
}

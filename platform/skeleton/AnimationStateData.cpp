/*
 * Keeps the table of cross-fade durations that is filled by animation pointer or by name and read
 * back per pair. Names are resolved through the skeleton data, which is only borrowed and so must
 * outlive any by-name call.
 */
#include "skeleton/AnimationStateData.h"

#include "skeleton/SkeletonData.h"

spAnimationStateData* spAnimationStateData_create(const spSkeletonData* skeletonData) {
    auto* self = new spAnimationStateData();
    self->skeletonData = skeletonData;
    return self;
}

void spAnimationStateData_dispose(spAnimationStateData* self) {
    delete self;
}

void spAnimationStateData_setMix(spAnimationStateData* self, const spAnimation* from, const spAnimation* to,
                                 float duration) {
    if (!self || !from || !to) return;
    // Setting a pair again overwrites it, and {a, b} leaves {b, a} untouched.
    self->mixes[{from, to}] = duration;
}

bool spAnimationStateData_setMixByName(spAnimationStateData* self, const char* fromName, const char* toName,
                                       float duration) {
    if (!self) return false;
    const spAnimation* from = spSkeletonData_findAnimation(self->skeletonData, fromName);
    const spAnimation* to = spSkeletonData_findAnimation(self->skeletonData, toName);
    // Both names are resolved before anything is stored, so a failure leaves the table as it was.
    if (!from || !to) return false;
    spAnimationStateData_setMix(self, from, to, duration);
    return true;
}

float spAnimationStateData_getMix(const spAnimationStateData* self, const spAnimation* from,
                                  const spAnimation* to) {
    if (!self) return 0.f;
    auto it = self->mixes.find({from, to});
    // A stored 0 is returned as it is; the default covers only pairs that were not set.
    return it == self->mixes.end() ? self->defaultMix : it->second;
}

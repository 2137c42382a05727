#pragma once

#include <map>
#include <utility>

struct spAnimation;
struct spSkeletonData;

// Cross-fade durations per ordered pair of animations.
struct spAnimationStateData {
    const spSkeletonData* skeletonData = nullptr;
    float defaultMix = 0.f;
    std::map<std::pair<const spAnimation*, const spAnimation*>, float> mixes;
};

spAnimationStateData* spAnimationStateData_create(const spSkeletonData* skeletonData);
void spAnimationStateData_dispose(spAnimationStateData* self);
void spAnimationStateData_setMix(spAnimationStateData* self, const spAnimation* from, const spAnimation* to,
                                 float duration);
// False when either name is not an animation of the skeleton data.
bool spAnimationStateData_setMixByName(spAnimationStateData* self, const char* fromName, const char* toName,
                                       float duration);
// The pair's duration, else the default.
float spAnimationStateData_getMix(const spAnimationStateData* self, const spAnimation* from,
                                  const spAnimation* to);

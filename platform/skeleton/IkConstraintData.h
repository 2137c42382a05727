#pragma once

#include <string>
#include <vector>

struct spBoneData;

// One or two bones turned so that the last one points at the target bone.
struct spIkConstraintData {
    std::string name;
    std::vector<const spBoneData*> bones;
    const spBoneData* target = nullptr;
    int bendDirection = 1;
    float mix = 1.f;
};

#pragma once

#include <string>

// Setup pose of one bone, shared by every skeleton made from the same data.
struct spBoneData {
    std::string name;
    spBoneData* parent = nullptr;
    float length = 0.f;
    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f;
    bool flipX = false, flipY = false;
    bool inheritScale = true, inheritRotation = true;
};

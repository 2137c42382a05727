/*
 * Setup values of one slot: its bone, colour, starting attachment and blending choice.
 */
#pragma once

#include <string>

struct spBoneData;

struct spSlotData {
    std::string name;
    const spBoneData* boneData = nullptr;
    std::string attachmentName;  // setup attachment, "" for none
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    bool additiveBlending = false;
};

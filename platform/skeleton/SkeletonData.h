/*
 * Defines the structure a parsed skeleton is kept in, with functions to create, dispose and search
 * it. The vectors hold raw pointers and the destructor frees what they point at, so an element
 * belongs to one spSkeletonData. Pointers returned by the find functions are borrowed and end with
 * the data.
 */
#pragma once

#include <vector>

#include "skeleton/BoneData.h"
#include "skeleton/EventData.h"
#include "skeleton/IkConstraintData.h"
#include "skeleton/SlotData.h"

struct spAnimation;
struct spSkin;

// A parsed skeleton file: shared, read-only data for any number of skeletons. Owns everything in it.
struct spSkeletonData {
    float width = 0.f, height = 0.f;
    std::vector<spBoneData*> bones;  // parents before children; bones[0] is the root
    std::vector<spSlotData*> slots;  // setup draw order
    std::vector<spSkin*> skins;
    spSkin* defaultSkin = nullptr;  // also in skins
    std::vector<spEventData*> events;
    std::vector<spAnimation*> animations;
    std::vector<spIkConstraintData*> ikConstraints;

    spSkeletonData() = default;
    // Not copyable: a copy would hold the same pointers and free them again.
    spSkeletonData(const spSkeletonData&) = delete;
    spSkeletonData& operator=(const spSkeletonData&) = delete;
    ~spSkeletonData();
};

spSkeletonData* spSkeletonData_create();
void spSkeletonData_dispose(spSkeletonData* self);

spBoneData* spSkeletonData_findBone(const spSkeletonData* self, const char* name);
// The index is a position in bones, or -1 when nothing matches.
int spSkeletonData_findBoneIndex(const spSkeletonData* self, const char* name);
spSlotData* spSkeletonData_findSlot(const spSkeletonData* self, const char* name);
int spSkeletonData_findSlotIndex(const spSkeletonData* self, const char* name);
spSkin* spSkeletonData_findSkin(const spSkeletonData* self, const char* name);
spEventData* spSkeletonData_findEvent(const spSkeletonData* self, const char* name);
spAnimation* spSkeletonData_findAnimation(const spSkeletonData* self, const char* name);
spIkConstraintData* spSkeletonData_findIkConstraint(const spSkeletonData* self, const char* name);

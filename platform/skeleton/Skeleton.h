#pragma once

#include <vector>

struct spAttachment;
struct spBone;
struct spSkeletonData;
struct spSkin;
struct spSlot;

// One posed instance of shared skeleton data.
struct spSkeleton {
    const spSkeletonData* data = nullptr;
    spBone* root = nullptr;          // bones[0], the root whatever its name
    std::vector<spBone*> bones;      // same order as the data's
    std::vector<spSlot*> slots;      // same order as the data's
    std::vector<spSlot*> drawOrder;  // what animations reorder
    const spSkin* skin = nullptr;
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    float time = 0.f;
    bool flipX = false, flipY = false;
    float x = 0.f, y = 0.f;
};

spSkeleton* spSkeleton_create(const spSkeletonData* data);
void spSkeleton_dispose(spSkeleton* self);

void spSkeleton_updateWorldTransform(const spSkeleton* self);
void spSkeleton_setToSetupPose(const spSkeleton* self);
void spSkeleton_setBonesToSetupPose(const spSkeleton* self);
void spSkeleton_setSlotsToSetupPose(spSkeleton* self);

spBone* spSkeleton_findBone(const spSkeleton* self, const char* name);
int spSkeleton_findBoneIndex(const spSkeleton* self, const char* name);
spSlot* spSkeleton_findSlot(const spSkeleton* self, const char* name);
int spSkeleton_findSlotIndex(const spSkeleton* self, const char* name);

// With a skin already set, slots showing one of its attachments take the new skin's attachment of
// the same name; without one, slots take their setup attachments from the new skin. Null clears the
// skin.
void spSkeleton_setSkin(spSkeleton* self, const spSkin* skin);
// False when no skin has that name; null clears the skin.
bool spSkeleton_setSkinByName(spSkeleton* self, const char* skinName);

// The skin's attachment, else the default skin's; null when neither has it.
spAttachment* spSkeleton_getAttachmentForSlotName(const spSkeleton* self, const char* slotName,
                                                  const char* attachmentName);
spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* self, int slotIndex,
                                                   const char* attachmentName);
// Null attachment name empties the slot. False when the slot or the attachment is unknown.
bool spSkeleton_setAttachment(spSkeleton* self, const char* slotName, const char* attachmentName);

void spSkeleton_update(spSkeleton* self, float deltaTime);

/*
 * Builds a posed skeleton from shared data, refreshes its bones and resolves slots, skins and
 * attachments by name. Bones and slots keep the data's order, so an index looked up in the data is
 * also valid in the skeleton's own lists. The skeleton owns its bones and slots, while data and
 * skins are merely referenced and must outlive it. Changes to the local pose reach the world
 * values when spSkeleton_updateWorldTransform runs.
 */
#include "skeleton/Skeleton.h"

#include "skeleton/Bone.h"
#include "skeleton/BoneData.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/Skin.h"
#include "skeleton/Slot.h"
#include "skeleton/SlotData.h"

spSkeleton* spSkeleton_create(const spSkeletonData* data) {
    auto* self = new spSkeleton();
    self->data = data;
    self->bones.reserve(data->bones.size());
    for (const spBoneData* boneData : data->bones) {
        // The bones made so far share their index with their data, so the match yields the parent.
        // A parent listed after its child would not be found, and the child would become a root.
        spBone* parent = nullptr;
        if (boneData->parent) {
            // The reader keeps parents before children.
            for (size_t i = 0; i < self->bones.size(); ++i)
                if (data->bones[i] == boneData->parent) {
                    parent = self->bones[i];
                    break;
                }
        }
        self->bones.push_back(spBone_create(boneData, self, parent));
    }
    self->root = self->bones.empty() ? nullptr : self->bones[0];
    self->slots.reserve(data->slots.size());
    for (const spSlotData* slotData : data->slots) {
        // Stays null when the slot's bone data is not in the list.
        spBone* bone = nullptr;
        for (size_t i = 0; i < data->bones.size(); ++i)
            if (data->bones[i] == slotData->boneData) {
                bone = self->bones[i];
                break;
            }
        self->slots.push_back(spSlot_create(slotData, bone));
    }
    self->drawOrder = self->slots;
    // Gives the bones valid world values before any animation has run.
    spSkeleton_updateWorldTransform(self);
    return self;
}

void spSkeleton_dispose(spSkeleton* self) {
    if (!self) return;
    // drawOrder holds the same pointers as slots, so walking both would delete a slot twice.
    for (spSlot* slot : self->slots) spSlot_dispose(slot);
    for (spBone* bone : self->bones) spBone_dispose(bone);
    delete self;
}

void spSkeleton_updateWorldTransform(const spSkeleton* self) {
    // List order puts parents first, as the bone update needs. Resetting rotationIK drops what an
    // earlier pass left there.
    for (spBone* bone : self->bones) {
        bone->rotationIK = bone->rotation;
        spBone_updateWorldTransform(bone);
    }
}

void spSkeleton_setToSetupPose(const spSkeleton* self) {
    spSkeleton_setBonesToSetupPose(self);
    // Resetting slots rewrites drawOrder, hence the cast; the skeleton must not itself be a const
    // object.
    spSkeleton_setSlotsToSetupPose(const_cast<spSkeleton*>(self));
}

void spSkeleton_setBonesToSetupPose(const spSkeleton* self) {
    for (spBone* bone : self->bones) spBone_setToSetupPose(bone);
}

void spSkeleton_setSlotsToSetupPose(spSkeleton* self) {
    self->drawOrder = self->slots;
    for (spSlot* slot : self->slots) spSlot_setToSetupPose(slot);
}

spBone* spSkeleton_findBone(const spSkeleton* self, const char* name) {
    int i = spSkeleton_findBoneIndex(self, name);
    return i < 0 ? nullptr : self->bones[static_cast<size_t>(i)];
}

int spSkeleton_findBoneIndex(const spSkeleton* self, const char* name) {
    return self ? spSkeletonData_findBoneIndex(self->data, name) : -1;
}

spSlot* spSkeleton_findSlot(const spSkeleton* self, const char* name) {
    int i = spSkeleton_findSlotIndex(self, name);
    return i < 0 ? nullptr : self->slots[static_cast<size_t>(i)];
}

int spSkeleton_findSlotIndex(const spSkeleton* self, const char* name) {
    return self ? spSkeletonData_findSlotIndex(self->data, name) : -1;
}

void spSkeleton_setSkin(spSkeleton* self, const spSkin* skin) {
    if (skin) {
        // The old skin tells which attachments are to be swapped, so self->skin must still hold it
        // here.
        if (self->skin) {
            spSkin_attachAll(skin, self, self->skin);
        } else {
            for (size_t i = 0; i < self->slots.size(); ++i) {
                spSlot* slot = self->slots[i];
                const std::string& name = slot->data->attachmentName;
                // A slot without a setup attachment, or whose attachment the new skin lacks, keeps
                // what it shows.
                if (name.empty()) continue;
                if (spAttachment* attachment = spSkin_getAttachment(skin, static_cast<int>(i), name.c_str()))
                    spSlot_setAttachment(slot, attachment);
            }
        }
    }
    // Null only clears this field; the slots go on showing their attachments.
    self->skin = skin;
}

bool spSkeleton_setSkinByName(spSkeleton* self, const char* skinName) {
    if (!skinName) {
        spSkeleton_setSkin(self, nullptr);
        return true;
    }
    const spSkin* skin = spSkeletonData_findSkin(self->data, skinName);
    // An unknown name leaves the current skin in place.
    if (!skin) return false;
    spSkeleton_setSkin(self, skin);
    return true;
}

spAttachment* spSkeleton_getAttachmentForSlotName(const spSkeleton* self, const char* slotName,
                                                  const char* attachmentName) {
    return spSkeleton_getAttachmentForSlotIndex(self, spSkeleton_findSlotIndex(self, slotName),
                                                attachmentName);
}

spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* self, int slotIndex,
                                                   const char* attachmentName) {
    // A failed slot lookup arrives as -1 and ends here as null.
    if (!self || slotIndex < 0 || !attachmentName) return nullptr;
    if (self->skin)
        if (spAttachment* attachment = spSkin_getAttachment(self->skin, slotIndex, attachmentName))
            return attachment;
    return self->data->defaultSkin ? spSkin_getAttachment(self->data->defaultSkin, slotIndex, attachmentName)
                                   : nullptr;
}

bool spSkeleton_setAttachment(spSkeleton* self, const char* slotName, const char* attachmentName) {
    int index = spSkeleton_findSlotIndex(self, slotName);
    if (index < 0) return false;
    spSlot* slot = self->slots[static_cast<size_t>(index)];
    if (!attachmentName) {
        spSlot_setAttachment(slot, nullptr);
        return true;
    }
    spAttachment* attachment = spSkeleton_getAttachmentForSlotIndex(self, index, attachmentName);
    // The slot keeps its attachment when the name is not found.
    if (!attachment) return false;
    spSlot_setAttachment(slot, attachment);
    return true;
}

void spSkeleton_update(spSkeleton* self, float deltaTime) {
    // Moves the clock alone; no pose value changes.
    self->time += deltaTime;
}

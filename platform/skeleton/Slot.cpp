/*
 * Holds a slot's live colour, attachment and deform state, starting from its setup data. The bone
 * must already belong to a skeleton with its data set, because creating a slot runs the setup
 * pose.
 */
#include "skeleton/Slot.h"

#include "skeleton/Bone.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SlotData.h"

spSlot* spSlot_create(const spSlotData* data, spBone* bone) {
    auto* slot = new spSlot();
    slot->data = data;
    slot->bone = bone;
    spSlot_setToSetupPose(slot);
    return slot;
}

void spSlot_dispose(spSlot* self) {
    delete self;
}

void spSlot_setAttachment(spSlot* self, spAttachment* attachment) {
    self->attachment = attachment;
    self->attachmentVertices.clear();
    self->attachmentTime = self->bone->skeleton->time;
}

void spSlot_setAttachmentTime(spSlot* self, float time) {
    // Stores a start time, not an age: at skeleton time 10, passing 3 stores 7, and at time 12 the
    // getter returns 5.
    self->attachmentTime = self->bone->skeleton->time - time;
}

float spSlot_getAttachmentTime(const spSlot* self) {
    return self->bone->skeleton->time - self->attachmentTime;
}

void spSlot_setToSetupPose(spSlot* self) {
    const spSlotData* d = self->data;
    self->r = d->r;
    self->g = d->g;
    self->b = d->b;
    self->a = d->a;
    spSkeleton* skeleton = self->bone->skeleton;
    spAttachment* attachment = nullptr;
    if (!d->attachmentName.empty()) {
        int index = spSkeletonData_findSlotIndex(skeleton->data, d->name.c_str());
        attachment = spSkeleton_getAttachmentForSlotIndex(skeleton, index, d->attachmentName.c_str());
    }
    // Runs even for a null attachment, so deform vertices and attachment time are reset too.
    spSlot_setAttachment(self, attachment);
}

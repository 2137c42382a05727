#pragma once

#include <vector>

struct spAttachment;
struct spBone;
struct spSlotData;

struct spSlot {
    const spSlotData* data = nullptr;
    spBone* bone = nullptr;
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    spAttachment* attachment = nullptr;
    // Deform (free-form) vertices of the current mesh attachment; empty when not deformed.
    std::vector<float> attachmentVertices;
    float attachmentTime = 0.f;  // skeleton time when the attachment was set
};

spSlot* spSlot_create(const spSlotData* data, spBone* bone);
void spSlot_dispose(spSlot* self);
// Also drops the deform vertices, which belong to the previous attachment.
void spSlot_setAttachment(spSlot* self, spAttachment* attachment);
void spSlot_setAttachmentTime(spSlot* self, float time);
float spSlot_getAttachmentTime(const spSlot* self);
// Colour and setup attachment (looked up through the skeleton's skins).
void spSlot_setToSetupPose(spSlot* self);

/*
 * Keeps attachments under (slot index, name) keys, frees them on replacement and when the skin is
 * deleted, and uses the same keys to carry a skeleton's slots over from one skin to another.
 */
#include "skeleton/Skin.h"

#include "skeleton/Attachment.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Slot.h"

spSkin::~spSkin() {
    for (auto& entry : attachments) spAttachment_dispose(entry.second);
}

spSkin* spSkin_create(const char* name) {
    auto* skin = new spSkin();
    skin->name = name ? name : "";
    return skin;
}

void spSkin_dispose(spSkin* self) {
    delete self;
}

void spSkin_addAttachment(spSkin* self, int slotIndex, const char* name, spAttachment* attachment) {
    spAttachment*& slot = self->attachments[{slotIndex, name ? name : ""}];
    // Adding the same pointer again under its key must not free it, or the map would hold a
    // dangling pointer.
    if (slot && slot != attachment) spAttachment_dispose(slot);
    slot = attachment;
}

spAttachment* spSkin_getAttachment(const spSkin* self, int slotIndex, const char* name) {
    if (!self || !name) return nullptr;
    auto it = self->attachments.find({slotIndex, name});
    return it == self->attachments.end() ? nullptr : it->second;
}

void spSkin_attachAll(const spSkin* self, spSkeleton* skeleton, const spSkin* oldSkin) {
    if (!oldSkin) return;
    for (const auto& entry : oldSkin->attachments) {
        int slotIndex = entry.first.first;
        if (slotIndex < 0 || slotIndex >= static_cast<int>(skeleton->slots.size())) continue;
        spSlot* slot = skeleton->slots[static_cast<size_t>(slotIndex)];
        // Slots showing something else, or nothing, are left as they are. A match without a
        // counterpart in this skin keeps the old skin's attachment.
        if (slot->attachment != entry.second) continue;
        if (spAttachment* attachment = spSkin_getAttachment(self, slotIndex, entry.first.second.c_str()))
            spSlot_setAttachment(slot, attachment);
    }
}

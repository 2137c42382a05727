#pragma once

#include <map>
#include <string>
#include <utility>

struct spAttachment;
struct spSkeleton;

// Attachments by (slot index, attachment name). The skin owns them.
struct spSkin {
    std::string name;
    std::map<std::pair<int, std::string>, spAttachment*> attachments;

    spSkin() = default;
    spSkin(const spSkin&) = delete;
    spSkin& operator=(const spSkin&) = delete;
    ~spSkin();
};

spSkin* spSkin_create(const char* name);
void spSkin_dispose(spSkin* self);
// Takes ownership; an attachment already stored under the key is replaced and freed.
void spSkin_addAttachment(spSkin* self, int slotIndex, const char* name, spAttachment* attachment);
spAttachment* spSkin_getAttachment(const spSkin* self, int slotIndex, const char* name);
// Slots of `skeleton` showing an attachment of `oldSkin` take this skin's attachment of the same name.
void spSkin_attachAll(const spSkin* self, spSkeleton* skeleton, const spSkin* oldSkin);

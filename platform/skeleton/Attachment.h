#pragma once

#include <string>

enum spAttachmentType {
    SP_ATTACHMENT_REGION,
    SP_ATTACHMENT_BOUNDING_BOX,
    SP_ATTACHMENT_MESH,
    SP_ATTACHMENT_SKINNED_MESH
};

// Base of everything a slot can show. The concrete kind follows `type`.
struct spAttachment {
    std::string name;
    spAttachmentType type;

    explicit spAttachment(spAttachmentType t, const char* n) : name(n ? n : ""), type(t) {}
    virtual ~spAttachment() = default;
    spAttachment(const spAttachment&) = delete;
    spAttachment& operator=(const spAttachment&) = delete;
};

void spAttachment_dispose(spAttachment* attachment);

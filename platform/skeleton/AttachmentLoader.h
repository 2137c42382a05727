#pragma once

#include <string>

#include "skeleton/Attachment.h"

struct spAtlas;
struct spSkin;

// Makes the attachments a skeleton file names. Null with `error1` + `error2` set when it cannot.
struct spAttachmentLoader {
    std::string error1, error2;

    spAttachmentLoader() = default;
    virtual ~spAttachmentLoader() = default;
    spAttachmentLoader(const spAttachmentLoader&) = delete;
    spAttachmentLoader& operator=(const spAttachmentLoader&) = delete;
    virtual spAttachment* createAttachment(spSkin* skin, spAttachmentType type, const char* name,
                                           const char* path) = 0;
};

// Region and mesh attachments take the atlas region named by their path; bounding boxes need none.
struct spAtlasAttachmentLoader : spAttachmentLoader {
    spAtlas* atlas = nullptr;
    spAttachment* createAttachment(spSkin* skin, spAttachmentType type, const char* name,
                                   const char* path) override;
};

spAtlasAttachmentLoader* spAtlasAttachmentLoader_create(spAtlas* atlas);
spAttachment* spAttachmentLoader_createAttachment(spAttachmentLoader* self, spSkin* skin,
                                                  spAttachmentType type, const char* name, const char* path);
void spAttachmentLoader_dispose(spAttachmentLoader* self);

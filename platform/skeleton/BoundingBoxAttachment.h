#pragma once

#include <vector>

#include "skeleton/Attachment.h"

struct spBone;

// A polygon fixed to the slot's bone, for hit tests; never drawn.
struct spBoundingBoxAttachment : spAttachment {
    std::vector<float> vertices;  // bone-local (x, y) pairs

    explicit spBoundingBoxAttachment(const char* n) : spAttachment(SP_ATTACHMENT_BOUNDING_BOX, n) {}
};

spBoundingBoxAttachment* spBoundingBoxAttachment_create(const char* name);
// vertices.size() floats in skeleton space.
void spBoundingBoxAttachment_computeWorldVertices(const spBoundingBoxAttachment* self, const spBone* bone,
                                                  float* worldVertices);

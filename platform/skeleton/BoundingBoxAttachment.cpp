/*
 * Creates bounding box attachments and moves their polygons into skeleton space with the bone's
 * matrix and origin plus the skeleton's position.
 */
#include "skeleton/BoundingBoxAttachment.h"

#include "skeleton/Bone.h"
#include "skeleton/Skeleton.h"

spBoundingBoxAttachment* spBoundingBoxAttachment_create(const char* name) {
    return new spBoundingBoxAttachment(name);
}

void spBoundingBoxAttachment_computeWorldVertices(const spBoundingBoxAttachment* self, const spBone* bone,
                                                  float* out) {
    float x = bone->worldX + bone->skeleton->x, y = bone->worldY + bone->skeleton->y;
    const std::vector<float>& v = self->vertices;
    // A trailing float without a partner is skipped, and its place in out stays unwritten.
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        out[i] = v[i] * bone->a + v[i + 1] * bone->b + x;
        out[i + 1] = v[i] * bone->c + v[i + 1] * bone->d + y;
    }
}

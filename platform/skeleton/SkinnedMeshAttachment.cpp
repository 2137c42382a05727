/*
 * Blends bone-local vertices into skeleton-space positions and maps region UVs into the atlas
 * region. The position pass walks the bone list, the weights and the optional deform offsets in
 * step, so all three must list the weights in the same order.
 */
#include "skeleton/SkinnedMeshAttachment.h"

#include "skeleton/Bone.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Slot.h"

spSkinnedMeshAttachment* spSkinnedMeshAttachment_create(const char* name) {
    return new spSkinnedMeshAttachment(name);
}

void spSkinnedMeshAttachment_updateUVs(spSkinnedMeshAttachment* self) {
    spMesh_mapUVs(self->regionUVs, self->regionU, self->regionV, self->regionU2, self->regionV2,
                  self->regionRotate, self->uvs);
}

void spSkinnedMeshAttachment_computeWorldVertices(const spSkinnedMeshAttachment* self, const spSlot* slot,
                                                  float* out) {
    const spSkeleton* skeleton = slot->bone->skeleton;
    const std::vector<spBone*>& bones = skeleton->bones;
    // Deform offsets are used only when their count fits: 6 weights are 18 floats, which need 12
    // offsets.
    bool deformed = slot->attachmentVertices.size() == self->weights.size() / 3 * 2;
    const float* ffd = deformed ? slot->attachmentVertices.data() : nullptr;
    size_t w = 0, f = 0, o = 0;
    for (size_t b = 0; b < self->bones.size();) {
        int n = self->bones[b++];
        float wx = 0.f, wy = 0.f;
        for (int k = 0; k < n; ++k, ++b, w += 3, f += 2) {
            const spBone* bone = bones[static_cast<size_t>(self->bones[b])];
            float vx = self->weights[w], vy = self->weights[w + 1], weight = self->weights[w + 2];
            if (ffd) vx += ffd[f], vy += ffd[f + 1];
            wx += (vx * bone->a + vy * bone->b + bone->worldX) * weight;
            wy += (vx * bone->c + vy * bone->d + bone->worldY) * weight;
        }
        // The weighted sum is not divided by the total weight, so a vertex's weights must add up
        // to 1.
        out[o++] = wx + skeleton->x;
        out[o++] = wy + skeleton->y;
    }
}

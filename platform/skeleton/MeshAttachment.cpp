/*
 * Maps a mesh's region coordinates into its texture page and its vertices into skeleton space. The
 * page coordinates are stored in the mesh and have to be updated again when the region's box
 * changes. World vertices are worked out from the slot's bone at each call, so the bone's world
 * values must be current.
 */
#include "skeleton/MeshAttachment.h"

#include "skeleton/Bone.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Slot.h"

spMeshAttachment* spMeshAttachment_create(const char* name) {
    return new spMeshAttachment(name);
}

void spMesh_mapUVs(const std::vector<float>& regionUVs, float u, float v, float u2, float v2, bool rotate,
                   std::vector<float>& out) {
    out.resize(regionUVs.size());
    float w = u2 - u, h = v2 - v;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        float s = regionUVs[i], t = regionUVs[i + 1];
        if (rotate) {
            // The picture's top edge lies along the page's left edge, its left edge along the bottom.
            out[i] = u + t * w;
            // With a box from (0.2, 0.4) to (0.6, 0.8), region point (0.25, 0.5) maps to (0.4,
            // 0.7).
            out[i + 1] = v2 - s * h;
        } else {
            out[i] = u + s * w;
            out[i + 1] = v + t * h;
        }
    }
}

void spMeshAttachment_updateUVs(spMeshAttachment* self) {
    spMesh_mapUVs(self->regionUVs, self->regionU, self->regionV, self->regionU2, self->regionV2,
                  self->regionRotate, self->uvs);
}

void spMeshAttachment_computeWorldVertices(const spMeshAttachment* self, const spSlot* slot, float* out) {
    const spBone* bone = slot->bone;
    float x = bone->worldX + bone->skeleton->x, y = bone->worldY + bone->skeleton->y;
    // Deform vertices count only when their number matches the mesh; an empty array falls back to
    // the setup vertices. Either way out needs vertices.size() floats.
    const std::vector<float>& v =
        slot->attachmentVertices.size() == self->vertices.size() ? slot->attachmentVertices : self->vertices;
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        out[i] = v[i] * bone->a + v[i + 1] * bone->b + x;
        out[i + 1] = v[i] * bone->c + v[i + 1] * bone->d + y;
    }
}

#pragma once

#include <vector>

#include "skeleton/Attachment.h"

struct spSlot;

// Triangles whose vertices are weighted over several bones.
struct spSkinnedMeshAttachment : spAttachment {
    std::string path;
    // Per vertex: bone count n, then n skeleton bone indices.
    std::vector<int> bones;
    // Per weight of every vertex: bone-local x, y and the weight.
    std::vector<float> weights;
    std::vector<float> regionUVs;
    std::vector<float> uvs;
    std::vector<unsigned short> triangles;
    std::vector<int> edges;
    int hullLength = 0;
    float width = 0.f, height = 0.f;
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    void* rendererObject = nullptr;  // spAtlasRegion*
    float regionU = 0.f, regionV = 0.f, regionU2 = 1.f, regionV2 = 1.f;
    bool regionRotate = false;

    explicit spSkinnedMeshAttachment(const char* n) : spAttachment(SP_ATTACHMENT_SKINNED_MESH, n) {}
    int vertexCount() const { return static_cast<int>(regionUVs.size() / 2); }
};

spSkinnedMeshAttachment* spSkinnedMeshAttachment_create(const char* name);
void spSkinnedMeshAttachment_updateUVs(spSkinnedMeshAttachment* self);
// vertexCount() * 2 floats in skeleton space. Deform vertices, when the slot has them, are offsets
// (x, y per weight) added to the weighted positions.
void spSkinnedMeshAttachment_computeWorldVertices(const spSkinnedMeshAttachment* self, const spSlot* slot,
                                                  float* worldVertices);

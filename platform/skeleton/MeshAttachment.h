#pragma once

#include <vector>

#include "skeleton/Attachment.h"

struct spSlot;

// Triangles whose vertices are fixed to the slot's bone.
struct spMeshAttachment : spAttachment {
    std::string path;
    std::vector<float> vertices;   // bone-local (x, y) pairs
    std::vector<float> regionUVs;  // (u, v) pairs in the region's own unit square
    std::vector<float> uvs;        // the same in page texture coordinates
    std::vector<unsigned short> triangles;
    std::vector<int> edges;
    int hullLength = 0;
    float width = 0.f, height = 0.f;
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    void* rendererObject = nullptr;  // spAtlasRegion*
    float regionU = 0.f, regionV = 0.f, regionU2 = 1.f, regionV2 = 1.f;
    bool regionRotate = false;

    explicit spMeshAttachment(const char* n) : spAttachment(SP_ATTACHMENT_MESH, n) {}
};

spMeshAttachment* spMeshAttachment_create(const char* name);
// Maps regionUVs into the page through the region's texture box.
void spMeshAttachment_updateUVs(spMeshAttachment* self);
// vertices.size() floats in skeleton space; the slot's deform vertices replace the setup ones.
void spMeshAttachment_computeWorldVertices(const spMeshAttachment* self, const spSlot* slot,
                                           float* worldVertices);

// Shared by both mesh kinds: region UVs into page UVs.
void spMesh_mapUVs(const std::vector<float>& regionUVs, float u, float v, float u2, float v2, bool rotate,
                   std::vector<float>& out);

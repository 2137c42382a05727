#pragma once

#include "skeleton/Attachment.h"

struct spBone;

// Corner order of the quad, in `offset` and in world vertices: bottom-left, top-left, top-right,
// bottom-right, as (x, y) pairs.
enum {
    SP_VERTEX_X1 = 0,
    SP_VERTEX_Y1,
    SP_VERTEX_X2,
    SP_VERTEX_Y2,
    SP_VERTEX_X3,
    SP_VERTEX_Y3,
    SP_VERTEX_X4,
    SP_VERTEX_Y4
};

struct spRegionAttachment : spAttachment {
    std::string path;
    float x = 0.f, y = 0.f, scaleX = 1.f, scaleY = 1.f, rotation = 0.f, width = 32.f, height = 32.f;
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    // The atlas region (spAtlasRegion*), or null.
    void* rendererObject = nullptr;
    int regionOffsetX = 0, regionOffsetY = 0;
    int regionWidth = 0, regionHeight = 0;
    int regionOriginalWidth = 0, regionOriginalHeight = 0;
    float offset[8] = {};
    float uvs[8] = {};

    explicit spRegionAttachment(const char* n) : spAttachment(SP_ATTACHMENT_REGION, n) {}
};

spRegionAttachment* spRegionAttachment_create(const char* name);
// Texture coordinates of the region corners; `rotate` when the region is stored turned in its page.
void spRegionAttachment_setUVs(spRegionAttachment* self, float u, float v, float u2, float v2, bool rotate);
// Recomputes the local corners from placement, size and the region's packing.
void spRegionAttachment_updateOffset(spRegionAttachment* self);
// Eight floats: the corners in skeleton space (the skeleton's x and y included).
void spRegionAttachment_computeWorldVertices(const spRegionAttachment* self, const spBone* bone,
                                             float* worldVertices);

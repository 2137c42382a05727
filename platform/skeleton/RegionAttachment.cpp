/*
 * Places a textured rectangle on a bone. Placement, size and packing are first turned into four
 * bone-local corners, which are then mapped through the bone's matrix at each call. The world step
 * reads only those stored corners, so a change to placement or region fields shows after
 * spRegionAttachment_updateOffset has run again. Texture coordinates use the same corner order.
 */
#include "skeleton/RegionAttachment.h"

#include <cmath>

#include "skeleton/Bone.h"
#include "skeleton/Skeleton.h"

spRegionAttachment* spRegionAttachment_create(const char* name) {
    return new spRegionAttachment(name);
}

void spRegionAttachment_setUVs(spRegionAttachment* self, float u, float v, float u2, float v2, bool rotate) {
    float* t = self->uvs;
    if (rotate) {
        // Turned counter-clockwise in the page: the picture's top edge lies along the page's left.
        t[0] = u2, t[1] = v2;  // bottom-left
        t[2] = u, t[3] = v2;   // top-left
        t[4] = u, t[5] = v;    // top-right
        t[6] = u2, t[7] = v;   // bottom-right
    } else {
        t[0] = u, t[1] = v2;
        t[2] = u, t[3] = v;
        t[4] = u2, t[5] = v;
        t[6] = u2, t[7] = v2;
    }
}

void spRegionAttachment_updateOffset(spRegionAttachment* self) {
    // A region trimmed when packed keeps its original box: the packed pixels sit inside it at the
    // region offset. A negative original height flips the picture over the same box.
    float origW = self->regionOriginalWidth ? static_cast<float>(self->regionOriginalWidth) : self->width;
    // A size of zero counts as not set: the attachment's own size stands in, and the region fills
    // the whole box.
    float origH = self->regionOriginalHeight ? static_cast<float>(self->regionOriginalHeight) : self->height;
    float regionW = self->regionWidth ? static_cast<float>(self->regionWidth) : origW;
    float regionH = self->regionHeight ? static_cast<float>(self->regionHeight) : origH;
    // Scale from original pixels to local units. A zero original size gives 0 instead of a
    // division by zero.
    float sx = origW != 0.f ? self->width / origW * self->scaleX : 0.f;
    float sy = origH != 0.f ? self->height / origH * self->scaleY : 0.f;
    // The box is centred on the attachment's position. Width 100, original width 50, scale 1,
    // offset 5 and region width 40 give sx 2, localX -40 and localX2 40.
    float localX = -self->width / 2.f * self->scaleX + self->regionOffsetX * sx;
    float localY = -self->height / 2.f * self->scaleY + self->regionOffsetY * sy;
    float localX2 = localX + regionW * sx;
    float localY2 = localY + regionH * sy;
    float radians = self->rotation * static_cast<float>(M_PI) / 180.f;
    float c = std::cos(radians), s = std::sin(radians);
    // The position is added to the cosine terms alone, because each corner coordinate below sums
    // exactly one cosine and one sine term.
    float lxc = localX * c + self->x, lxs = localX * s;
    float lyc = localY * c + self->y, lys = localY * s;
    float lx2c = localX2 * c + self->x, lx2s = localX2 * s;
    float ly2c = localY2 * c + self->y, ly2s = localY2 * s;
    float* o = self->offset;
    o[SP_VERTEX_X1] = lxc - lys, o[SP_VERTEX_Y1] = lyc + lxs;
    o[SP_VERTEX_X2] = lxc - ly2s, o[SP_VERTEX_Y2] = ly2c + lxs;
    o[SP_VERTEX_X3] = lx2c - ly2s, o[SP_VERTEX_Y3] = ly2c + lx2s;
    o[SP_VERTEX_X4] = lx2c - lys, o[SP_VERTEX_Y4] = lyc + lx2s;
}

void spRegionAttachment_computeWorldVertices(const spRegionAttachment* self, const spBone* bone, float* out) {
    const float* o = self->offset;
    float x = bone->worldX + bone->skeleton->x, y = bone->worldY + bone->skeleton->y;
    for (int i = 0; i < 8; i += 2) {
        out[i] = o[i] * bone->a + o[i + 1] * bone->b + x;
        out[i + 1] = o[i] * bone->c + o[i + 1] * bone->d + y;
    }
}

/*
 * Builds attachments whose picture data comes from atlas regions. A request goes through
 * spAttachmentLoader_createAttachment to the loader, which finds the region by path, creates the
 * object for the wanted type and copies the region's data into it. A null result from the atlas
 * loader comes with its reason split over error1 and error2.
 */
#include "skeleton/AttachmentLoader.h"

#include "skeleton/Atlas.h"
#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkinnedMeshAttachment.h"

namespace {

// One template serves both mesh kinds because they share these field names. The mesh keeps a
// pointer to the region, which the atlas owns, so the atlas must outlive the mesh.
template <typename Mesh>
Mesh* makeMesh(Mesh* mesh, const spAtlasRegion* region) {
    mesh->rendererObject = const_cast<spAtlasRegion*>(region);
    mesh->regionU = region->u;
    mesh->regionV = region->v;
    mesh->regionU2 = region->u2;
    mesh->regionV2 = region->v2;
    mesh->regionRotate = region->rotate;
    return mesh;
}

}  // namespace

spAttachment* spAtlasAttachmentLoader::createAttachment(spSkin*, spAttachmentType type, const char* name,
                                                        const char* path) {
    // Cleared on each call so that a success does not leave an earlier failure's text behind.
    error1.clear();
    error2.clear();
    // A bounding box needs no picture, so it is made before the lookup and succeeds whatever the
    // path.
    if (type == SP_ATTACHMENT_BOUNDING_BOX) return spBoundingBoxAttachment_create(name);
    const spAtlasRegion* region = spAtlas_findRegion(atlas, path);
    if (!region) {
        error1 = "region not found in the atlas: ";
        error2 = path ? path : "";
        return nullptr;
    }
    switch (type) {
        case SP_ATTACHMENT_REGION: {
            spRegionAttachment* a = spRegionAttachment_create(name);
            a->rendererObject = const_cast<spAtlasRegion*>(region);
            // Unlike a mesh, which just stores the bounds and the turn flag, a region attachment
            // passes them to its own setter.
            spRegionAttachment_setUVs(a, region->u, region->v, region->u2, region->v2, region->rotate);
            a->regionOffsetX = region->offsetX;
            a->regionOffsetY = region->offsetY;
            a->regionWidth = region->width;
            a->regionHeight = region->height;
            a->regionOriginalWidth = region->originalWidth;
            a->regionOriginalHeight = region->originalHeight;
            return a;
        }
        case SP_ATTACHMENT_MESH:
            return makeMesh(spMeshAttachment_create(name), region);
        case SP_ATTACHMENT_SKINNED_MESH:
            return makeMesh(spSkinnedMeshAttachment_create(name), region);
        default:
            error1 = "unknown attachment type for: ";
            error2 = name ? name : "";
            return nullptr;
    }
}

spAtlasAttachmentLoader* spAtlasAttachmentLoader_create(spAtlas* atlas) {
    auto* self = new spAtlasAttachmentLoader();
    self->atlas = atlas;
    return self;
}

spAttachment* spAttachmentLoader_createAttachment(spAttachmentLoader* self, spSkin* skin,
                                                  spAttachmentType type, const char* name, const char* path) {
    // A null loader gives null, with no error text to read.
    return self ? self->createAttachment(skin, type, name, path) : nullptr;
}

void spAttachmentLoader_dispose(spAttachmentLoader* self) {
    delete self;
}

#include "framework/skeleton/RZSkeletonData.h"

#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"

RZSkeletonData::RZSkeletonData(spSkeletonData* skeletonData, spAtlas* atlas)
    : _skeletonData(skeletonData), _atlas(atlas) {}

RZSkeletonData::~RZSkeletonData() {
    // The attachments point into the atlas regions, so the data goes first.
    spSkeletonData_dispose(_skeletonData);
    spAtlas_dispose(_atlas);
}

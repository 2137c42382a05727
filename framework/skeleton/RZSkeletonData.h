#pragma once

#include "engine/base/Ref.h"

struct spAtlas;
struct spSkeletonData;

// One parsed skeleton file with the atlas its attachments point into. The cache holds one
// reference and every skeleton node drawing it one more; the last release frees both.
class RZSkeletonData : public engine::Ref {
public:
    // Takes ownership of both.
    RZSkeletonData(spSkeletonData* skeletonData, spAtlas* atlas);
    ~RZSkeletonData() override;

    spSkeletonData* getSkeletonData() const { return _skeletonData; }
    spAtlas* getAtlas() const { return _atlas; }

    RZSkeletonData(const RZSkeletonData&) = delete;
    RZSkeletonData& operator=(const RZSkeletonData&) = delete;

private:
    spSkeletonData* _skeletonData = nullptr;
    spAtlas* _atlas = nullptr;
};

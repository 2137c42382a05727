// Skeleton JSON against the fixture atlas, then every animation posed at a few times.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzHost.h"
#include "skeleton/Runtime.h"

namespace {

// Loaded once at start and shared by all inputs. If it is null, each input returns at once.
spAtlas* g_atlas = nullptr;

void pose(const spSkeletonData* data) {
    spSkeleton* skeleton = spSkeleton_create(data);
    if (!skeleton) return;
    std::vector<spEvent*> events;
    for (const spAnimation* animation : data->animations) {
        const float d = animation->duration;
        // Samples the start, a point inside, the end and a time past the end: a duration of 2
        // gives 0, 0.74, 2 and 3.
        for (float t : {0.f, d * 0.37f, d, d * 1.5f}) {
            events.clear();
            spAnimation_apply(animation, skeleton, -1.f, t, true, &events);
            // Mixes the same animation at half weight over the pose just applied, this time
            // without looping, so past the end both cases are run.
            spAnimation_mix(animation, skeleton, 0.f, t, false, &events, 0.5f);
            spSkeleton_updateWorldTransform(skeleton);
        }
    }
    // Skins are switched in turn on the skeleton as last posed, and the setup pose then runs with
    // the last one set.
    for (const spSkin* skin : data->skins) spSkeleton_setSkin(skeleton, skin);
    spSkeleton_setToSetupPose(skeleton);
    spSkeleton_dispose(skeleton);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzhost::quietLogs();
    fuzzhost::bootEngine();
    g_atlas = spAtlas_createFromFile((fuzzhost::fixturesDir() + "/skeleton/hero.atlas").c_str(), nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20) || !g_atlas) return 0;
    spSkeletonJson* json = spSkeletonJson_create(g_atlas);
    spSkeletonData* skeleton = spSkeletonJson_readSkeletonDataWithLength(
        json, reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (skeleton) pose(skeleton);
    // pose has already disposed of the skeleton built on this data, so nothing made there outlives
    // it. A failed read passes null here.
    spSkeletonData_dispose(skeleton);
    spSkeletonJson_dispose(json);
    fuzzhost::afterInput();
    return 0;
}

/*
 * Feeds one input to a layout reader as a named file and, if a layer results, runs it in the live
 * scene. The layer is attached, animated for three frames, stopped and detached before the shared
 * cleanup.
 */
#include "layout_fuzz.h"

#include <string>

#include "FuzzHost.h"
#include "MemoryFileUtils.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "framework/layout/RZLayerJson1x.h"
#include "framework/layout/RZLayerJson2x.h"

int fuzzLayout(const uint8_t* data, size_t size, bool firstGeneration) {
    // Repeated calls to bootEngine only return the first outcome, so asking for each input is
    // cheap.
    if (size > (1u << 20) || !fuzzhost::bootEngine()) return 0;
    MemoryFileUtils* files = MemoryFileUtils::install();
    // Among the layout fixtures, so pictures, fonts, skeletons and nested layouts a seed names
    // are found.
    const std::string name = fuzzhost::fixturesDir() + "/layout/fuzz_input.json";
    files->setFile(name, data, size);
    RZLayerJson* layer = nullptr;
    if (firstGeneration)
        layer = RZLayerJson1x::create(name);
    else
        layer = RZLayerJson2x::create(name);
    if (layer) {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (scene) scene->addChild(layer);
        layer->playAllAnimation(true, false, nullptr, nullptr);
        // Three steps of 0.05 s advance the animations by 0.15 s in all.
        for (int i = 0; i < 3; ++i) engine::Director::getInstance()->mainLoop(1.f / 20.f);
        layer->getAnimationDuration("");
        layer->stopAllAnimation();
        // Without this the scene would keep the layer, and it would run on into the next input.
        layer->removeFromParent();
    }
    fuzzhost::afterInput();
    return 0;
}

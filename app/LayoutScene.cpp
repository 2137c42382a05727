/*
 * Opens one layout file as a scene of its own and starts its animations at once. A file that does
 * not open makes creation return null, which lets the caller fall back to something else.
 */
#include "app/LayoutScene.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "framework/layout/RZLayerJson.h"

namespace app {

using namespace engine;

LayoutScene* LayoutScene::create(const std::string& layoutPath) {
    auto* scene = new LayoutScene();
    if (scene->initWithLayout(layoutPath)) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool LayoutScene::initWithLayout(const std::string& layoutPath) {
    if (!Scene::init()) return false;
    RZLayerJson* layout = RZLayerJson::create(layoutPath);
    if (!layout) {
        log("layout scene: %s did not open", layoutPath.c_str());
        return false;
    }
    // Added before playing, so the layout already belongs to the scene.
    addChild(layout);
    layout->playAllAnimation(true, true, nullptr, nullptr);
    return true;
}

}  // namespace app

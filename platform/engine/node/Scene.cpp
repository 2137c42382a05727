/*
 * Builds the root of a drawn tree: a node of the director's window size whose position names its
 * lower-left corner while its centre stays the pivot, holding one camera as an ordinary child.
 */
#include "engine/node/Scene.h"

#include "engine/director/Director.h"
#include "engine/node/Camera.h"

namespace engine {

Scene* Scene::create() {
    Scene* scene = new Scene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    Camera* camera = Camera::create();
    if (!camera) return false;
    addChild(camera);
    _defaultCamera = camera;
    return true;
}

}  // namespace engine

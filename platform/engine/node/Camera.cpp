/*
 * Hands out an autoreleased camera, or null after deleting one whose init failed.
 */
#include "engine/node/Camera.h"

namespace engine {

Camera* Camera::create() {
    Camera* camera = new Camera();
    if (camera->init()) {
        camera->autorelease();
        return camera;
    }
    delete camera;
    return nullptr;
}

}  // namespace engine

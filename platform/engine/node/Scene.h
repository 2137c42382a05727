#pragma once

#include "engine/node/Node.h"

namespace engine {

class Camera;

// The root of a drawn tree. Covers the design area; holds one default camera child.
class Scene : public Node {
public:
    static Scene* create();

    bool init() override;
    Camera* getDefaultCamera() const { return _defaultCamera; }

protected:
    Scene() = default;

    // A child like any other (removing it is the caller's business); not retained twice.
    Camera* _defaultCamera = nullptr;
};

}  // namespace engine

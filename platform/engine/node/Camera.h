#pragma once

#include "engine/node/Node.h"

namespace engine {

// The scene's view. There is one camera, the scene's default one: it draws nothing and is told apart
// from other children by its type.
class Camera : public Node {
public:
    static Camera* create();

protected:
    Camera() = default;
};

}  // namespace engine

#pragma once

#include "engine/node/Scene.h"

namespace app {

// The scene the executables open until the game's own start-up takes over: a few of the engine's
// drawing nodes, animated, so a window shows at once that the whole stack runs.
class DemoScene : public engine::Scene {
public:
    static DemoScene* create();
    bool init() override;
};

}  // namespace app

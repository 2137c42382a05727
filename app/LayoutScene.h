#pragma once

#include <string>

#include "engine/node/Scene.h"

namespace app {

// A scene showing one studio layout file from the resource folder, with its whole timeline looping,
// so a layout can be looked at in the window (or a headless screenshot) without a game screen
// around it.
class LayoutScene : public engine::Scene {
public:
    static LayoutScene* create(const std::string& layoutPath);
    bool initWithLayout(const std::string& layoutPath);
};

}  // namespace app

#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/common/UIScale.h"
#include "core/day/GameManager.h"
#include "engine/node/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "framework/layers/RZLayer.h"
#include "support/game/GameStage.h"

namespace townlayers {

// The built pack on the headless host with a plain layer standing in for the town map, over which
// the tests open the map's popups as the map does.
class LayerStage : public ::testing::Test {
protected:
    // The window the game is shown in; a suite run at every shape overrides it.
    virtual testsupport::WindowShape window() const { return testsupport::windowShapes().front(); }
    void SetUp() override {
        stage = std::make_unique<testsupport::GameStage>(window());
        if (!stage->ready()) GTEST_SKIP() << "no headless GL";
        stage->usePack();
        // Nothing launches here, so the screens' scale follows the window now.
        Common::updateUIScale();
        scene = engine::Scene::create();
        stage->driver().run(scene);
        map = RZLayer::create();
        map->setName("map");
        scene->addChild(map);
    }
    void TearDown() override { stage.reset(); }

    testsupport::Driver& driver() { return stage->driver(); }
    engine::KeyValueStore* store() { return driver().store(); }
    GameManager* manager() { return GameManager::getInstance(); }

    std::unique_ptr<testsupport::GameStage> stage;
    engine::Scene* scene = nullptr;
    RZLayer* map = nullptr;
};

}  // namespace townlayers

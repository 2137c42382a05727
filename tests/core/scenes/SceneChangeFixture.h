#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/day/GameManager.h"
#include "core/scenes/Loading.h"
#include "core/widgets/TQToolbar.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Scene.h"
#include "framework/layers/RZLayer.h"
#include "framework/utils/RZUtils.h"
#include "support/Driver.h"
#include "support/Gestures.h"

// A screen that notes when it goes on and off stage and how often it was tapped.
class NotedScreen : public RZLayer {
public:
    static NotedScreen* create(const std::string& name) {
        auto* screen = new NotedScreen();
        screen->init();
        screen->autorelease();
        screen->setName(name);
        screen->setContentSize(engine::Size(1363, 768));
        screen->setClickAble(true);
        screen->setOnClick([screen](engine::Node*, RZTouchEvent*) { ++screen->taps; });
        return screen;
    }
    void onEnter() override {
        RZLayer::onEnter();
        enteredAt = RZUtils::millisecond();
    }
    void onExit() override {
        RZLayer::onExit();
        exitedAt = RZUtils::millisecond();
    }
    int64_t enteredAt = -1;
    int64_t exitedAt = -1;
    int taps = 0;
};

// A running scene holding one screen, an idle scene change, a fresh game manager and a captured log.
class SceneChangeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        driver = std::make_unique<testsupport::Driver>();
        if (!driver->ready()) GTEST_SKIP() << "no headless GL";
        GameManager::destroy();
        Loading::s_isLoading = false;
        TQToolbar::setBackKeyEnabled(true);
        TQToolbar::s_keyBackClickedTime = 0;
        engine::LogSink::setCapture(true);
        engine::LogSink::takeRecords();
#ifdef MIREL_PACK_DIR
        // The overlays' layouts and sounds.
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_PACK_DIR) + "/", true);
#endif
        scene = engine::Scene::create();
        driver->run(scene);
        old = NotedScreen::create("old");
        keep(old);
        scene->addChild(old, 0);
        driver->step();
    }
    void TearDown() override {
        for (engine::Node* node : kept) node->release();
        kept.clear();
        engine::LogSink::setCapture(false);
        driver.reset();
        if (!savedPaths.empty()) engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
        Loading::s_isLoading = false;
        TQToolbar::setBackKeyEnabled(true);
        GameManager::destroy();
    }

    // Screens leave the scene (and would die) in a change; a test that reads them afterwards keeps them.
    template <class T>
    T* keep(T* node) {
        node->retain();
        kept.push_back(node);
        return node;
    }

    Loading* overlay() const {
        return dynamic_cast<Loading*>(scene->getChildByTag(Loading::kTag));
    }
    int64_t now() const {
        return RZUtils::millisecond();
    }
    // Steps until no change runs (at most `limitMs`).
    ::testing::AssertionResult finish(int limitMs = 20000) {
        return testsupport::stepUntil(
            *driver, [] { return !Loading::s_isLoading; }, limitMs,
            [this] {
                return "a change still runs, phase " + std::to_string(overlay() ? overlay()->getPhase() : -1);
            });
    }

    std::unique_ptr<testsupport::Driver> driver;
    engine::Scene* scene = nullptr;
    NotedScreen* old = nullptr;
    std::vector<engine::Node*> kept;
    std::vector<std::string> savedPaths;
};

#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "host/HeadlessHost.h"
#include "support/Golden.h"
#include "support/Headless.h"

// A running scene on the headless host, stepped through the director's frame loop (1/60 s a
// frame), for tests that look at what drawing nodes put on the screen.
class StageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GL();
        director = engine::Director::getInstance();
        director->resetForTests();
        testsupport::useDirectorFrames();
        scene = engine::Scene::create();
        director->runWithScene(scene);
    }
    void TearDown() override {
        if (director) director->resetForTests();
    }
    testsupport::Pixels frames(int n) {
        testsupport::stepFrames(n);
        return testsupport::readScreen();
    }
    static std::string golden(const std::string& name) {
        return std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png";
    }

    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
};

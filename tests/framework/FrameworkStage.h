#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/math/Color.h"
#include "engine/node/Scene.h"
#include "engine/textures/TextureCache.h"
#include "platform/engine/textures/PngFixtures.h"
#include "support/Golden.h"
#include "support/Headless.h"

// A running scene on the headless host plus a folder of small solid-colour PNGs on the search path,
// for the framework's drawing nodes. Every file is w x h of one colour, so a probe tells which one
// a node shows; "base/none.png" is the 4 x 4 placeholder.
class FrameworkStage : public ::testing::Test {
protected:
    struct ImageFile {
        const char* name;
        int width, height;
        engine::Color4B color;
    };

    static constexpr engine::Color4B kPlaceholder{255, 0, 255, 255};

    void SetUp() override {
        SKIP_WITHOUT_GL();
        director = engine::Director::getInstance();
        director->resetForTests();
        testsupport::useDirectorFrames();
        scene = engine::Scene::create();
        director->runWithScene(scene);
        dir = testsupport::freshTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->addSearchPath(dir, true);
        writeImage({"base/none.png", 4, 4, kPlaceholder});
        stepFrames(1);
    }
    void TearDown() override {
        if (!director) return;
        director->resetForTests();
        director->getTextureCache()->removeAllTextures();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
    }

    void writeImage(const ImageFile& f) {
        const std::string path = dir + f.name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(pngfixtures::write(
            path, pngfixtures::solidRGBA(f.width, f.height, f.color.r, f.color.g, f.color.b, f.color.a)))
            << path;
    }
    void writeImages(const std::vector<ImageFile>& files) {
        for (const ImageFile& f : files) writeImage(f);
    }

    void stepFrames(int n) { testsupport::stepFrames(n); }
    // Steps frames (giving the texture loader time) until `done` holds.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            testsupport::stepFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    // The colour at a design point after drawing one more frame.
    engine::Color4B drawnAt(int x, int y) {
        testsupport::stepFrames(1);
        return testsupport::screenPixelAt(x, y);
    }
    static std::string golden(const std::string& name) {
        return std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png";
    }

    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
    std::string dir;
    std::vector<std::string> savedPaths;
};

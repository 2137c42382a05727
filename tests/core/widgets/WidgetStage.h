#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/widgets/TQToolbar.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Scene.h"
#include "engine/textures/TextureCache.h"
#include "framework/utils/RZUtils.h"
#include "host/HeadlessHost.h"
#include "host/RecordingBridgeTransport.h"
#include "platform/engine/textures/PngFixtures.h"
#include "support/Driver.h"
#include "support/Golden.h"

// A running scene on the headless driver, a folder of small solid pictures on the search path, the
// recording bridge, and the toolbars' shared key state put back to a fresh launch.
class WidgetStage : public ::testing::Test {
protected:
    struct Picture {
        const char* name;
        int width, height;
        engine::Color4B color;
    };

    void SetUp() override {
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        engine::BridgeTransport::install(&bridge);
        TQToolbar::s_backKeyEnabled = true;
        TQToolbar::s_keyBackClickedTime = 0;
        TQToolbar::s_keyMenuClickedTime = 0;
        RZUtils::s_bgMusicMute = -1;
        RZUtils::s_effectMute = -1;
        scene = engine::Scene::create();
        driver.run(scene);
        dir = testsupport::freshTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->addSearchPath(dir, true);
    }
    void TearDown() override {
        if (!driver.ready()) return;
        engine::BridgeTransport::install(nullptr);
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
        engine::Director::getInstance()->getTextureCache()->removeAllTextures();
    }

    void writePictures(const std::vector<Picture>& pictures) {
        for (const Picture& p : pictures) {
            const std::string path = dir + p.name;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            ASSERT_TRUE(pngfixtures::write(
                path, pngfixtures::solidRGBA(p.width, p.height, p.color.r, p.color.g, p.color.b, p.color.a)))
                << path;
        }
    }

    // Steps frames for `seconds` of the host clock (rounded up to whole frames).
    void wait(float seconds) { driver.step(static_cast<int>(seconds * 60.f + 0.999f)); }

    int64_t nowMs() const { return RZUtils::millisecond(); }

    // Lifts the device key so that the frame that hears it runs at `ms` on the host clock (which must
    // lie at least one frame ahead).
    void releaseKeyAt(testsupport::Driver::KeyCode code, int64_t ms) {
        engine::VirtualClock& clock = driver.host()->virtualClock();
        const int64_t frame = 1000000 / 60 + 1;
        const int64_t target = ms * 1000 + 500;
        ASSERT_GE(target - frame, clock.nowMicros()) << "the key can no longer be lifted at " << ms;
        clock.advanceMicros(target - frame - clock.nowMicros());
        driver.key(code, false);
        driver.step(1);
    }

    testsupport::Driver driver;
    engine::RecordingBridgeTransport bridge;
    engine::Scene* scene = nullptr;
    std::string dir;
    std::vector<std::string> savedPaths;
};

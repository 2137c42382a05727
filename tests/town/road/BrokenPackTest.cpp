#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RoadFixture.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "support/Driver.h"

namespace {

using testsupport::stepUntil;

// The game on a copy of the pack with one file spoilt, as an interrupted update or a full disk
// leaves it: whatever cannot be read is said once, and the child's road goes on.
class BrokenPack : public RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        if (IsSkipped()) return;
#ifndef MIREL_PACK_DIR
        GTEST_SKIP() << "no built pack";
#else
        char pattern[] = "/tmp/mirel-pack-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _copy = pattern;
        ASSERT_EQ(std::system(("cp -r '" MIREL_PACK_DIR "/.' '" + _copy + "/'").c_str()), 0);
#endif
    }
    void TearDown() override {
        RoadFixture::TearDown();
        if (!_copy.empty()) std::system(("rm -rf '" + _copy + "'").c_str());
    }
    void spoil(const std::string& file, bool truncate) {
        const std::string path = _copy + "/" + file;
        if (!truncate) {
            ASSERT_EQ(std::remove(path.c_str()), 0) << path;
            return;
        }
        FILE* in = std::fopen(path.c_str(), "rb");
        ASSERT_NE(in, nullptr) << path;
        std::string bytes(4096, '\0');
        bytes.resize(std::fread(&bytes[0], 1, bytes.size(), in));
        std::fclose(in);
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size() / 3, out);
        std::fclose(out);
    }
    void useCopy() {
        engine::FileUtils::getInstance()->setSearchPaths({_copy + "/"});
    }

    std::string _copy;
};

// The finish screen without its layout: the result is kept, one line says why there is no show,
// and the map comes back without a bag to take.
TEST_F(BrokenPack, AFinishWithoutItsLayoutStillBringsTheMapBack) {
    for (bool truncate : {false, true}) {
        SCOPED_TRACE(truncate ? "truncated" : "removed");
        if (truncate) {
            // A fresh start on a fresh copy for the second kind.
            TearDown();
            SetUp();
        }
        spoil("game/json/p041_finish.json", truncate);
        launchToHome();
        useCopy();
        playToMap();
        std::vector<GameNumber> games = map()->getOfferedGames();
        ASSERT_FALSE(games.empty());
        const GameNumber g = openGame(games.front());
        ASSERT_TRUE(stepUntil(
            driver(), [] { return Loading::s_isLoading; }, 3000));
        ASSERT_TRUE(stage->waitForScreen(g));
        auto* game = dynamic_cast<testsupport::StandInRepairGame*>(stage->screen());
        ASSERT_NE(game, nullptr);
        engine::LogSink::takeRecords();
        const int smileys = GameManager::getInstance()->getSmileyCount();
        ASSERT_TRUE(driver().tap(game->getFinishButton()));
        EXPECT_EQ(GameManager::getInstance()->getSmileyCount(), smileys + 1) << "the result is kept";
        ASSERT_TRUE(stage->waitForScreen(0, 8000)) << "the road goes on to the map";
        waitForMapTaps();
        size_t said = 0;
        std::string lines;
        for (const engine::LogRecord& r : engine::LogSink::takeRecords()) {
            if (r.message.find("p041_finish.json") == std::string::npos) continue;
            ++said;
            lines += "\n  " + r.tag + ": " + r.message;
        }
        EXPECT_EQ(said, 1u) << lines;
        const std::vector<GameNumber> left = map()->getOfferedGames();
        EXPECT_EQ(std::count(left.begin(), left.end(), g), 0) << "the repaired game is done";
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RoadFixture.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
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

// The road with one overlay's layout spoilt: home page, map, a repair, its finish, the map again.
// Each overlay that cannot read its layout says so in one line where it is opened (the reader's)
// and lets the road go on; the finish keeps its result and skips its show, so no bag waits.
TEST_F(BrokenPack, EveryOverlayWithoutItsLayoutLetsTheRoadGoOn) {
    struct Case {
        const char* file;
        bool truncate;
        // One per opening on this road: the loading overlay opens twice (to the map and back to
        // it), the repair overlay once and once more as the game's curtain.
        size_t lines;
    };
    const Case cases[] = {
        {"game/json/p041_finish.json", false, 1},
        {"game/json/p041_finish.json", true, 1},
        {"game/json/p045_loading.json", false, 2},
        {"game/json/p046_loadingfix.json", true, 2},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.truncate ? " truncated" : " removed"));
        if (!first) {
            // A fresh start on a fresh copy for each kind.
            TearDown();
            SetUp();
        }
        first = false;
        spoil(c.file, c.truncate);
        launchToHome();
        useCopy();
        engine::LogSink::takeRecords();
        playToMap();
        std::vector<GameNumber> games = map()->getOfferedGames();
        ASSERT_FALSE(games.empty());
        const GameNumber g = openGame(games.front());
        ASSERT_TRUE(stepUntil(
            driver(), [] { return Loading::s_isLoading; }, 3000));
        ASSERT_TRUE(stage->waitForScreen(g));
        auto* game = dynamic_cast<testsupport::StandInRepairGame*>(stage->screen());
        ASSERT_NE(game, nullptr);
        const int smileys = GameManager::getInstance()->getSmileyCount();
        ASSERT_TRUE(driver().tap(game->getFinishButton()));
        EXPECT_EQ(GameManager::getInstance()->getSmileyCount(), smileys + 1) << "the result is kept";
        if (std::string(c.file).find("p041") == std::string::npos) {
            ASSERT_TRUE(road->collectAndReturn());
        } else {
            ASSERT_TRUE(stage->waitForScreen(0, 8000)) << "the road goes on to the map";
            waitForMapTaps();
        }
        size_t said = 0;
        std::string lines;
        for (const engine::LogRecord& r : engine::LogSink::takeRecords()) {
            if (r.message.find(c.file) == std::string::npos) continue;
            ++said;
            lines += "\n  " + r.tag + ": " + r.message;
        }
        EXPECT_EQ(said, c.lines) << lines;
        const std::vector<GameNumber> left = map()->getOfferedGames();
        EXPECT_EQ(std::count(left.begin(), left.end(), g), 0) << "the repaired game is done";
    }
}

// The layers the map opens over itself, each without its layout: the tap on its icon is answered
// by one line, and the map runs on (it takes taps, and a flick glides, which its update does).
TEST_F(BrokenPack, TheMapsOwnLayersWithoutTheirLayoutsHandTheMapBack) {
    struct Case {
        const char* file;
        bool book;  // else the phone
    };
    const Case cases[] = {{"game/json/Book.json", true}, {"game/json/p060_phone.json", false}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        spoil(c.file, false);
        launchToHome();
        useCopy();
        playToMap();
        // A sticker got, so the book's icon shows.
        GameManager::getInstance()->getOnePaster(0);
        const GameNumber g = openGame(map()->getOfferedGames().front());
        ASSERT_TRUE(stage->waitForScreen(g));
        ASSERT_TRUE(driver().tap(stage->screen()->getBackButton()));
        ASSERT_TRUE(stage->waitForScreen(0));
        waitForMapTaps();
        engine::LogSink::takeRecords();
        P000* m = map();
        ASSERT_TRUE(driver().tap(c.book ? static_cast<engine::Node*>(m->getBookIcon()) : m->getPhoneIcon()));
        waitForMapTaps();
        testsupport::stepMs(driver(), 1500);
        EXPECT_TRUE(m->isCanClick());
        size_t said = 0;
        for (const engine::LogRecord& r : engine::LogSink::takeRecords())
            said += r.message.find(c.file) != std::string::npos;
        EXPECT_EQ(said, 1u);

        const float before = m->getLayoutX();
        ASSERT_TRUE(driver().drag(engine::Vec2(1000, 600), engine::Vec2(400, 600), 6, 6));
        const float released = m->getLayoutX();
        testsupport::stepMs(driver(), 1000);
        EXPECT_LT(released, before);
        EXPECT_LT(m->getLayoutX(), released - 20.f) << "the map glides: its update runs";
    }
}

}  // namespace

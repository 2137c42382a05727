#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "support/Monkey.h"
#include "support/game/GameStage.h"
#include "support/town/TownRoad.h"

namespace {

// The count of a whole session: MIREL_SESSION_TOUCHES when set (scripts/soak asks for 50,000),
// else a short run for every build.
int sessionTouches() {
    const char* text = std::getenv("MIREL_SESSION_TOUCHES");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 400;
}

// One child from the home page on, across whatever the touches reach: the map, every repair game
// with its finish, the book, the phone, the dress-up room, and back. The screens and their
// lifetimes meet here as they do on a device, which a monkey on one screen never sees.
TEST(Session, MonkeyFromTheHomePageAcrossTheGame) {
    auto stage = std::make_unique<testsupport::GameStage>();
    if (!stage->ready()) GTEST_SKIP() << "no headless GL";
    testsupport::TownRoad road(*stage);
    ASSERT_TRUE(road.launchToHome());
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(11);
    options.actions = sessionTouches();
    // Back presses leave games and close layers; a few more than on one screen keep the session
    // moving between screens.
    options.backShare = testsupport::monkeyBackShare(0.1f);
    std::map<int, int> visits;
    int last = -2;
    options.afterEach = [&](int) {
        const int now = stage->screenNumber();
        if (now != last) ++visits[now];
        last = now;
    };
    EXPECT_TRUE(testsupport::runMonkey(stage->driver(), options));
    // Where the touches went, for whoever reads a long run.
    std::string seen;
    for (const auto& [screen, times] : visits)
        seen += " " + std::to_string(screen) + "x" + std::to_string(times);
    std::printf("[ note ] %d touches; screens entered (number x times):%s\n", options.actions, seen.c_str());
}

}  // namespace

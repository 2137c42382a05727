/*
 * Checks the traffic between RZUtils and the device platform in both directions, with a recording
 * transport on the far side. Requests must arrive with the right kind, action number, value and
 * text, and injected answers must surface on a later driver tick as a callback, an event, a volume
 * change or an exit. RZUtils keeps its state in statics, so the fixture resets them before each
 * test and removes the transport afterwards. A test of an answer injects it, steps the driver, and
 * then reads the noted answers, the log or the number of end requests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/CustomEventListener.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/store/KeyValueStore.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "engine/value/Value.h"
#include "framework/utils/RZUtils.h"
#include "host/HeadlessHost.h"
#include "host/RecordingBridgeTransport.h"
#include "support/Driver.h"

using engine::RecordingBridgeTransport;
using Kind = RecordingBridgeTransport::Kind;

namespace {

// The platform's side is the recording transport: requests are read from it and answers injected
// into it; frames are the headless driver's, so answers arrive as on the device.
class RZUtilsBridgeTest : public ::testing::Test {
protected:
    // The statics outlive a test, so every one the tests depend on goes back to a blank value
    // here. Leftover device, store or channel text would be served from the cache and the request
    // under test would not reach the bridge.
    void SetUp() override {
        if (!driver.ready()) GTEST_SKIP() << "no GL";
        // The transport has to be in place before a test sends anything, since the calls are read
        // back from this object.
        engine::BridgeTransport::install(&bridge);
        RZUtils::s_started = false;
        RZUtils::s_actionCallback = nullptr;
        RZUtils::s_lastActionCallbackType = 0;
        RZUtils::s_callbackText.clear();
        RZUtils::s_hasCallbackText = false;
        RZUtils::s_deviceType.clear();
        RZUtils::s_isIPhone5 = -2;
        RZUtils::s_isLowPerformanceDevice = -2;
        RZUtils::s_platformStoreName.clear();
        RZUtils::s_mirelChannel.clear();
        engine::LogSink::setCapture(true);
        // The host's counter is not reset, so its present value is kept and endRequests() reports
        // the difference, which is what this test caused.
        endsBefore = driver.host()->getEndRequests();
    }
    // Runs after a skipped SetUp as well. The transport is uninstalled because it is a member and
    // dies with the fixture, and the callback is emptied because noting() hands out closures that
    // hold the fixture's address.
    void TearDown() override {
        engine::BridgeTransport::install(nullptr);
        RZUtils::s_actionCallback = nullptr;
        engine::LogSink::setCapture(false);
    }

    int endRequests() const { return driver.host()->getEndRequests() - endsBefore; }

    // A callback that notes (code, text) of each answer it gets.
    RZUtils::ActionCallback noting() {
        // An answer of code 1 with text "是" is noted as "1:是". The text is appended to a
        // std::string, so it must not be null. The closure captures the fixture and must not be
        // kept beyond the test.
        return [this](int code, const char* text) { answers.push_back(std::to_string(code) + ":" + text); };
    }

    // Declared first and so destroyed last: the bridge and the noted answers go before the driver
    // does.
    testsupport::Driver driver;
    RecordingBridgeTransport bridge;
    std::vector<std::string> answers;
    int endsBefore = 0;
};

// Follows the stored first-run markers over two launches. The store keeps its values throughout,
// while s_started tells whether start() has already run in the present launch.
TEST_F(RZUtilsBridgeTest, StartMovesTheFirstRunMarkersOnOncePerLaunch) {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    EXPECT_TRUE(RZUtils::isFirstRunAfterInstall());
    EXPECT_TRUE(RZUtils::isInstallRun());

    RZUtils::start();  // first launch after installation
    EXPECT_NE(RZUtils::s_utilsTimer, nullptr);
    EXPECT_TRUE(RZUtils::isFirstRunAfterInstall()) << "stays true through the whole first run";
    // The two markers part here: the install marker drops as soon as start() has run, the
    // first-run marker not until the next launch.
    EXPECT_FALSE(RZUtils::isInstallRun());
    RZUtils::start();
    EXPECT_TRUE(RZUtils::isFirstRunAfterInstall()) << "a second start in the same launch changes nothing";

    // Clearing the flag imitates a new process: the program state is gone but the stored markers
    // remain, so the next start() moves them on.
    RZUtils::s_started = false;  // the second launch
    RZUtils::start("ignored", 7u);
    EXPECT_FALSE(RZUtils::isFirstRunAfterInstall());
    // The default passed is true, so a false answer proves that the key was written and not merely
    // absent.
    EXPECT_FALSE(store->getBoolForKey("isFirstRunAfterInstall2", true));
}

// One row per request: the call, then the kind, action number, value and text that must reach the
// platform. Several entry points share an action, as openURL and openVimsyStory do with 1, so the
// text is what tells them apart.
TEST_F(RZUtilsBridgeTest, EachRequestSendsItsNumberValueAndText) {
    // The call is stored as a function so that it runs inside the loop, after the log of earlier
    // calls has been cleared.
    struct Case {
        std::function<void()> send;
        Kind kind;
        int action;
        int value;
        std::string text;
    };
    // Requests that take a callback are sent with an empty one; they must still go out as
    // Kind::VoidCallback, because the kind belongs to the request and not to what was passed.
    const auto none = RZUtils::ActionCallback();
    const std::vector<Case> cases = {
        {[] { RZUtils::sendEMail("a@b.c", "Subject", "Body", "/tmp/s.jpg"); }, Kind::Void, 2, 0,
         "a@b.c|Subject|Body|/tmp/s.jpg"},
        {[] { RZUtils::sendEMail(nullptr, "S", nullptr, "/p"); }, Kind::Void, 2, 0, "|S||/p"},
        // A separator inside a part keeps its place as a full-width character.
        {[] { RZUtils::sendEMail("", "Hi|there, you", "", ""); }, Kind::Void, 2, 0, "|Hi｜there, you||"},
        {[] { RZUtils::showMessage("你好"); }, Kind::VoidCallback, 7, -1, "你好"},
        {[] { RZUtils::showMessage("标题", "内容"); }, Kind::VoidCallback, 7, -1, "标题|内容"},
        {[] { RZUtils::facebookUploadPhoto("/p.jpg", "t", "fb1"); }, Kind::Void, 8, 0, "fb1|/p.jpg|t"},
        {[] { RZUtils::sharePhoto("/p.jpg", "", "fb1"); }, Kind::Void, 8, 0, "fb1|/p.jpg|"},
        {[] { RZUtils::richSharePhoto("/p.jpg", "t", "x", "y"); }, Kind::Void, 8, 0, "|/p.jpg|t"},
        {[] { RZUtils::showMoreGameButton(-1, -1, 74, 74, "id9", "market://s?q=a", RZAlignmentCenter, '1'); },
         Kind::Void, 19, 0, "-1,-1,74,74,1,id9,market://s?q=a"},
        {[] { RZUtils::hideMoreGameButton(); }, Kind::Void, 20, 0, ""},
        {[] { RZUtils::checkRatingOnStartup("", "Rate us", "market://d", false); }, Kind::Void, 22, 0,
         ",Rate us,market://d,0"},
        {[] { RZUtils::firstTimeRating("a", "b", "c"); }, Kind::Void, 22, 0, "a,b,c,0"},
        {[] { RZUtils::showMoreGameDialog("id9", "http://l"); }, Kind::Void, 25, 0, "id9,http://l"},
        {[] {
             // The parts are joined with commas, so a comma inside a parameter becomes a
             // full-width one: "a,b" travels as "a，b" and the platform still splits the text into
             // three parts.
             RZUtils::umengEvent("onClick", {"home", "a,b"});
         },
         Kind::Void, 43, 0, "onClick,home,a，b"},
        {[] { RZUtils::umengEvent0("start"); }, Kind::Void, 43, 0, "start"},
        {[] { RZUtils::umengEvent1("level", "3"); }, Kind::Void, 43, 0, "level,3"},
        {[] { RZUtils::showForParentDialog("id9", "http://p"); }, Kind::Void, 63, 0, "id9|http://p"},
        {[] { RZUtils::openURL("http://u"); }, Kind::Void, 1, 0, "http://u"},
        {[] { RZUtils::openVimsyStory(nullptr); }, Kind::Void, 1, 0, RZUtils::s_vimsyStoryPage},
        {[&] { RZUtils::showMessageYesNo("q?", 4, none); }, Kind::VoidCallback, 3, 4, "q?"},
        {[&] { RZUtils::showMessageYesNo("t", "q?", 4, none); }, Kind::VoidCallback, 3, 4, "t|q?"},
        {[] { RZUtils::setMoreGameFolder("more"); }, Kind::Void, 24, 0, "more"},
        {[&] { RZUtils::showMessage3Button("t", "x", "A", nullptr, "C", 2, none); }, Kind::VoidCallback, 27,
         2, "t|x|A|C"},
        {[] { RZUtils::showAwardDialog("a", "b"); }, Kind::Void, 29, 0, "a|b"},
        {[&] { RZUtils::showARCamera(1, "cam", true, false, true, false, none, true, "d"); },
         Kind::VoidCallback, 30, 1, "cam|1|0|1|0|1|d"},
        {[&] { RZUtils::selectPhotoFromDeviceAlbum(5, none, true); }, Kind::VoidCallback, 30, 5,
         "|0|0|0|0|0|OPEN_ALBUM,1"},
        {[&] { RZUtils::selectPhotoFromDeviceCamera(5, none, false); }, Kind::VoidCallback, 30, 5,
         "|0|0|0|0|0|OPEN_CAMERA,0"},
        {[&] { RZUtils::talkingStartRecord(1.f, 2.5f, 0.f, true, 3.f, 6, none); }, Kind::VoidCallback, 45, 6,
         "1.000000,2.500000,0.000000,1,3.000000"},
        {[] { RZUtils::talkingStopRecord(); }, Kind::Void, 46, 0, ""},
        {[&] { RZUtils::talkingStartPlayLast(1.5f, 2, none); }, Kind::VoidCallback, 47, 2, "1.500000"},
        {[] { RZUtils::talkingStopPlaying(true); }, Kind::Void, 48, 0, "1"},
        {[] { RZUtils::clearAllLocalNotifications(); }, Kind::Void, 49, 0, ""},
        {[] { RZUtils::addLocalNotification("醒醒", 60.f, false, "x"); }, Kind::Void, 50, 0,
         "醒醒|60.000000|0|x"},
        {[] { RZUtils::setMoreGameDialogClickCallbackEnabled(true); }, Kind::Void, 83, 0, "1"},
        {[] { RZUtils::setRateClickCallbackEnabled(false); }, Kind::Void, 86, 0, "0"},
        {[] { RZUtils::setMoreGameEventCallbackEnabled(); }, Kind::Void, 89, 0, ""},
        {[&] {
             // Both rectangles are written as x,y,width,height with whole numbers, and "|"
             // separates them from each other and from the file name and title.
             RZUtils::playVideo("v.mp4", none, "t", engine::Rect(1, 2, 30, 40), engine::Rect(5, 6, 7, 8));
         },
         Kind::VoidCallback, 90, 0, "v.mp4|t|1,2,30,40|5,6,7,8"},
        {[] { RZUtils::showVerificationDialog(12); }, Kind::Void, 108, 0, "12"},
        {[] { RZUtils::playVibrateEffect(); }, Kind::Void, 117, 0, ""},
        {[] { RZUtils::playUIImpactFeedback(2); }, Kind::Void, 133, 0, "2"},
        {[] { RZUtils::callaction_void(14, nullptr); }, Kind::Void, 14, 0, ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        bridge.clearCalls();
        cases[i].send();
        // Exactly one call per row, asserted and not just expected, because the lines below read
        // element 0.
        ASSERT_EQ(bridge.calls().size(), 1u) << "case " << i;
        const auto& call = bridge.calls()[0];
        EXPECT_EQ(call.kind, cases[i].kind) << "case " << i;
        EXPECT_EQ(call.action, cases[i].action) << "case " << i;
        EXPECT_EQ(call.value, cases[i].value) << "case " << i;
        EXPECT_EQ(call.text, cases[i].text) << "case " << i;
    }
    // The rating prompt is followed by its analytics event.
    bridge.clearCalls();
    RZUtils::promptForRating("", "b", "c", true);
    // This request makes two calls, which is why it stands outside the table. The order counts
    // too: the prompt, action 23, goes first and the event, action 43, second.
    ASSERT_EQ(bridge.calls().size(), 2u);
    EXPECT_EQ(bridge.calls()[0].action, 23);
    EXPECT_EQ(bridge.calls()[0].text, ",b,c,1");
    EXPECT_EQ(bridge.calls()[1].action, 43);
    EXPECT_EQ(bridge.calls()[1].text, "initiativeRate");
}

// Gives the platform's answer to a query and checks what RZUtils makes of it. An empty answer
// falls back to a default that differs by query: true for isMoreGameEnabled, false for
// backPressed, 0 for the uptime.
TEST_F(RZUtilsBridgeTest, QueriesReadTheirAnswers) {
    // Each question returns a string, so flags, numbers and texts can share one table.
    struct Case {
        int action;
        std::string answer;
        std::function<std::string()> ask;
        std::string expected;
    };
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    const std::vector<Case> cases = {
        {79, "", [&] { return flag(RZUtils::isMoreGameEnabled()); }, "true"},
        {79, "1", [&] { return flag(RZUtils::isMoreGameEnabled()); }, "true"},
        {79, "0", [&] { return flag(RZUtils::isMoreGameEnabled()); }, "false"},
        {32, "1:yes", [&] { return flag(RZUtils::backPressed()); }, "true"},
        {32, "", [&] { return flag(RZUtils::backPressed()); }, "false"},
        {64, "Y", [&] { return flag(RZUtils::isNetworkAvailable()); }, "true"},
        {64, "y", [&] { return flag(RZUtils::isNetworkAvailable()); }, "false"},
        {104, "Y", [&] { return flag(RZUtils::isWifiNetworkAvailable()); }, "true"},
        {80, "4711", [] { return std::to_string(RZUtils::getSystemUptime()); }, "4711"},
        {80, "", [] { return std::to_string(RZUtils::getSystemUptime()); }, "0"},
        {40, "/tmp/t", [] { return RZUtils::getTemporaryFolderPath(); }, "/tmp/t"},
        {106, "Android 14", [] { return RZUtils::getDeviceOSFullname(); }, "Android 14"},
        {107, "phone", [] { return RZUtils::getHalvexBIStyleDeviceType(); }, "phone"},
        {114, "请选择", [] { return RZUtils::getLocalizedString("age_survey_hint"); }, "请选择"},
    };
    for (const Case& c : cases) {
        // An answer stays set for its action until it is replaced, so rows with the same action
        // overwrite one another and must be asked in turn. The yes of the network queries is
        // case-sensitive: "Y" is true, "y" is false.
        bridge.setAnswer(c.action, c.answer);
        EXPECT_EQ(c.ask(), c.expected) << "action " << c.action << " answering \"" << c.answer << "\"";
    }
    EXPECT_EQ(bridge.callsOf(114).back().text, "age_survey_hint");

    // A folder outside the app's own is listed by the platform, names each followed by "|".
    bridge.setAnswer(28, "b.png|a.png|");
    // The list starts with an entry to show that results are appended. The platform answers b
    // before a, yet a comes first in the result, each name is joined to the folder with "/", and
    // the "|" at the end adds no empty name.
    std::vector<std::string> files{"kept"};
    RZUtils::getFolderFiles("/sdcard/Pictures", files, ".png", 1);
    EXPECT_EQ(files, (std::vector<std::string>{"kept", "/sdcard/Pictures/a.png", "/sdcard/Pictures/b.png"}));
    EXPECT_EQ(bridge.callsOf(28).back().text, "/sdcard/Pictures|.png");

    // Without the methods every query answers empty.
    bridge.setMethodsMissing(true);
    // Action 40 still has "/tmp/t" set and action 79 still has "0", so an empty path and a true
    // flag can only come from the missing methods.
    EXPECT_EQ(RZUtils::getTemporaryFolderPath(), "");
    EXPECT_TRUE(RZUtils::isMoreGameEnabled());
}

// An empty answer is not kept, so a platform that is not ready yet can be asked again. The first
// answer with text is kept for good.
TEST_F(RZUtilsBridgeTest, DeviceTypeStoreAndChannelAreAskedAgainUntilTheAnswerIsNotEmpty) {
    struct Case {
        int action;
        std::function<std::string()> ask;
    };
    const std::vector<Case> cases = {
        {33, [] { return RZUtils::getDeviceType(); }},
        {78, [] { return RZUtils::getPlatformStoreName(); }},
        {126, [] { return RZUtils::getMirelChannel(); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ask(), "");
        EXPECT_EQ(c.ask(), "");
        bridge.setAnswer(c.action, "iPhone5");
        EXPECT_EQ(c.ask(), "iPhone5");
        bridge.setAnswer(c.action, "other");
        EXPECT_EQ(c.ask(), "iPhone5");
        // Four asks but three calls: two answered empty, one answered "iPhone5", and the last
        // served from the kept text although the platform would now say "other".
        EXPECT_EQ(bridge.callsOf(c.action).size(), 3u) << c.action;
    }
    // These flags build on the device type that the first row left behind as "iPhone5", so they
    // have to come after the loop.
    EXPECT_TRUE(RZUtils::isSmallScreen());
    EXPECT_TRUE(RZUtils::isIPhone5());
    EXPECT_FALSE(RZUtils::isLowPerformanceDevice());
}

// Covers two mistakes of a caller. Calling before start() sends nothing, logs a line and ends the
// app; a debug app id shows an error box but the data is still sent.
TEST_F(RZUtilsBridgeTest, UpdateMoreGameDataWarnsOfADebugAppIdAndEndsTheAppBeforeStart) {
    RZUtils::updateMoreGameData("data", true, "id9");
    EXPECT_TRUE(bridge.callsOf(21).empty());
    EXPECT_EQ(engine::LogSink::countContaining("updateMoreGameData: please call ::start", "RZUtils"), 1u);
    // The end request is counted after a driver step.
    driver.step();
    EXPECT_EQ(endRequests(), 1);

    RZUtils::start();
    RZUtils::updateMoreGameData("data", false, "debug_appid");
    ASSERT_EQ(bridge.callsOf(7).size(), 1u);
    EXPECT_EQ(bridge.callsOf(7)[0].text, "ERROR|please set APPID");
    ASSERT_EQ(bridge.callsOf(21).size(), 1u);
    EXPECT_EQ(bridge.callsOf(21)[0].text, "data,0,debug_appid");
    driver.step();
    // Still 1, the request from the call before start(): the debug id warns without ending the
    // app.
    EXPECT_EQ(endRequests(), 1);
}

// Answers wait in a single slot until the tick. A second answer before that tick replaces the
// first, so the callback runs once with the later one.
TEST_F(RZUtilsBridgeTest, AnAnswerReachesThePendingCallbackOnTheNextTickAndOnlyTheLastOfSeveral) {
    RZUtils::showMessageYesNo("继续?", 0, noting());
    EXPECT_EQ(RZUtils::getLastActionCallbackType(), 3);
    // The arguments are the answer's code, its text and its action number.
    bridge.inject(0, "不", 3);
    bridge.inject(1, "是", 3);
    EXPECT_TRUE(answers.empty()) << "never inside the platform's call";
    driver.step();
    EXPECT_EQ(answers, std::vector<std::string>{"1:是"});
    // Further ticks without a new answer must not run the callback again, although it is still
    // pending.
    driver.step(3);
    EXPECT_EQ(answers.size(), 1u);

    // The callback stays pending: a later answer runs it again.
    bridge.inject(2, "再", 27);
    driver.step();
    EXPECT_EQ(answers, (std::vector<std::string>{"1:是", "2:再"}));

    // A message box empties the slot: its answer is dropped.
    RZUtils::showMessage("好");
    // The answer arrives after showMessage() replaced the callback with none, so the two noted
    // answers stay as they are and one log line records the drop.
    bridge.inject(0, "", 7);
    driver.step(2);
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(engine::LogSink::countContaining("nothing pending"), 1u);
}

// Action 76 is dealt with by RZUtils itself and 9999 is not known at all. Neither may overwrite
// the code and text that wait for the callback, or it would receive "sound back" or an empty text
// in place of "first".
TEST_F(RZUtilsBridgeTest, AHandledAnswerBeforeTheTickLeavesTheWaitingAnswerAlone) {
    RZUtils::showMessageYesNo("?", 0, noting());
    bridge.inject(1, "first", 3);
    bridge.inject(0, "sound back", 76);
    bridge.inject(0, "", 9999);  // unknown to the game
    driver.step();
    EXPECT_EQ(answers, std::vector<std::string>{"1:first"});
    EXPECT_EQ(engine::LogSink::countContaining("unknown action"), 1u);
}

// The new request empties the callback slot while the old callback is still executing. The running
// function and the text it was given must survive that, so neither may live in the slot alone.
TEST_F(RZUtilsBridgeTest, ACallbackMaySendANewRequestWhileItRuns) {
    int runs = 0;
    RZUtils::showMessageYesNo("?", 0, [&](int, const char* text) {
        ++runs;
        RZUtils::showMessage(text);  // replaces the callback that is running
    });
    bridge.inject(1, "again", 3);
    // The second tick shows that the replaced callback does not run again.
    driver.step(2);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(bridge.callsOf(7).size(), 1u);
    EXPECT_EQ(bridge.callsOf(7)[0].text, "again");
}

// Code 15 takes precedence over the action it comes with. Action 16 is the one that ends the app
// in the exit test below, yet here it must neither do that nor reach the pending callback.
TEST_F(RZUtilsBridgeTest, Code15FreesUnusedTexturesAndNothingElse) {
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    auto* image = new engine::Image();
    ASSERT_TRUE(image->initWithRawData(nullptr, 0, 4, 4));
    // Nothing retains the returned texture, so the cache is its sole holder and it counts as
    // unused.
    ASSERT_NE(cache->addImage(image, "bridge_unused"), nullptr);
    image->release();
    RZUtils::showMessageYesNo("?", 0, noting());
    bridge.inject(15, "x", 16);
    driver.step(2);
    EXPECT_EQ(cache->getTextureForKey("bridge_unused"), nullptr);
    EXPECT_EQ(endRequests(), 0) << "code 15 with action 16 does not close the app";
    EXPECT_TRUE(answers.empty());
}

// The text is split at its first comma into event name and value, so "shopClosed,a,b" posts the
// value "a,b". Texts without a name or without a comma reach no listener here, and the two names
// the program posts itself are refused with a log line.
TEST_F(RZUtilsBridgeTest, Action56PostsItsEventWithTheValueButNeverTheProgramsOwnEvents) {
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    std::vector<std::string> seen;
    std::vector<engine::CustomEventListener*> listeners;
    for (const char* name : {"shopClosed", "AsyncPreloadCompleteNotification", "tqMoreGameEvent"})
        listeners.push_back(
            dispatcher->addCustomEventListener(name, [&seen, name](engine::EventCustom* event) {
                // The payload is an engine::Value here, whereas tqMoreGameEvent carries a plain C
                // string in the next test. Letting the platform post that name would give its
                // listeners a pointer of the wrong type.
                auto* value = static_cast<engine::Value*>(event->getUserData());
                seen.push_back(std::string(name) + "=" + value->asString());
            }));
    for (const char* text : {"shopClosed,3", ",3", "noComma", "AsyncPreloadCompleteNotification,1",
                             "tqMoreGameEvent,show", "shopClosed,a,b"})
        bridge.inject(0, text, 56);
    driver.step();
    // The listeners hold a reference to the local list, so they must be gone before the test
    // returns.
    for (auto* listener : listeners) dispatcher->removeEventListener(listener);
    EXPECT_EQ(seen, (std::vector<std::string>{"shopClosed=3", "shopClosed=a,b"}));
    EXPECT_EQ(engine::LogSink::countContaining("may not post"), 2u);
}

// Each of the three actions posts the same event with its own word as a C string. The delay is
// pinned from both sides: nothing after three frames, exactly one event by the ninth.
TEST_F(RZUtilsBridgeTest, MoreGameAnswersPostTheirEventAboutATenthOfASecondLater) {
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    std::vector<std::string> seen;
    auto* listener = dispatcher->addCustomEventListener("tqMoreGameEvent", [&](engine::EventCustom* event) {
        seen.push_back(static_cast<const char*>(event->getUserData()));
    });
    const std::vector<std::pair<int, std::string>> cases = {{68, "show"}, {69, "close"}, {70, "selected"}};
    for (const auto& [action, what] : cases) {
        // Cleared for each action, so the comparison below sees just the event of this round.
        seen.clear();
        bridge.inject(0, "", action);
        driver.step(3);
        EXPECT_TRUE(seen.empty()) << action << " posts not at once";
        driver.step(6);
        EXPECT_EQ(seen, std::vector<std::string>{what}) << action;
    }
    dispatcher->removeEventListener(listener);
}

// Action 94 silences all sound, and 76 or 95 brings it back. The exit answer is tested last so
// that the count before it can show that none of the sound actions ended the app.
TEST_F(RZUtilsBridgeTest, SoundIsSilencedAndRestoredAndTheExitAnswerEndsTheApp) {
    // Effects are unmuted first because the restored volume is expected to be 1.
    RZUtils::setIsEffectMute(false);
    engine::AudioEngine::preload("no-such-sound.wav");  // starts the audio engine
    ASSERT_TRUE(engine::AudioEngine::isInitialised());
    // Sound is silenced anew for each restoring action; otherwise the second would find the volume
    // already at 1 and prove nothing.
    for (int restore : {76, 95}) {
        bridge.inject(0, "", 94);
        driver.step();
        EXPECT_EQ(engine::AudioEngine::getVolumeAll(), 0.f);
        bridge.inject(0, "", restore);
        driver.step();
        EXPECT_EQ(engine::AudioEngine::getVolumeAll(), 1.f) << restore;
    }
    EXPECT_EQ(endRequests(), 0);
    // From here the transport replies to an exit request by itself, so sending action 16 runs the
    // whole way out and back, and the steps let the reply arrive.
    bridge.setAnswerExitRequests(true);
    RZUtils::callaction_void(16, "");
    driver.step(2);
    EXPECT_EQ(endRequests(), 1);
}

}  // namespace

/*
 * Checks both directions of the bridge between RZUtils and Java: how each request looks when it
 * arrives, and what an answer sets off in the game. The Java side logs requests as text records,
 * which takeCalls hands over and removes, and its send and replyTo calls produce answers that take
 * effect when the driver steps a frame. The fixture installs a transport and resets static RZUtils
 * state before each test, then checks for JNI misuse and uninstalls the transport. Without a JDK
 * only a single skipped test is built.
 */
#include <gtest/gtest.h>

#if MIREL_HAVE_JVM

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/CustomEventListener.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/textures/Image.h"
#include "engine/textures/TextureCache.h"
#include "engine/value/Value.h"
#include "framework/utils/RZUtils.h"
#include "host/HeadlessHost.h"
#include "host/jni/JniBridgeTransport.h"
#include "support/Driver.h"
#include "support/EmbeddedJvm.h"

namespace {

// The framework against the Java stand-in through the real JNI transport, in an embedded VM, with
// frames stepped by the headless driver.
class RZUtilsJniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_JVM();
        if (!driver.ready()) GTEST_SKIP() << "no GL";
        auto& jvm = testsupport::EmbeddedJvm::shared();
        // Set only after both skip checks, because TearDown takes a null env to mean that nothing
        // was set up.
        env = jvm.env;
        standIn = std::make_unique<testsupport::StandIn>(env);
        standIn->reset();
        transport = std::make_unique<engine::JniBridgeTransport>(jvm.vm);
        // The bridge gets a plain pointer while the fixture keeps ownership, so TearDown has to
        // uninstall it before the transport is destroyed.
        engine::BridgeTransport::install(transport.get());
        // These statics outlive a test; a callback or device type left by an earlier one would
        // change what the next one sees.
        RZUtils::s_started = true;
        RZUtils::s_actionCallback = nullptr;
        RZUtils::s_hasCallbackText = false;
        RZUtils::s_deviceType.clear();
        engine::LogSink::setCapture(true);
        // Both counters run on across tests, so their starting values are kept and only the
        // increase is judged.
        endsBefore = driver.host()->getEndRequests();
        warningsBefore = testsupport::EmbeddedJvm::jniWarnings();
    }
    void TearDown() override {
        // TearDown runs even after SetUp has skipped, and without a VM there is nothing to check
        // or undo.
        if (!env) return;
        // A Java exception still pending here would mean that a native call failed and was not
        // cleaned up after.
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(testsupport::EmbeddedJvm::jniWarnings(), warningsBefore)
            << "the checking VM saw JNI misuse";
        engine::BridgeTransport::install(nullptr);
        RZUtils::s_actionCallback = nullptr;
        engine::LogSink::setCapture(false);
    }

    int endRequests() const { return driver.host()->getEndRequests() - endsBefore; }

    // The stand-in's record of one request.
    static std::string record(const char* kind, int action, int value, const std::string& text) {
        return std::string(kind) + "|" + std::to_string(action) + "|" + std::to_string(value) + "|" +
               std::to_string(testsupport::StandIn::codePoints(text)) + "|" + text;
    }

    // Members are destroyed in reverse order, so the transport and the Java side go before the
    // driver they were used with.
    testsupport::Driver driver;
    JNIEnv* env = nullptr;
    std::unique_ptr<testsupport::StandIn> standIn;
    std::unique_ptr<engine::JniBridgeTransport> transport;
    int endsBefore = 0;
    int warningsBefore = 0;
};

TEST_F(RZUtilsJniBridgeTest, EveryRequestReachesJavaWithItsNumberAndText) {
    // In the callback rows, value is the number that goes along with the question, such as the 4
    // given to showMessageYesNo; showMessage sends -1. Void and query rows carry 0. The text joins
    // the arguments with "|" or "," depending on the action, writes flags as 0 or 1 and floats
    // with six decimals. Empty arguments keep their separator, but the null third button of action
    // 27 drops out together with its own.
    struct Case {
        std::function<void()> send;
        const char* kind;
        int action;
        int value;
        std::string text;
    };
    // An empty callback for the rows whose function requires one. Those rows capture it by
    // reference, so it has to outlive the table.
    const RZUtils::ActionCallback none;
    // Sent by the game; the ones that callers send themselves go through callaction_* directly.
    const std::vector<Case> cases = {
        {[] { RZUtils::sendEMail("", "截图", "看看", "/tmp/s.jpg"); }, "void", 2, 0, "|截图|看看|/tmp/s.jpg"},
        {[] { RZUtils::callaction_retstr(5, "相册"); }, "query", 5, 0, "相册"},
        {[] { RZUtils::showMessage("提示", "你好"); }, "callback", 7, -1, "提示|你好"},
        {[] { RZUtils::sharePhoto("/p.jpg", "", "fb1"); }, "void", 8, 0, "fb1|/p.jpg|"},
        {[] { RZUtils::callaction_void(14, ""); }, "void", 14, 0, ""},
        {[] { RZUtils::callaction_void(16, ""); }, "void", 16, 0, ""},
        {[] { RZUtils::callaction_void(17, "/album/p.jpg"); }, "void", 17, 0, "/album/p.jpg"},
        {[] { RZUtils::callaction_retstr(18, nullptr); }, "query", 18, 0, ""},
        {[] { RZUtils::showMoreGameButton(-1, -1, 74, 74, "id9", "market://q", RZAlignmentCenter, '1'); },
         "void", 19, 0, "-1,-1,74,74,1,id9,market://q"},
        {[] { RZUtils::hideMoreGameButton(); }, "void", 20, 0, ""},
        {[] { RZUtils::updateMoreGameData("更多", true, "id9"); }, "void", 21, 0, "更多,1,id9"},
        {[] { RZUtils::checkRatingOnStartup("", "Rate", "market://d", false); }, "void", 22, 0,
         ",Rate,market://d,0"},
        {[] { RZUtils::callaction_void(23, "a,b,c,1"); }, "void", 23, 0, "a,b,c,1"},
        {[] { RZUtils::showMoreGameDialog("id9", "http://l"); }, "void", 25, 0, "id9,http://l"},
        {[] { RZUtils::getDeviceType(); }, "query", 33, 0, ""},
        {[] { RZUtils::callaction_void(34, ""); }, "void", 34, 0, ""},
        {[] { RZUtils::getTemporaryFolderPath(); }, "query", 40, 0, ""},
        {[] { RZUtils::umengEvent1("关卡", "三"); }, "void", 43, 0, "关卡,三"},
        {[] { RZUtils::showForParentDialog("id9", "http://p"); }, "void", 63, 0, "id9|http://p"},
        {[] { RZUtils::getPlatformStoreName(); }, "query", 78, 0, ""},
        {[] { RZUtils::isMoreGameEnabled(); }, "query", 79, 0, ""},
        {[] { RZUtils::callaction_void(115, ""); }, "void", 115, 0, ""},
        {[] { RZUtils::callaction_void(116, ""); }, "void", 116, 0, ""},
        // Offered but not sent by the game.
        {[] { RZUtils::openURL("http://u"); }, "void", 1, 0, "http://u"},
        {[&] { RZUtils::showMessageYesNo("确定?", 4, none); }, "callback", 3, 4, "确定?"},
        {[] { RZUtils::setMoreGameFolder("more"); }, "void", 24, 0, "more"},
        {[&] { RZUtils::showMessage3Button("t", "x", "A", "B", nullptr, 2, none); }, "callback", 27, 2,
         "t|x|A|B"},
        {[] {
             // The call needs a vector to fill, hence the longer body. Only the folder and the
             // ending travel in the text.
             std::vector<std::string> files;
             RZUtils::getFolderFiles("/sdcard", files, ".png", 0);
         },
         "query", 28, 0, "/sdcard|.png"},
        {[] { RZUtils::showAwardDialog("a", "b"); }, "void", 29, 0, "a|b"},
        {[&] { RZUtils::selectPhotoFromDeviceAlbum(5, none, true); }, "callback", 30, 5,
         "|0|0|0|0|0|OPEN_ALBUM,1"},
        {[] { RZUtils::backPressed(); }, "query", 32, 0, ""},
        {[&] { RZUtils::talkingStartRecord(1.f, 2.f, 3.f, false, 4.f, 6, none); }, "callback", 45, 6,
         "1.000000,2.000000,3.000000,0,4.000000"},
        {[] { RZUtils::talkingStopRecord(); }, "void", 46, 0, ""},
        {[&] { RZUtils::talkingStartPlayLast(2.f, 1, none); }, "callback", 47, 1, "2.000000"},
        {[] { RZUtils::talkingStopPlaying(false); }, "void", 48, 0, "0"},
        {[] { RZUtils::clearAllLocalNotifications(); }, "void", 49, 0, ""},
        {[] { RZUtils::addLocalNotification("醒醒", 1.f, true, "e"); }, "void", 50, 0, "醒醒|1.000000|1|e"},
        {[] { RZUtils::isNetworkAvailable(); }, "query", 64, 0, ""},
        {[] { RZUtils::getSystemUptime(); }, "query", 80, 0, ""},
        {[] { RZUtils::setMoreGameDialogClickCallbackEnabled(true); }, "void", 83, 0, "1"},
        {[] { RZUtils::setRateClickCallbackEnabled(true); }, "void", 86, 0, "1"},
        {[] { RZUtils::setMoreGameEventCallbackEnabled(); }, "void", 89, 0, ""},
        {[&] { RZUtils::playVideo("v.mp4", none, "t", engine::Rect(1, 2, 3, 4), engine::Rect(5, 6, 7, 8)); },
         "callback", 90, 0, "v.mp4|t|1,2,3,4|5,6,7,8"},
        {[] { RZUtils::isWifiNetworkAvailable(); }, "query", 104, 0, ""},
        {[] { RZUtils::getDeviceOSFullname(); }, "query", 106, 0, ""},
        {[] { RZUtils::getHalvexBIStyleDeviceType(); }, "query", 107, 0, ""},
        {[] { RZUtils::showVerificationDialog(3); }, "void", 108, 0, "3"},
        {[] { RZUtils::getLocalizedString("age_survey_hint"); }, "query", 114, 0, "age_survey_hint"},
        {[] { RZUtils::playVibrateEffect(); }, "void", 117, 0, ""},
        {[] { RZUtils::getMirelChannel(); }, "query", 126, 0, ""},
        {[] { RZUtils::playUIImpactFeedback(1); }, "void", 133, 0, "1"},
    };
    // No frame is stepped in this loop, so it covers the outgoing half alone.
    for (const Case& c : cases) {
        c.send();
        // Comparing with a list of exactly one record also catches a request that is sent twice.
        // Since takeCalls empties the log, each row starts clean.
        EXPECT_EQ(standIn->takeCalls(), std::vector<std::string>{record(c.kind, c.action, c.value, c.text)})
            << "action " << c.action;
    }
}

TEST_F(RZUtilsJniBridgeTest, ChineseSurvivesTheRoundTrip) {
    // The emoji lies outside the basic plane: four bytes in UTF-8 but a surrogate pair in Java.
    // JNI's own modified UTF-8 encodes it differently, so a transport passing plain UTF-8 through
    // those functions would garble it.
    standIn->setAnswer(114, "请选择你的年龄🙂");
    EXPECT_EQ(RZUtils::getLocalizedString("年龄"), "请选择你的年龄🙂");
    EXPECT_EQ(standIn->takeCalls(), std::vector<std::string>{record("query", 114, 0, "年龄")});

    std::string got;
    // The text is copied into a string at once, as the pointer is not known to stay valid after
    // the callback.
    RZUtils::showMessageYesNo("?", 0, [&](int, const char* text) { got = text; });
    // The arguments are the answer code, the text and the action it belongs to, here 3 for the
    // yes/no question.
    standIn->send(1, "好的，谢谢🙂", 3);
    driver.step();
    EXPECT_EQ(got, "好的，谢谢🙂");
}

TEST_F(RZUtilsJniBridgeTest, AnswersThroughBothEntryPointsReachTheGameOnTheNextTick) {
    std::vector<std::string> answers;
    RZUtils::showMessageYesNo("继续?", 0, [&](int code, const char* text) {
        answers.push_back(std::to_string(code) + ":" + text);
    });
    // Answered inside the request, as a dialog that is already decided would.
    standIn->replyTo(27, 1, "是");
    // This question takes over from the yes/no callback set above, and its answer arrives while
    // the request is still running.
    RZUtils::showMessage3Button("t", "x", "A", "B", "C", 0, [&](int code, const char* text) {
        answers.push_back(std::to_string(code) + ":" + text);
    });
    // The answer is already in, yet the callback has not run: it is held back until the next step,
    // so game code is never entered from inside its own request.
    EXPECT_TRUE(answers.empty());
    driver.step();
    EXPECT_EQ(answers, std::vector<std::string>{"1:是"});
    // From the activity's own thread.
    standIn->send(2, "再来", 27, true);
    // An answer from another thread also waits for the step, which keeps the callback on the
    // game's thread.
    EXPECT_EQ(answers.size(), 1u);
    driver.step();
    // The same callback ran twice, so one answer does not use it up.
    EXPECT_EQ(answers, (std::vector<std::string>{"1:是", "2:再来"}));
    // And the question Java asks back.
    EXPECT_EQ(standIn->ask(39), "1");
    // An action that native code does not answer gives an empty string, even though 40 is a valid
    // query in the other direction.
    EXPECT_EQ(standIn->ask(40), "");
}

TEST_F(RZUtilsJniBridgeTest, NativeAnswersFromJavaPostEventsFreeTexturesAndEndTheApp) {
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    std::vector<std::string> seen;
    // The text of action 56 is split at the comma: "shopClosed,3" posts the event shopClosed with
    // "3" as its data, wrapped in an engine::Value. The answer with an empty name must pass
    // without harm.
    auto* listener = dispatcher->addCustomEventListener("shopClosed", [&](engine::EventCustom* event) {
        seen.push_back(static_cast<engine::Value*>(event->getUserData())->asString());
    });
    auto* image = new engine::Image();
    ASSERT_TRUE(image->initWithRawData(nullptr, 0, 2, 2));
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    ASSERT_NE(cache->addImage(image, "jni_unused"), nullptr);
    // The cache keeps the texture, not this image, so the reference made by new is given up here.
    // Nothing else uses the texture, which lets the later answer free it.
    image->release();

    standIn->send(0, "shopClosed,3", 56);
    standIn->send(0, ",3", 56);
    standIn->send(15, "", 16);
    driver.step(2);
    // The listener captures a local vector by reference, so it is removed before any check can end
    // the test.
    dispatcher->removeEventListener(listener);
    EXPECT_EQ(seen, std::vector<std::string>{"3"});
    EXPECT_EQ(cache->getTextureForKey("jni_unused"), nullptr);
    // Action 16 has two meanings: code 15 frees unused textures and must not end the app, while
    // code 0 with empty text, sent next, asks for the end.
    EXPECT_EQ(endRequests(), 0);

    standIn->send(0, std::string(), 16);
    driver.step();
    EXPECT_EQ(endRequests(), 1);
}

TEST_F(RZUtilsJniBridgeTest, BadAnswersFromJavaAreLoggedAndIgnored) {
    int runs = 0;
    RZUtils::showMessageYesNo("?", 0, [&](int, const char*) { ++runs; });
    // 0xDE42 is a low surrogate with no high one before it, which is not valid UTF-16. The Java
    // string is built from raw units because valid UTF-8 can't express it.
    const jchar units[] = {0xDE42, 'x'};
    jstring broken = env->NewString(units, 2);
    standIn->send(1, broken, 3);
    env->DeleteLocalRef(broken);
    standIn->send(1, "x", 12345);
    standIn->send(0, "AsyncPreloadStartNotification,1", 56);
    driver.step(2);
    EXPECT_EQ(runs, 0);
    // Each bad answer leaves exactly one message of its own, so none is dropped silently or
    // reported twice. The capture that SetUp switched on makes them countable.
    EXPECT_EQ(engine::LogSink::countContaining("malformed"), 1u);
    EXPECT_EQ(engine::LogSink::countContaining("unknown action"), 1u);
    EXPECT_EQ(engine::LogSink::countContaining("may not post"), 1u);
}

TEST_F(RZUtilsJniBridgeTest, QueriesWhoseJavaMethodIsMissingAnswerEmpty) {
    // A failed method lookup in JNI leaves a NoSuchMethodError pending. The transport has to clear
    // it, or the next call and the check in TearDown would fail.
    engine::JniBridgeTransport bare(testsupport::EmbeddedJvm::shared().vm, "rz/utils/RZUtilsBare");
    engine::BridgeTransport::install(&bare);
    EXPECT_EQ(RZUtils::getTemporaryFolderPath(), "");
    EXPECT_EQ(RZUtils::getDeviceType(), "");
    // An empty answer counts as enabled here but as false for backPressed, so the two queries fall
    // back in opposite directions.
    EXPECT_TRUE(RZUtils::isMoreGameEnabled());
    EXPECT_FALSE(RZUtils::backPressed());
    RZUtils::hideMoreGameButton();
    // The bare transport is a local object, so the fixture's own is put back before it goes out of
    // scope.
    engine::BridgeTransport::install(transport.get());
    EXPECT_TRUE(standIn->takeCalls().empty());
}

}  // namespace

#else

// Keeps the suite name in the results, so a build without Java shows a skip instead of silently
// lacking these tests. It is a plain TEST because the fixture class is not compiled in this
// branch.
TEST(RZUtilsJniBridgeTest, NeedsAJdk) {
    GTEST_SKIP() << "built without a JDK";
}

#endif

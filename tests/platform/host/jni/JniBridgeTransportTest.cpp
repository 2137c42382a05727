#include <gtest/gtest.h>

#if MIREL_HAVE_JVM

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "host/BridgeTransport.h"
#include "host/jni/JniBridgeTransport.h"
#include "support/EmbeddedJvm.h"

using namespace engine;

namespace {

// One answer as the receiver gets it. The members stand in the order of the receiver's arguments,
// which the braced initialisers rely on.
struct Answer {
    int code;
    std::string text;
    int action;
    bool operator==(const Answer& o) const { return code == o.code && text == o.text && action == o.action; }
};

// Lets a failed comparison print the answers as text instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Answer& a) {
    return os << "{" << a.code << ", \"" << a.text << "\", " << a.action << "}";
}

// Drives the stand-in class through JNI and collects what the native side receives.
class JniBridge : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_JVM();
        env = testsupport::EmbeddedJvm::shared().env;
        vm = testsupport::EmbeddedJvm::shared().vm;
        standIn = std::make_unique<testsupport::StandIn>(env);
        standIn->reset();
        // Runs whatever an earlier test left posted before the receiver is in place, so it can't
        // turn up in received.
        Director::getInstance()->getScheduler()->runPostedFunctions();
        BridgeTransport::setAnswerReceiver([this](int code, const std::string& text, int action) {
            received.push_back({code, text, action});
        });
        LogSink::setCapture(true);
        // The warning count belongs to the VM that the tests share, so TearDown compares it with
        // this starting value.
        warningsBefore = testsupport::EmbeddedJvm::jniWarnings();
    }

    void TearDown() override {
        // googletest calls TearDown even when SetUp skipped; env is then still null and there is
        // nothing to undo.
        if (!env) return;
        ASSERT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
        EXPECT_EQ(testsupport::EmbeddedJvm::jniWarnings(), warningsBefore)
            << "the checking VM saw JNI misuse";
        // The receiver captured this fixture, which is about to be destroyed.
        BridgeTransport::setAnswerReceiver(nullptr);
        LogSink::setCapture(false);
    }

    // Stands for a frame by running just the posted functions, which is where answers from Java
    // are delivered.
    void nextFrame() { Director::getInstance()->getScheduler()->runPostedFunctions(); }

    JNIEnv* env = nullptr;
    JavaVM* vm = nullptr;
    std::unique_ptr<testsupport::StandIn> standIn;
    int warningsBefore = 0;
    std::vector<Answer> received;
};

TEST_F(JniBridge, RequestsReachTheJavaMethodsWithTheirNumberValueAndText) {
    JniBridgeTransport transport(vm);
    // Chinese, a character outside the BMP, the separators sent as they are, and nothing at all.
    transport.callaction_void(2, "|主题|正文|/tmp/a.jpg");
    transport.callaction_void(43, "onClickButton,中文🙂");
    transport.callaction_void(14, "");
    transport.callaction_void_callback(7, -1, "提示|你好");
    transport.callaction_void_callback(90, 0, "v.mp4||0,0,10,10|1,2,3,4");
    EXPECT_EQ(transport.callaction_retstr(33, ""), "");
    // Each entry reads kind, action, value, text length, text. The length counts whole characters:
    // "onClickButton,中文🙂" is 13 + 1 + 2 + 1 = 17, though the emoji takes two UTF-16 units. Void
    // requests and queries show the value 0.
    EXPECT_EQ(standIn->takeCalls(), (std::vector<std::string>{
                                        "void|2|0|17|"
                                        "|主题|正文|/tmp/a.jpg",
                                        "void|43|0|17|"
                                        "onClickButton,中文🙂",
                                        "void|14|0|0|",
                                        "callback|7|-1|5|"
                                        "提示|你好",
                                        "callback|90|0|24|"
                                        "v.mp4||0,0,10,10|1,2,3,4",
                                        "query|33|0|0|",
                                    }));
}

TEST_F(JniBridge, QueriesBringBackTheJavaAnswerUnchanged) {
    JniBridgeTransport transport(vm);
    const std::vector<std::tuple<int, const char*, const char*>> cases = {
        {114, "age_survey_hint", "请选择年龄🙂"},
        {40, "", "/data/data/app/cache"},
        {79, "", "0"},
    };
    for (const auto& [action, text, answer] : cases) {
        standIn->setAnswer(action, answer);
        EXPECT_EQ(transport.callaction_retstr(action, text), answer) << action;
    }
    // No answer set, and a Java null: both read as the empty text.
    EXPECT_EQ(transport.callaction_retstr(78, ""), "");
    standIn->setAnswer(126, nullptr);
    EXPECT_EQ(transport.callaction_retstr(126, ""), "");
}

TEST_F(JniBridge, AMissingClassOrMethodDoesNothingAndQueriesAnswerEmpty) {
    for (const char* name : {"rz/utils/RZUtilsBare", "rz/utils/Nowhere"}) {
        JniBridgeTransport missing(vm, name);
        missing.callaction_void(14, "x");
        missing.callaction_void_callback(3, 1, "x");
        EXPECT_EQ(missing.callaction_retstr(33, "x"), "") << name;
        // A failed JNI lookup leaves an exception pending, and few JNI calls are allowed until it
        // is cleared, so the transport has to clear it itself.
        EXPECT_FALSE(env->ExceptionCheck()) << name;
    }
    // The lookups left nothing behind: the real class still works.
    JniBridgeTransport transport(vm);
    transport.callaction_void(20, "");
    EXPECT_EQ(standIn->takeCalls(), std::vector<std::string>{"void|20|0|0|"});
}

TEST_F(JniBridge, AJavaExceptionIsClearedAndTheQueryAnswersEmpty) {
    JniBridgeTransport transport(vm);
    standIn->call("throwOn", "(I)V", static_cast<jint>(5));
    transport.callaction_void(5, "a");
    transport.callaction_void_callback(5, 0, "b");
    EXPECT_EQ(transport.callaction_retstr(5, "c"), "");
    EXPECT_FALSE(env->ExceptionCheck());
    // One log line for each of the three requests above.
    EXPECT_EQ(LogSink::countContaining("threw"), 3u);
    transport.callaction_void(17, "/album/p.jpg");
    // Just the last request is listed: those that threw left no entry, and the transport still
    // works after them.
    EXPECT_EQ(standIn->takeCalls(), std::vector<std::string>{"void|17|0|12|/album/p.jpg"});
}

TEST_F(JniBridge, AnswersFromJavaArriveOnTheNextFrameNotInsideTheCall) {
    JniBridgeTransport transport(vm);
    // The stand-in answers inside the request, as a synchronous dialog would.
    standIn->replyTo(3, 1, "是的");
    transport.callaction_void_callback(3, 0, "确定?");
    // The answer was already given inside the request, but the caller must not be re-entered, so
    // it waits for the frame.
    EXPECT_TRUE(received.empty());
    // And from a thread of its own, like the activity's UI thread, with a null text.
    standIn->send(2, static_cast<jstring>(nullptr), 27, true);
    EXPECT_TRUE(received.empty());
    nextFrame();
    // Answers keep the order in which they were sent, and the null text arrives as an empty one.
    EXPECT_EQ(received, (std::vector<Answer>{{1, "是的", 3}, {2, "", 27}}));
}

TEST_F(JniBridge, AnAnswerWithAnUnpairedSurrogateIsLoggedAndIgnored) {
    // 0xD83D is the first half of a surrogate pair; with nothing after it the string has no valid
    // UTF-8 form.
    const jchar units[] = {'o', 'k', 0xD83D};
    jstring broken = env->NewString(units, 3);
    standIn->send(15, broken, 0);
    // This thread isn't inside a call from Java, so nothing would free the local reference by
    // itself.
    env->DeleteLocalRef(broken);
    // An accepted answer would be delivered here, so an empty list afterwards shows it was dropped
    // and not merely late.
    nextFrame();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(LogSink::countContaining("malformed"), 1u);
}

TEST_F(JniBridge, JavaAsksTheNativeSideAndGetsOneOnlyForAction39) {
    EXPECT_EQ(standIn->ask(39), "1");
    for (int action : {40, 0, -39, 56}) EXPECT_EQ(standIn->ask(action), "") << action;
}

}  // namespace

#else

TEST(JniBridge, NeedsAJdk) {
    GTEST_SKIP() << "built without a JDK";
}

#endif

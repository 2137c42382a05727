#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "host/BridgeTransport.h"
#include "host/DesktopBridgeTransport.h"
#include "host/RecordingBridgeTransport.h"

using namespace engine;

namespace {

struct Answer {
    int code;
    std::string text;
    int action;
    bool operator==(const Answer& o) const { return code == o.code && text == o.text && action == o.action; }
};

// Collects what reaches the framework's side; a frame's start is the posted functions running.
class BridgeAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs whatever earlier tests left posted before the receiver and the log capture are in
        // place, so that it can't show up in this test's results.
        nextFrame();
        BridgeTransport::setAnswerReceiver([this](int code, const std::string& text, int action) {
            received.push_back({code, text, action});
        });
        LogSink::setCapture(true);
    }
    void TearDown() override {
        // Anything still waiting is run first, while the receiver's fixture exists; only then is
        // the receiver, which captures this, taken away.
        nextFrame();
        BridgeTransport::setAnswerReceiver(nullptr);
        BridgeTransport::install(nullptr);
        LogSink::setCapture(false);
    }
    static void nextFrame() { Director::getInstance()->getScheduler()->runPostedFunctions(); }

    std::vector<Answer> received;
};

TEST_F(BridgeAnswers, ArriveInOrderAtTheNextFrameAndMalformedTextsAreDropped) {
    BridgeTransport::postAnswer(1, "好", 3);
    BridgeTransport::postAnswer(2, "bad \xC0\x80", 3);
    BridgeTransport::postAnswer(15, "", 0);
    EXPECT_TRUE(received.empty());
    nextFrame();
    // The middle answer holds an overlong byte sequence and is dropped with one log line. An empty
    // text is valid and arrives.
    EXPECT_EQ(received, (std::vector<Answer>{{1, "好", 3}, {15, "", 0}}));
    EXPECT_EQ(LogSink::countContaining("malformed"), 1u);

    BridgeTransport::setAnswerReceiver(nullptr);
    // With no receiver, the answer isn't kept for a later one: it is logged and lost.
    BridgeTransport::postAnswer(1, "", 7);
    nextFrame();
    EXPECT_EQ(LogSink::countContaining("nothing receives"), 1u);
}

TEST_F(BridgeAnswers, AReceiverMayReplaceItselfWhileItRuns) {
    int later = 0;
    BridgeTransport::setAnswerReceiver([&](int, const std::string& text, int) {
        // This replaces the function that is running, whose captures the next line still uses, so
        // the transport must keep the old receiver alive until it returns. The second answer, run
        // in the same frame, already goes to the new one.
        BridgeTransport::setAnswerReceiver([&](int, const std::string&, int) { ++later; });
        received.push_back({0, text, 0});
    });
    BridgeTransport::postAnswer(0, "first", 3);
    BridgeTransport::postAnswer(0, "second", 3);
    nextFrame();
    EXPECT_EQ(received, (std::vector<Answer>{{0, "first", 0}}));
    EXPECT_EQ(later, 1);
}

TEST(BridgeTransportThreads, AnswersPostedFromManyThreadsAllArriveOnTheEngineThread) {
    std::vector<int> seen;
    const std::thread::id engineThread = std::this_thread::get_id();
    bool offThread = false;
    // The receiver writes to seen and offThread without a lock, which holds only because it runs
    // on the engine thread alone.
    BridgeTransport::setAnswerReceiver([&](int code, const std::string&, int) {
        offThread |= std::this_thread::get_id() != engineThread;
        seen.push_back(code);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // The code carries its origin: thread 2's eighth answer is 207, where 207 / 100 gives
            // the thread and 207 % 100 its place in line.
            for (int i = 0; i < 50; ++i) BridgeTransport::postAnswer(t * 100 + i, "x", 3);
        });
    // Joining first means all 200 answers are posted before the single run that delivers them.
    for (auto& thread : threads) thread.join();
    Director::getInstance()->getScheduler()->runPostedFunctions();
    BridgeTransport::setAnswerReceiver(nullptr);
    EXPECT_FALSE(offThread);
    ASSERT_EQ(seen.size(), 200u);
    // Each thread's answers keep their order.
    std::vector<int> last(4, -1);
    // Answers of different threads may interleave, so order is checked per thread; starting from
    // -1 lets position 0 pass.
    for (int code : seen) {
        EXPECT_GT(code % 100, last[code / 100]);
        last[code / 100] = code % 100;
    }
}

TEST(BridgeTransport, TheJavaSideIsAnsweredOneOnlyForAction39) {
    EXPECT_EQ(BridgeTransport::javaActionRetString(39), "1");
    for (int action : {40, 0, -1, 38, 139})
        EXPECT_EQ(BridgeTransport::javaActionRetString(action), "") << action;
}

TEST_F(BridgeAnswers, TheRecordingTransportRemembersRequestsAndPlaysThePlatform) {
    RecordingBridgeTransport recording;
    const uint64_t frame = Director::getInstance()->getTotalFrames();
    recording.setAnswer(5, "/album");
    recording.callaction_void(17, "/album/a.jpg");
    recording.callaction_void_callback(7, -1, "ERROR|please set APPID");
    EXPECT_EQ(recording.callaction_retstr(5, "name"), "/album");
    EXPECT_EQ(recording.callaction_retstr(18, ""), "");
    // With its methods missing, the transport returns empty text even for action 5, which has an
    // answer set. The request is still recorded, hence five calls in all and two for action 5.
    recording.setMethodsMissing(true);
    EXPECT_EQ(recording.callaction_retstr(5, "name"), "");

    ASSERT_EQ(recording.calls().size(), 5u);
    const auto& callback = recording.calls()[1];
    EXPECT_EQ(callback.kind, RecordingBridgeTransport::Kind::VoidCallback);
    EXPECT_EQ(callback.frame, frame);
    EXPECT_EQ(callback.value, -1);
    EXPECT_EQ(callback.text, "ERROR|please set APPID");
    EXPECT_EQ(recording.callsOf(5).size(), 2u);

    recording.setMethodsMissing(false);
    // The first exit request gets no answer because answering is still off; the second does, so a
    // single {0, "", 16} arrives. Injected answers also wait for the next frame.
    recording.callaction_void(16, "");
    recording.setAnswerExitRequests(true);
    recording.callaction_void(16, "");
    recording.inject(1, "yes", 3);
    EXPECT_TRUE(received.empty());
    nextFrame();
    EXPECT_EQ(received, (std::vector<Answer>{{0, "", 16}, {1, "yes", 3}}));
}

TEST_F(BridgeAnswers, TheDesktopTransportLogsEachRequestAndAnswersFromItsSettings) {
    DesktopBridgeTransport::Settings settings;
    settings.answers[40] = "/tmp/mirel";
    settings.answers[33] = "Android-desktop";
    DesktopBridgeTransport desktop(settings);
    desktop.callaction_void(43, "initiativeRate");
    desktop.callaction_void_callback(7, -1, "hello");
    EXPECT_EQ(desktop.callaction_retstr(40, ""), "/tmp/mirel");
    // An action without a configured answer returns empty text but is logged like the others,
    // which makes four records for four requests.
    EXPECT_EQ(desktop.callaction_retstr(18, ""), "");
    const auto records = LogSink::takeRecords();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].message, "#43 \"initiativeRate\"");
    EXPECT_EQ(records[1].message, "#7 value -1 \"hello\"");
    EXPECT_EQ(records[2].message, "#40 \"\" -> \"/tmp/mirel\"");

    // Here the exit request is answered without any switch, unlike in the recording transport, and
    // still only at the next frame.
    desktop.callaction_void(16, "");
    nextFrame();
    EXPECT_EQ(received, (std::vector<Answer>{{0, "", 16}}));
}

}  // namespace

/*
 * Checks how a bridge transport is installed, replaced and used for requests, with a recording
 * transport in place of a real one. Requests go through BridgeTransport::get(), which must give
 * something callable at any time, even with nothing installed. The installed transport is shared
 * by the whole process, so the tests set it back to none.
 */
#include "host/BridgeTransport.h"

#include <gtest/gtest.h>

#include <iterator>

#include "host/RecordingBridgeTransport.h"

namespace {

using engine::BridgeTransport;
using engine::RecordingBridgeTransport;

using Kind = RecordingBridgeTransport::Kind;

TEST(BridgeTransportTest, WithoutATransportRequestsGoNowhere) {
    BridgeTransport::install(nullptr);
    BridgeTransport* silent = BridgeTransport::get();
    ASSERT_NE(silent, nullptr);
    silent->callaction_void(14, "");
    silent->callaction_void_callback(7, -1, "title|text");
    EXPECT_EQ(silent->callaction_retstr(40, ""), "");
}

TEST(BridgeTransportTest, TheRecordingTransportAnswersAndRemembers) {
    RecordingBridgeTransport recording;
    BridgeTransport::install(&recording);
    EXPECT_EQ(BridgeTransport::get(), &recording);
    recording.setAnswer(33, "iPhone5");

    BridgeTransport* bridge = BridgeTransport::get();
    bridge->callaction_void(17, "/album/a.png");
    bridge->callaction_void_callback(3, 2, "title|text");
    EXPECT_EQ(bridge->callaction_retstr(33, ""), "iPhone5");
    EXPECT_EQ(bridge->callaction_retstr(78, "x"), "") << "no answer set";
    // From here a query answers empty even though 33 still has an answer set, yet the call is
    // recorded as before: it is the fifth row below.
    recording.setMethodsMissing(true);
    EXPECT_EQ(bridge->callaction_retstr(33, ""), "");

    struct Expected {
        Kind kind;
        int action;
        int value;
        const char* text;
    };
    // In the order the calls were made. Kinds that carry no value are recorded with 0.
    const Expected expected[] = {
        {Kind::Void, 17, 0, "/album/a.png"},
        {Kind::VoidCallback, 3, 2, "title|text"},
        {Kind::Query, 33, 0, ""},
        {Kind::Query, 78, 0, "x"},
        {Kind::Query, 33, 0, ""},
    };
    // Fatal, because the loop indexes both lists by the same count.
    ASSERT_EQ(recording.calls().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& call = recording.calls()[i];
        EXPECT_EQ(call.kind, expected[i].kind) << i;
        EXPECT_EQ(call.action, expected[i].action) << i;
        EXPECT_EQ(call.value, expected[i].value) << i;
        EXPECT_EQ(call.text, expected[i].text) << i;
    }
    EXPECT_EQ(recording.callsOf(33).size(), 2u);
    recording.clearCalls();
    EXPECT_TRUE(recording.calls().empty());
    BridgeTransport::install(nullptr);
}

TEST(BridgeTransportTest, ATransportThatGoesAwayIsNoLongerUsed) {
    {
        RecordingBridgeTransport shortLived;
        BridgeTransport::install(&shortLived);
    }
    // The transport was destroyed while still installed, without an install(nullptr); the call
    // must reach the silent one and not the dead object.
    EXPECT_EQ(BridgeTransport::get()->callaction_retstr(40, ""), "");
}

}  // namespace

#pragma once

#include <functional>
#include <string>

namespace engine {

// What carries the game's numbered requests to the platform and brings the platform's answers
// back: on Android the Java class's static methods through JNI, on desktop and in tests an
// in-process stand-in. One transport is installed at a time; until one is, requests go nowhere and
// queries answer "", as when the Java methods are missing. Outgoing calls: engine thread only.
//
// Answers may arrive on any thread (the Java side's, the JNI caller's). They are queued and handed
// to the receiver on the engine thread at the start of the next frame, before touches and keys, in
// the order they came; the receiver (the framework's handler) never runs inside the platform's call.
class BridgeTransport {
public:
    using AnswerReceiver = std::function<void(int code, const std::string& text, int action)>;

    virtual ~BridgeTransport();

    virtual void callaction_void(int action, const std::string& text) = 0;
    // The native side keeps the request's callback itself; the transport only carries the call.
    virtual void callaction_void_callback(int action, int value, const std::string& text) = 0;
    // "" when the platform has no answer or no such method.
    virtual std::string callaction_retstr(int action, const std::string& text) = 0;

    // The installed transport, never null. Not owned; install null to go back to the silent one.
    // A transport that is destroyed while installed uninstalls itself.
    static BridgeTransport* get();
    static void install(BridgeTransport* transport);

    // Any thread. A text that is not well-formed UTF-8 is logged and the answer dropped.
    static void postAnswer(int code, std::string text, int action);
    // Engine thread. Answers delivered while no receiver is set are logged and dropped.
    static void setAnswerReceiver(AnswerReceiver receiver);
    static bool hasAnswerReceiver();

    // The platform's synchronous question back: "1" for action 39, "" for every other action.
    static std::string javaActionRetString(int action);
};

}  // namespace engine

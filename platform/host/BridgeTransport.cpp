/*
 * Holds the installed transport and the answer receiver, and moves answers from the calling thread
 * to the engine thread. postAnswer checks the text where it is called, then queues a closure that
 * looks up the receiver only when it runs, so a receiver set in the meantime still gets the
 * answer. Requests go through get(), which falls back to a silent transport.
 */
#include "host/BridgeTransport.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "host/BridgeText.h"

namespace engine {

namespace {

class SilentTransport : public BridgeTransport {
public:
    void callaction_void(int, const std::string&) override {}
    void callaction_void_callback(int, int, const std::string&) override {}
    std::string callaction_retstr(int, const std::string&) override { return std::string(); }
};

SilentTransport g_silent;
BridgeTransport* g_installed = nullptr;

BridgeTransport::AnswerReceiver& receiver() {
    static BridgeTransport::AnswerReceiver r;
    return r;
}

}  // namespace

BridgeTransport::~BridgeTransport() {
    // A transport that was already replaced must not remove its successor.
    if (g_installed == this) g_installed = nullptr;
}

BridgeTransport* BridgeTransport::get() {
    return g_installed ? g_installed : &g_silent;
}

void BridgeTransport::install(BridgeTransport* transport) {
    g_installed = transport;
}

// The text is taken by value and moved into the closure, so nothing queued refers to the caller's
// memory.
void BridgeTransport::postAnswer(int code, std::string text, int action) {
    if (!BridgeText::isValidUtf8(text)) {
        logPrint(LogPriority::Warn, "engine",
                 "bridge: answer code %d action %d with a malformed text ignored", code, action);
        return;
    }
    Director::getInstance()->getScheduler()->runOnEngineThread([code, text = std::move(text), action] {
        // Copied first: the receiver may replace itself.
        AnswerReceiver deliver = receiver();
        if (!deliver) {
            logPrint(LogPriority::Warn, "engine",
                     "bridge: answer code %d action %d dropped, nothing receives answers", code, action);
            return;
        }
        deliver(code, text, action);
    });
}

void BridgeTransport::setAnswerReceiver(AnswerReceiver r) {
    // An empty function clears the receiver.
    receiver() = std::move(r);
}

bool BridgeTransport::hasAnswerReceiver() {
    return static_cast<bool>(receiver());
}

std::string BridgeTransport::javaActionRetString(int action) {
    return action == 39 ? "1" : std::string();
}

}  // namespace engine

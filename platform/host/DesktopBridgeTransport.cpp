/*
 * Logs outgoing requests and answers queries from the settings it was built with, so the game runs
 * without a platform behind it.
 */
#include "host/DesktopBridgeTransport.h"

#include "engine/base/Log.h"

namespace engine {

void DesktopBridgeTransport::callaction_void(int action, const std::string& text) {
    logPrint(LogPriority::Info, "bridge", "#%d \"%s\"", action, text.c_str());
    // Takes the same queue as a device's answer, so the receiver does not run inside this call.
    if (action == 16 && _settings.answerExitRequests) BridgeTransport::postAnswer(0, std::string(), 16);
}

void DesktopBridgeTransport::callaction_void_callback(int action, int value, const std::string& text) {
    logPrint(LogPriority::Info, "bridge", "#%d value %d \"%s\"", action, value, text.c_str());
}

std::string DesktopBridgeTransport::callaction_retstr(int action, const std::string& text) {
    // Unlike operator[], find adds no entry for an unknown action.
    auto it = _settings.answers.find(action);
    std::string answer = it == _settings.answers.end() ? std::string() : it->second;
    logPrint(LogPriority::Info, "bridge", "#%d \"%s\" -> \"%s\"", action, text.c_str(), answer.c_str());
    return answer;
}

}  // namespace engine

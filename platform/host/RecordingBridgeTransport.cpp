/*
 * Logs bridge requests with the director's frame count and answers queries from a table. The three
 * request methods call record before anything else, so the missing-methods mode changes the
 * answers but not the log.
 */
#include "host/RecordingBridgeTransport.h"

#include "engine/director/Director.h"

namespace engine {

void RecordingBridgeTransport::record(Kind kind, int action, int value, const std::string& text) {
    Call call;
    call.frame = Director::getInstance()->getTotalFrames();
    call.kind = kind;
    call.action = action;
    call.value = value;
    call.text = text;
    _calls.push_back(std::move(call));
}

void RecordingBridgeTransport::callaction_void(int action, const std::string& text) {
    record(Kind::Void, action, 0, text);
    // The reply is posted after the request is in the log, with code 0 and an empty text.
    if (_answerExit && action == 16 && !_missing) inject(0, std::string(), 16);
}

void RecordingBridgeTransport::callaction_void_callback(int action, int value, const std::string& text) {
    record(Kind::VoidCallback, action, value, text);
}

std::string RecordingBridgeTransport::callaction_retstr(int action, const std::string& text) {
    record(Kind::Query, action, 0, text);
    if (_missing) return std::string();
    // Using find instead of operator[] keeps an unanswered query from adding an entry to the
    // table.
    auto it = _answers.find(action);
    return it == _answers.end() ? std::string() : it->second;
}

std::vector<RecordingBridgeTransport::Call> RecordingBridgeTransport::callsOf(int action) const {
    std::vector<Call> out;
    for (const Call& c : _calls)
        if (c.action == action) out.push_back(c);
    return out;
}

}  // namespace engine

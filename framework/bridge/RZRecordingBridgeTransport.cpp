/*
 * Logs each request through record() into one list, which keeps the order in which requests of all
 * kinds arrived; queries then get their reply from the answer table.
 */
#include "framework/bridge/RZRecordingBridgeTransport.h"

#include "engine/director/Director.h"

void RZRecordingBridgeTransport::record(Kind kind, int action, int value, const std::string& text) {
    Call call;
    call.frame = engine::Director::getInstance()->getTotalFrames();
    call.kind = kind;
    call.action = action;
    call.value = value;
    call.text = text;
    _calls.push_back(std::move(call));
}

void RZRecordingBridgeTransport::callaction_void(int action, const std::string& text) {
    record(Kind::Void, action, 0, text);
}

void RZRecordingBridgeTransport::callaction_void_callback(int action, int value, const std::string& text) {
    record(Kind::VoidCallback, action, value, text);
}

std::string RZRecordingBridgeTransport::callaction_retstr(int action, const std::string& text) {
    record(Kind::Query, action, 0, text);
    if (_missing) return std::string();
    // find() is used because operator[] would add an empty entry for an action that has no answer.
    auto it = _answers.find(action);
    return it == _answers.end() ? std::string() : it->second;
}

// Returns copies, so the result outlives clearCalls(), unlike the contents of the list that
// calls() refers to.
std::vector<RZRecordingBridgeTransport::Call> RZRecordingBridgeTransport::callsOf(int action) const {
    std::vector<Call> out;
    for (const Call& c : _calls)
        if (c.action == action) out.push_back(c);
    return out;
}

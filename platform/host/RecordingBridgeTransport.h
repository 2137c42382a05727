#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/BridgeTransport.h"

namespace engine {

// The headless host's transport: remembers every request with the frame it was made in, answers
// queries from a table, and lets a test play the platform's side by injecting answers.
class RecordingBridgeTransport : public BridgeTransport {
public:
    enum class Kind { Void, VoidCallback, Query };

    struct Call {
        uint64_t frame = 0;  // the director's frame count when the request was made
        Kind kind = Kind::Void;
        int action = 0;
        int value = 0;  // callback requests only
        std::string text;
    };

    void callaction_void(int action, const std::string& text) override;
    void callaction_void_callback(int action, int value, const std::string& text) override;
    std::string callaction_retstr(int action, const std::string& text) override;

    // The answer to a query; "" for actions without one.
    void setAnswer(int action, const std::string& answer) { _answers[action] = answer; }
    void clearAnswers() { _answers.clear(); }
    // As if the Java methods were missing: requests are still recorded, queries answer "".
    void setMethodsMissing(bool missing) { _missing = missing; }
    // Answers every exit request (action 16) with the platform's incoming 16, as the device does.
    void setAnswerExitRequests(bool answer) { _answerExit = answer; }

    // Plays the platform's side: the answer reaches the framework at the start of the next frame.
    void inject(int code, const std::string& text, int action) {
        BridgeTransport::postAnswer(code, text, action);
    }

    const std::vector<Call>& calls() const { return _calls; }
    // The recorded requests of one action, in order.
    std::vector<Call> callsOf(int action) const;
    void clearCalls() { _calls.clear(); }

private:
    void record(Kind kind, int action, int value, const std::string& text);

    std::map<int, std::string> _answers;
    std::vector<Call> _calls;
    bool _missing = false;
    bool _answerExit = false;
};

}  // namespace engine

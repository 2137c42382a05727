#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/bridge/RZBridgeTransport.h"

// A transport that answers from a table and remembers every request, for headless runs and tests.
class RZRecordingBridgeTransport : public RZBridgeTransport {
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

    const std::vector<Call>& calls() const { return _calls; }
    // The recorded requests of one action, in order.
    std::vector<Call> callsOf(int action) const;
    void clearCalls() { _calls.clear(); }

private:
    void record(Kind kind, int action, int value, const std::string& text);

    std::map<int, std::string> _answers;
    std::vector<Call> _calls;
    bool _missing = false;
};

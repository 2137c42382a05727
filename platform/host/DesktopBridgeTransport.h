#pragma once

#include <map>
#include <string>

#include "host/BridgeTransport.h"

namespace engine {

// The desktop window's transport: there is no platform to open mails or dialogs, so each request
// is written to the log, queries are answered from the host's settings, and an exit request is
// answered the way the device answers it (incoming 16), which ends the game.
class DesktopBridgeTransport : public BridgeTransport {
public:
    struct Settings {
        // Answers by action number (temporary folder 40, album folder 5, device type 33, ...);
        // an action without one answers "".
        std::map<int, std::string> answers;
        bool answerExitRequests = true;
    };

    explicit DesktopBridgeTransport(Settings settings) : _settings(std::move(settings)) {}

    void callaction_void(int action, const std::string& text) override;
    void callaction_void_callback(int action, int value, const std::string& text) override;
    std::string callaction_retstr(int action, const std::string& text) override;

    const Settings& settings() const { return _settings; }

private:
    Settings _settings;
};

}  // namespace engine

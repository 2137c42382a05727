#pragma once

#include <cstdint>

#include "core/app/SessionTimer.h"

// The game's life in the host: made once when the library loads (before any file is read, so the
// deciphering file layer is in place for every read), told when the app has launched, goes to the
// background and comes back.
class AppDelegate {
public:
    // Away at least this long, a return counts as a new session.
    static constexpr int64_t kNewSessionMs = 30000;

    AppDelegate();
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Sets up the view, the scale factors and the language, runs the splash, starts the bridge,
    // seeds the random source, arms the session timer and preloads the common sounds.
    bool applicationDidFinishLaunching();
    // Stops the frame loop and every sound and notes the time.
    void applicationDidEnterBackground();
    // Starts them again; a long enough absence counts a new session.
    void applicationWillEnterForeground();

    int64_t getBackgroundTime() const { return _backgroundTime; }
    SessionTimer& getSessionTimer() { return _sessionTimer; }

private:
    int64_t _backgroundTime = 0;
    SessionTimer _sessionTimer;
};

#pragma once

#include "engine/base/Ref.h"

// Counts a session with the platform 2 s after launch and after each long enough resume: the
// more-games data is refreshed and the rating prompt may be offered. Each arming runs its handler
// once.
class SessionTimer : public engine::Ref {
public:
    static constexpr float kDelay = 2.f;

    ~SessionTimer() override;

    void sessionStart();
    void sessionResume();
    void onSessionStartTimer(float dt);
    void onSessionResumeTimer(float dt);

private:
    void countSession();
};

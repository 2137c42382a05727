#pragma once

#include <functional>

#include "engine/base/Ref.h"

// The framework's one shared scheduler target: delayed functions run through it, whether or not a
// scene is running. One instance, RZUtils::s_utilsTimer, made on first need and kept for the process.
class RZUtilsTimer : public engine::Ref {
public:
    RZUtilsTimer() = default;
    ~RZUtilsTimer() override;

    // Runs `function` once after `seconds` under the key "_utilsTimer" + a running number; the
    // function receives the scheduler's dt.
    void execute(float seconds, const std::function<void(float)>& function);

    // Delivery of platform answers (RZUtilsBridge.cpp): start schedules onTimer once, for the next
    // scheduler tick; onTimer hands the waiting answer to the pending callback.
    void start();
    void onTimer(float dt);

    // Makes the shared instance when needed and calls its execute.
    static void delayExecute(float seconds, const std::function<void(float)>& function);
    static RZUtilsTimer* shared();
};

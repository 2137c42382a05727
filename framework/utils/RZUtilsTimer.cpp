/*
 * Runs functions after a delay through the director's scheduler, with one shared object as target.
 * The static delayExecute fetches that object, creating it on the first call, and execute
 * schedules the function on it.
 */
#include "framework/utils/RZUtilsTimer.h"

#include <string>

#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "framework/utils/RZUtils.h"

RZUtilsTimer::~RZUtilsTimer() {
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

void RZUtilsTimer::execute(float seconds, const std::function<void(float)>& function) {
    ++RZUtils::s_utilsTimerCount;
    // The counter goes up before each use, so several delayed functions can wait on the same
    // target under different keys.
    std::string key = "_utilsTimer" + std::to_string(RZUtils::s_utilsTimerCount);
    engine::Director::getInstance()->getScheduler()->schedule(function, this, 0.f, 0, seconds, false, key);
}

RZUtilsTimer* RZUtilsTimer::shared() {
    if (!RZUtils::s_utilsTimer) RZUtils::s_utilsTimer = new RZUtilsTimer();
    return RZUtils::s_utilsTimer;
}

void RZUtilsTimer::delayExecute(float seconds, const std::function<void(float)>& function) {
    shared()->execute(seconds, function);
}

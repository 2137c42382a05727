/*
 * Turns a launch or a resume into one delayed report to the platform. Arming puts a one-shot
 * callback on the director's scheduler with this object as its target. Both callbacks end in
 * countSession(), which reads its settings from the configuration table only when it runs.
 */
#include "core/app/SessionTimer.h"

#include <string>

#include "core/ConfigDataTemplate.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "framework/utils/RZUtils.h"
#include "tables/CommonTemplate.h"

namespace {

const char* const kRatingText = "If you like this game please rate it to keep free updates coming. Thanks!";

// A key with no row gives an empty string, so callers need no null check.
std::string setting(const char* key) {
    const CommonTemplate* row = ConfigDataTemplate<CommonTemplate>::Tem(key);
    return row ? row->value : std::string();
}

}  // namespace

// The scheduled callbacks hold a bare this, so they must leave the scheduler before the object
// goes.
SessionTimer::~SessionTimer() {
    if (engine::Director* director = engine::Director::getInstance())
        director->getScheduler()->unscheduleAllForTarget(this);
}

void SessionTimer::sessionStart() {
    // Interval 0 with no repeats gives a single call, kDelay (2 s) from now.
    engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { onSessionStartTimer(dt); },
                                                              this, 0.f, 0, kDelay, false, "sessionStart");
}

void SessionTimer::sessionResume() {
    engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { onSessionResumeTimer(dt); },
                                                              this, 0.f, 0, kDelay, false, "sessionResume");
}

void SessionTimer::onSessionStartTimer(float) {
    countSession();
}

void SessionTimer::onSessionResumeTimer(float) {
    countSession();
}

void SessionTimer::countSession() {
    RZUtils::updateMoreGameData("", true, setting("Brisel:THIS_APP_ID").c_str());
    RZUtils::checkRatingOnStartup(nullptr, kRatingText, setting("Brisel:THIS_APP_STORE_URL").c_str(), false);
}

#include <cstdlib>
#include <random>

#include "engine/base/Clock.h"
#include "framework/utils/RZUtils.h"
#include "framework/utils/RZUtilsTimer.h"

std::map<std::string, int64_t> RZUtils::s_canClickLastTimeMap;
RZUtilsTimer* RZUtils::s_utilsTimer = nullptr;
int RZUtils::s_utilsTimerCount = 0;

namespace {
std::function<uint32_t()> s_deviceStandIn;
std::function<long()> s_clockSeedStandIn;
}  // namespace

int64_t RZUtils::millisecond() {
    int64_t micros = engine::Clock::get()->monotonicMicros();
    int64_t seconds = micros / 1000000;
    int64_t rest = micros % 1000000;
    return static_cast<int64_t>(static_cast<double>(seconds * 1000) + static_cast<double>(rest) * 0.001);
}

void RZUtils::randomize() {
    if (s_clockSeedStandIn) {
        srand48(s_clockSeedStandIn());
        return;
    }
    srand48(static_cast<long>(engine::Clock::get()->nowMicros() / 1000000));
}

uint32_t RZUtils::randomDevice() {
    if (s_deviceStandIn) return s_deviceStandIn();
    std::random_device device;
    return device();
}

void RZUtils::setRandomStandIns(std::function<uint32_t()> device, std::function<long()> clockSeed) {
    s_deviceStandIn = std::move(device);
    s_clockSeedStandIn = std::move(clockSeed);
}

int RZUtils::randomInt(int n) {
    if (n == 0) return 0;
    return static_cast<int>(lrand48() % n);
}

bool RZUtils::canClick(const std::string& key, int ms) {
    int64_t now = millisecond();
    auto it = s_canClickLastTimeMap.find(key);
    if (it == s_canClickLastTimeMap.end()) {
        s_canClickLastTimeMap.emplace(key, now);
        return true;
    }
    int64_t elapsed = now - it->second;
    // A clock set back makes the elapsed time negative; waiting for the clock to catch up would
    // leave the tap dead for as long as the clock moved, so the tap passes and restarts the wait.
    if (elapsed >= 0 && elapsed <= static_cast<int64_t>(ms)) return false;
    it->second = now;
    return true;
}

void RZUtils::delayExecute(float seconds, const std::function<void(float)>& function) {
    RZUtilsTimer::delayExecute(seconds, function);
}

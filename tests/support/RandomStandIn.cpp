/*
 * Puts seeded functions in place of the game's random sources on construction and takes them out
 * again on destruction. Both lambdas hold `this`, so they must not outlive the object.
 */
#include "support/RandomStandIn.h"

#include <gtest/gtest.h>

#include "engine/base/Random.h"
#include "framework/utils/RZUtils.h"
#include "host/HeadlessHost.h"

namespace testsupport {

namespace {
RandomStandIn* s_active = nullptr;
}

RandomStandIn::RandomStandIn(uint32_t seed) : _seed(seed), _device(seed) {
    if (s_active) ADD_FAILURE() << "a second RandomStandIn while one is alive";
    s_active = this;
    RZUtils::setRandomStandIns(
        [this] {
            ++_deviceCalls;
            return static_cast<uint32_t>(_device());
        },
        [this] {
            ++_randomizeCalls;
            return static_cast<long>(_seed);
        });
    engine::Random::shared().seed(seed);
    // Draws made before the first randomize are fixed as well.
    srand48(static_cast<long>(seed));
}

RandomStandIn::~RandomStandIn() {
    RZUtils::setRandomStandIns({}, {});
    engine::Random::shared().seed(engine::HeadlessHost::kRandomSeed);
    // If a second object has taken over the pointer, the first one's end leaves it alone.
    if (s_active == this) s_active = nullptr;
}

}  // namespace testsupport

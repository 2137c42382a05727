#pragma once

#include <cstdint>
#include <random>

namespace testsupport {

// Fixes every random draw of the game for the object's life: the system random device answers a
// seeded sequence (each call the next value), `RZUtils::randomize` seeds srand48 with the seed
// instead of the clock's second, and the engine's shared source is reseeded too. So a test that
// names a seed gets the same shuffles, picks and particles every run. On destruction the real
// sources come back (the engine's source keeps the host's fixed seed). One at a time.
class RandomStandIn {
public:
    explicit RandomStandIn(uint32_t seed);
    ~RandomStandIn();
    RandomStandIn(const RandomStandIn&) = delete;
    RandomStandIn& operator=(const RandomStandIn&) = delete;

    uint32_t seed() const { return _seed; }
    // How many values the random device gave and how often `randomize` ran while this stood in.
    int deviceCalls() const { return _deviceCalls; }
    int randomizeCalls() const { return _randomizeCalls; }

private:
    uint32_t _seed;
    std::mt19937 _device;
    int _deviceCalls = 0;
    int _randomizeCalls = 0;
};

}  // namespace testsupport

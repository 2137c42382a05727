#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The engine's shared random source. Seeded by the host (a fixed seed on the headless host) so that
// a headless run is repeatable. Engine thread only.
class Random {
public:
    static Random& shared();

    void seed(uint32_t seed) { _engine.seed(seed); }
    // Uniform in [0, 1).
    float uniform01() { return std::uniform_real_distribution<float>(0.f, 1.f)(_engine); }
    // Uniform in [-1, 1).
    float uniformMinus1To1() { return uniform01() * 2.f - 1.f; }
    // 0 .. n-1; 0 for n <= 0.
    int nextInt(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(_engine); }
    std::mt19937& engine() { return _engine; }

private:
    std::mt19937 _engine{5489u};
};

}  // namespace engine

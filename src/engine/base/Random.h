#pragma once
// Uniform random numbers on std::mt19937. One process-wide generator (shared()) for game code on
// the main thread, and independent generators for anyone who wants a reproducible sequence.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    Random();  // seeded from the system's entropy source
    explicit Random(std::uint32_t seed) : engine_(seed) {}

    static Random& shared();

    void initState(std::uint32_t seed) { engine_.seed(seed); }
    // An integer in [min, maxExclusive); min when the range is empty.
    int range(int min, int maxExclusive);
    // A float in [min, max], both ends included; the bounds may come in either order.
    float range(float min, float max);
    // A float in [0, 1], both ends included.
    float value();
    // A seed for a generator of its own (a shake's turns, a scramble's characters).
    std::uint32_t seed() { return static_cast<std::uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};

}  // namespace engine

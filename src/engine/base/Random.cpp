/*
 * Draws from one Mersenne Twister engine per object, so every call advances the sequence that
 * later calls see.
 */
#include "engine/base/Random.h"

#include <algorithm>

namespace engine {

Random::Random() : engine_(std::random_device{}()) {}

Random& Random::shared() {
    static Random random;
    return random;
}

int Random::range(int min, int maxExclusive) {
    // The distribution requires min <= max; this check also keeps maxExclusive - 1 from
    // overflowing.
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engine_);
}

float Random::value() {
    // Dividing by the largest draw (not by 2^32) makes both 0 and 1 reachable.
    return static_cast<float>(static_cast<double>(engine_()) / double(std::mt19937::max()));
}

float Random::range(float min, float max) {
    if (max < min) std::swap(min, max);
    double t = static_cast<double>(engine_()) / double(std::mt19937::max());
    // Working in double keeps max - min from overflowing for far-apart float bounds.
    double x = static_cast<double>(min) + (static_cast<double>(max) - static_cast<double>(min)) * t;
    return std::clamp(static_cast<float>(x), min, max);
}

}  // namespace engine

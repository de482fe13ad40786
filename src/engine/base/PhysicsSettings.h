#pragma once
// Process-wide physics settings: which pairs of the 32 layers collide. Every pair collides until
// told otherwise; the matrix is symmetric. Main thread only.
#include <array>
#include <cstdint>

namespace engine {

class PhysicsSettings {
public:
    static constexpr int kLayerCount = 32;

    static PhysicsSettings& instance() {
        static PhysicsSettings settings;
        return settings;
    }

    // Layers outside 0..31 are refused by the caller; here they are ignored.
    void ignoreLayerCollision(int layer1, int layer2, bool ignore = true) {
        if (!valid(layer1) || !valid(layer2)) return;
        setBit(layer1, layer2, ignore);
        setBit(layer2, layer1, ignore);
    }
    bool getIgnoreLayerCollision(int layer1, int layer2) const {
        return valid(layer1) && valid(layer2) && (ignored_[layer1] >> layer2 & 1u) != 0;
    }
    // The layers that `layer` collides with, as a mask.
    uint32_t collisionMask(int layer) const { return valid(layer) ? ~ignored_[layer] : 0u; }
    void resetLayerCollisions() { ignored_.fill(0); }

    static constexpr bool valid(int layer) { return layer >= 0 && layer < kLayerCount; }

private:
    void setBit(int row, int column, bool on) {
        if (on) ignored_[row] |= 1u << column;
        else ignored_[row] &= ~(1u << column);
    }
    std::array<uint32_t, kLayerCount> ignored_{};
};

}  // namespace engine

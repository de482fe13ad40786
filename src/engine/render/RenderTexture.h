#pragma once
// An image that cameras draw into instead of the screen, and that materials can then show.
// The pixels live on the device; the drawer makes them at the texture's first use and again
// when its size changes (version()).
#include "engine/scene/Object.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace engine {

class RenderTexture : public Object {
public:
    // Sizes are kept within 1..8192; depthBits is 0 (no depth buffer), 16 or 24.
    RenderTexture(int width, int height, int depthBits = 24, std::string name = "RenderTexture")
        : Object(std::move(name)) {
        setSize(width, height);
        depthBits_ = depthBits <= 0 ? 0 : depthBits <= 16 ? 16 : 24;
    }

    int width() const { return width_; }
    int height() const { return height_; }
    int depthBits() const { return depthBits_; }
    void setSize(int width, int height) {
        width_ = std::clamp(width, 1, 8192);
        height_ = std::clamp(height, 1, 8192);
        ++version_;
    }
    uint64_t version() const { return version_; }

private:
    int width_ = 1, height_ = 1, depthBits_ = 24;
    uint64_t version_ = 0;
};

}  // namespace engine

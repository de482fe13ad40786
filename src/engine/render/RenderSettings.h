#pragma once
// The scene-wide lighting of the 3-D renderer: ambient light, fog, and the baked lightmaps that
// renderers sample by their lightmap index. Process-wide like the scene it lights; main thread.
#include "engine/base/Math.h"
#include "engine/render/Texture2D.h"

#include <memory>
#include <vector>

namespace engine {

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct RenderSettings {
    Color ambientLight{0.2f, 0.2f, 0.2f, 1};
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;
    float fogStartDistance = 0, fogEndDistance = 300;
    // What cameras that clear to the sky show: a gradient from the horizon up to the zenith.
    Color skyHorizonColor{0.75f, 0.82f, 0.9f, 1};
    Color skyTopColor{0.3f, 0.5f, 0.85f, 1};

    static RenderSettings& current();
};

// One baked lightmap: its colour texture (and a direction texture, unused in the
// non-directional mode).
struct LightmapData {
    std::shared_ptr<Texture2D> lightmapColor;
    std::shared_ptr<Texture2D> lightmapDir;
};

struct LightmapSettings {
    enum class Mode { NonDirectional = 0, CombinedDirectional = 1 };
    Mode mode = Mode::NonDirectional;
    std::vector<LightmapData> lightmaps;

    static LightmapSettings& current();
};

}  // namespace engine

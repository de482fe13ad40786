#pragma once
// A light of the 3-D scene: directional (along its object's +Z, everywhere), point (from its
// position, fading to nothing at `range`) or spot (a cone of `spotAngle` degrees along +Z).
// Lit shaders take the brightest few lights that reach a renderer; the culling mask says which
// object layers a light lights.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

#include <algorithm>
#include <vector>

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light : public Component {
    QM_COMPONENT(Light)
public:
    Light();
    ~Light() override;

    LightType type() const { return type_; }
    void setType(LightType t) { type_ = t; }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    float intensity() const { return intensity_; }
    void setIntensity(float i) { intensity_ = std::max(0.0f, i); }
    float range() const { return range_; }
    void setRange(float r) { range_ = std::max(0.0f, r); }
    float spotAngle() const { return spotAngle_; }
    // Degrees, kept within 1..179.
    void setSpotAngle(float degrees) { spotAngle_ = std::clamp(degrees, 1.0f, 179.0f); }
    int cullingMask() const { return cullingMask_; }
    void setCullingMask(int mask) { cullingMask_ = mask; }
    bool lightsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask_ >> layer) & 1; }

    // Enabled lights on active objects, in enabling order.
    static const std::vector<Light*>& enabledLights();

protected:
    void onEnable() override;
    void onDisable() override;
    unsigned frameHooks() const override { return 0; }

private:
    LightType type_ = LightType::Point;
    Color color_{1, 1, 1, 1};
    float intensity_ = 1;
    float range_ = 10;
    float spotAngle_ = 30;
    int cullingMask_ = -1;
    bool listed_ = false;
};

}  // namespace engine

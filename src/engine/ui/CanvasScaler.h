#pragma once
// Sets the scale factor of the canvas on its object from the screen size: a constant factor,
// or one that scales a reference resolution to the screen, matching its width (match 0), its
// height (match 1) or a blend between them, averaged in log space so that 0.5 halves the
// difference of the two ratios fairly.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class CanvasScaler : public Component {
    QM_COMPONENT(CanvasScaler)
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;                  // ConstantPixelSize
    Vector2 referenceResolution{800, 600};  // ScaleWithScreenSize
    float matchWidthOrHeight = 0;           // 0 width .. 1 height

    // The factor for a screen of that size.
    float computeScaleFactor(Vector2 screen) const;
    // Hands the factor to the canvas (the UI system calls this every frame).
    void apply(Vector2 screen);

protected:
    unsigned frameHooks() const override { return 0; }
};

}  // namespace engine

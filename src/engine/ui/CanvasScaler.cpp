/*
 * Computes one canvas scale from the screen size and passes it to the Canvas on the same object,
 * doing nothing when there is none.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

float CanvasScaler::computeScaleFactor(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    // An empty size on either side would break the divisions and logarithms below, so it yields 1.
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1.0f;
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Reference 800x600 on a 1600x600 screen gives logs 1 and 0; match 0.5 blends them to 0.5, a
    // factor of about 1.41.
    float logWidth = std::log2(screen.x / referenceResolution.x);
    float logHeight = std::log2(screen.y / referenceResolution.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void CanvasScaler::apply(Vector2 screen) {
    if (auto* canvas = gameObject()->getComponent<Canvas>())
        canvas->setScaleFactor(computeScaleFactor(screen));
}

}  // namespace engine

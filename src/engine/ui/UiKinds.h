#pragma once
// What UI roles a component plays (rect transform, graphic, canvas group, ...), found once per
// component type and then looked up by the type's identity. The UI walks every object's
// components several times a frame; asking dynamic_cast each time would cost more than the
// rest of an unchanged frame.
#include "engine/scene/Component.h"

namespace engine {

enum UiKind : unsigned {
    KindRectTransform = 1u << 0,
    KindGraphic = 1u << 1,
    KindCanvasGroup = 1u << 2,
    KindRectMask = 1u << 3,
    KindRaycastFilter = 1u << 4,
    KindMeshModifier = 1u << 5,
    KindLayoutController = 1u << 6,
    KindLayoutElement = 1u << 7,
    KindCanvas = 1u << 8,
};

// Main thread only, like everything that walks the scene.
unsigned uiKindsOf(const Component& c);

}  // namespace engine

#pragma once
// The two roles of automatic layout. A layout element reports the size it would like; a layout
// controller sets rectangles. The UI system runs the controllers of each canvas every frame
// before meshes rebuild: size controllers (fitters) children first, so a parent measures
// children that already have their size, then arranging controllers (groups) parents first.
#include "engine/base/Math.h"

namespace engine {

class LayoutElement {
public:
    virtual ~LayoutElement() = default;
    virtual Vector2 preferredSize() const = 0;
};

class LayoutController {
public:
    virtual ~LayoutController() = default;
    enum class Phase { Size, Arrange };
    virtual Phase layoutPhase() const = 0;
    virtual void applyLayout() = 0;
};

}  // namespace engine

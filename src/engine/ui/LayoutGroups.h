#pragma once
// Automatic layout: HorizontalLayoutGroup places its active children in a row, and
// ContentSizeFitter sizes its rectangle to the preferred size of what its object holds (a
// layout group or a graphic).
#include "engine/scene/Component.h"
#include "engine/ui/Layout.h"
#include "engine/ui/text/TextGenerationSettings.h"

namespace engine {

class GameObject;

// Preferred size of an object: that of its first layout element, else its rectangle's size.
Vector2 preferredSizeOf(GameObject* object, const Component* except = nullptr);

class HorizontalLayoutGroup : public Component, public LayoutElement, public LayoutController {
    QM_COMPONENT(HorizontalLayoutGroup)
public:
    int paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    float spacing = 0;
    // Where the row sits in the rectangle when it does not fill it.
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    // Whether the group sets its children's widths and heights (to their preferred sizes) ...
    bool childControlWidth = false;
    bool childControlHeight = false;
    // ... and, when it does, stretches them to share the free room.
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    Vector2 preferredSize() const override;
    Phase layoutPhase() const override { return Phase::Arrange; }
    void applyLayout() override;

protected:
    unsigned frameHooks() const override { return 0; }

private:
    Vector2 childSize(GameObject* child) const;
};

class ContentSizeFitter : public Component, public LayoutController {
    QM_COMPONENT(ContentSizeFitter)
public:
    enum class FitMode { Unconstrained = 0, PreferredSize = 1 };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    Phase layoutPhase() const override { return Phase::Size; }
    void applyLayout() override;

protected:
    unsigned frameHooks() const override { return 0; }
};

}  // namespace engine

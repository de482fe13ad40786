#pragma once
// Automatic layout: HorizontalLayoutGroup and VerticalLayoutGroup place their active children in
// a row or a column (GridLayoutGroup, in GridLayoutGroup.h, in a grid), and ContentSizeFitter
// sizes its rectangle to the preferred size of what its object holds (a layout group or a
// graphic).
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Layout.h"
#include "engine/ui/text/TextGenerationSettings.h"

namespace engine {

class GameObject;

// Preferred size of an object: that of its first layout element, else its rectangle's size.
Vector2 preferredSizeOf(GameObject* object, const Component* except = nullptr);

// What every layout group has: the padding inside its rectangle, where its children sit in it
// when they do not fill it, and the children it places (the active ones with a rect transform,
// in order).
class LayoutGroup : public Component, public LayoutElement, public LayoutController {
public:
    int paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    Phase layoutPhase() const override { return Phase::Arrange; }

protected:
    unsigned frameHooks() const override { return 0; }
    template <class F>
    void forEachLaidOutChild(F&& f) const {
        for (Transform* t : transform()->children())
            if (t->gameObject()->activeSelf() && asRectTransform(t)) f(t->gameObject());
    }
    int laidOutChildCount() const;
    // Column and row of childAlignment as fractions: left/top 0, centre 0.5, right/bottom 1.
    Vector2 alignmentFractions() const;
    // Puts a child's rectangle of `size` with its top-left corner at `topLeft` (measured right
    // and down from the group's top-left corner); sets the size only on the axes asked.
    static void placeChild(GameObject* child, Vector2 topLeft, Vector2 size, bool setWidth, bool setHeight);
};

// A row (axis 0) or a column (axis 1) of children with spacing between them.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    // Whether the group sets its children's widths and heights (to their preferred sizes) ...
    bool childControlWidth = false;
    bool childControlHeight = false;
    // ... and, when it does, stretches them to share the free room.
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    Vector2 preferredSize() const override;
    void applyLayout() override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(int axis) : axis_(axis) {}

private:
    Vector2 childSize(GameObject* child) const;
    int axis_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    QM_COMPONENT(HorizontalLayoutGroup)
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(0) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    QM_COMPONENT(VerticalLayoutGroup)
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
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

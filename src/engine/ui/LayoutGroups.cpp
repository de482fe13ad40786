/*
 * Measures the children of a layout group and places them in a row or column, and fits an object's
 * own rectangle to its preferred size. Sizes come from preferredSizeOf, which a group calls for
 * its children and a fitter for its own object. A group's preferredSize sums what childSize gives,
 * and applyLayout works out the spare room from that sum before walking the same children again to
 * place them. The row and column cases share one code path, with axis_ picking x or y and the
 * cross axis being the other.
 */
#include "engine/ui/LayoutGroups.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

#include <algorithm>

namespace engine {

Vector2 preferredSizeOf(GameObject* object, const Component* except) {
    // The first enabled layout element in component order decides alone; later ones are not
    // combined with it. The cast result is used unchecked, so only types deriving from
    // LayoutElement may carry the kind bit.
    for (const auto& c : object->components())
        if ((uiKindsOf(*c) & KindLayoutElement) && c.get() != except && c->enabled() && !c->isDestroyed())
            return dynamic_cast<const LayoutElement*>(c.get())->preferredSize();
    // Without a layout element the current rectangle counts as the preferred size, so a fitter on
    // such an object changes nothing.
    RectTransform* rt = rectTransformOf(object);
    return rt ? Vector2{rt->rect().width, rt->rect().height} : Vector2{};
}

int LayoutGroup::laidOutChildCount() const {
    int n = 0;
    forEachLaidOutChild([&](GameObject*) { ++n; });
    return n;
}

Vector2 LayoutGroup::alignmentFractions() const {
    int i = static_cast<int>(childAlignment);
    // Column and row of a 3 by 3 grid, as fractions from the left and the top: value 5 gives {1,
    // 0.5}, the right edge at mid-height.
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

void LayoutGroup::placeChild(GameObject* child, Vector2 topLeft, Vector2 size, bool setWidth, bool setHeight) {
    RectTransform* rt = rectTransformOf(child);
    // Children are placed from the group's top-left corner.
    rt->setAnchorMin({0, 1});
    rt->setAnchorMax({0, 1});
    if (setWidth) rt->setSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
    if (setHeight) rt->setSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
    Vector2 pivot = rt->pivot();
    // The anchored position locates the pivot, with y pointing up, hence the minus. A 100 by 40
    // child at topLeft {10, 20} with a centred pivot lands at {60, -40}.
    rt->setAnchoredPosition({topLeft.x + pivot.x * size.x, -(topLeft.y + (1 - pivot.y) * size.y)});
}

namespace {
float& along(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float along(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

Vector2 HorizontalOrVerticalLayoutGroup::childSize(GameObject* child) const {
    RectTransform* rt = rectTransformOf(child);
    Vector2 current{rt->rect().width, rt->rect().height};
    Vector2 preferred = preferredSizeOf(child);
    return {childControlWidth ? preferred.x : current.x, childControlHeight ? preferred.y : current.y};
}

Vector2 HorizontalOrVerticalLayoutGroup::preferredSize() const {
    const int cross = 1 - axis_;
    Vector2 total{};
    int n = 0;
    forEachLaidOutChild([&](GameObject* child) {
        Vector2 s = childSize(child);
        along(total, axis_) += along(s, axis_);
        along(total, cross) = std::max(along(total, cross), along(s, cross));
        ++n;
    });
    // Gaps lie only between children; with no children the result is the padding alone.
    if (n > 1) along(total, axis_) += spacing * static_cast<float>(n - 1);
    return {total.x + static_cast<float>(paddingLeft + paddingRight),
            total.y + static_cast<float>(paddingTop + paddingBottom)};
}

void HorizontalOrVerticalLayoutGroup::applyLayout() {
    RectTransform* own = rectTransformOf(gameObject());
    if (!own) return;
    const int n = laidOutChildCount();
    if (n == 0) return;
    const int cross = 1 - axis_;
    const Rect r = own->rect();
    const Vector2 padding{static_cast<float>(paddingLeft + paddingRight),
                          static_cast<float>(paddingTop + paddingBottom)};
    const Vector2 start{static_cast<float>(paddingLeft), static_cast<float>(paddingTop)};
    const Vector2 inner = Vector2{r.width, r.height} - padding;
    const Vector2 preferred = preferredSize();
    const bool control[2] = {childControlWidth, childControlHeight};
    const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
    // Both terms exclude padding, but the preferred one includes spacing. An inner width of 300
    // with three children of 80 and spacing 10 leaves 300 - 260 = 40.
    const float free = along(inner, axis_) - (along(preferred, axis_) - along(padding, axis_));
    const float extra =
        control[axis_] && expand[axis_] && free > 0 ? free / static_cast<float>(n) : 0;
    const Vector2 align = alignmentFractions();
    // Spare room is either shared among the children or used to align the whole run, not both.
    // When the children overflow, free is negative and the run starts at the padding.
    float position = along(start, axis_) + (extra > 0 ? 0 : std::max(free, 0.0f) * along(align, axis_));
    forEachLaidOutChild([&](GameObject* child) {
        Vector2 size = childSize(child);
        along(size, axis_) += extra;
        // Stretches a child to the inner size but does not shrink one that is already larger.
        if (control[cross] && expand[cross]) along(size, cross) = std::max(along(size, cross), along(inner, cross));
        Vector2 topLeft;
        along(topLeft, axis_) = position;
        along(topLeft, cross) =
            along(start, cross) + (along(inner, cross) - along(size, cross)) * along(align, cross);
        placeChild(child, topLeft, size, childControlWidth, childControlHeight);
        position += along(size, axis_) + spacing;
    });
}

void ContentSizeFitter::applyLayout() {
    RectTransform* rt = rectTransformOf(gameObject());
    if (!rt || (horizontalFit == FitMode::Unconstrained && verticalFit == FitMode::Unconstrained)) return;
    Vector2 preferred = preferredSizeOf(gameObject(), this);
    if (horizontalFit == FitMode::PreferredSize && rt->rect().width != preferred.x)
        rt->setSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, preferred.x);
    if (verticalFit == FitMode::PreferredSize && rt->rect().height != preferred.y)
        rt->setSizeWithCurrentAnchors(RectTransform::Axis::Vertical, preferred.y);
}

}  // namespace engine

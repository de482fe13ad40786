#include "engine/ui/LayoutGroups.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

#include <algorithm>

namespace engine {

Vector2 preferredSizeOf(GameObject* object, const Component* except) {
    for (const auto& c : object->components())
        if ((uiKindsOf(*c) & KindLayoutElement) && c.get() != except && c->enabled() && !c->isDestroyed())
            return dynamic_cast<const LayoutElement*>(c.get())->preferredSize();
    RectTransform* rt = rectTransformOf(object);
    return rt ? Vector2{rt->rect().width, rt->rect().height} : Vector2{};
}

namespace {

template <class F>
void forEachLaidOutChild(const Component& group, F&& f) {
    for (Transform* t : group.transform()->children())
        if (t->gameObject()->activeSelf() && asRectTransform(t)) f(t->gameObject());
}

// Column and row of an alignment as fractions: left/top 0, centre 0.5, right/bottom 1.
Vector2 alignmentFractions(TextAnchor a) {
    int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

}  // namespace

Vector2 HorizontalLayoutGroup::childSize(GameObject* child) const {
    RectTransform* rt = rectTransformOf(child);
    Vector2 current{rt->rect().width, rt->rect().height};
    Vector2 preferred = preferredSizeOf(child);
    return {childControlWidth ? preferred.x : current.x, childControlHeight ? preferred.y : current.y};
}

Vector2 HorizontalLayoutGroup::preferredSize() const {
    float width = 0, height = 0;
    int n = 0;
    forEachLaidOutChild(*this, [&](GameObject* child) {
        Vector2 s = childSize(child);
        width += s.x;
        height = std::max(height, s.y);
        ++n;
    });
    if (n > 1) width += spacing * static_cast<float>(n - 1);
    return {width + static_cast<float>(paddingLeft + paddingRight),
            height + static_cast<float>(paddingTop + paddingBottom)};
}

void HorizontalLayoutGroup::applyLayout() {
    RectTransform* own = rectTransformOf(gameObject());
    if (!own) return;
    Rect r = own->rect();
    float innerWidth = r.width - static_cast<float>(paddingLeft + paddingRight);
    float innerHeight = r.height - static_cast<float>(paddingTop + paddingBottom);
    Vector2 preferred = preferredSize();
    int n = 0;
    forEachLaidOutChild(*this, [&](GameObject*) { ++n; });
    if (n == 0) return;
    float free = innerWidth - (preferred.x - static_cast<float>(paddingLeft + paddingRight));
    float extra = childControlWidth && childForceExpandWidth && free > 0 ? free / static_cast<float>(n) : 0;
    Vector2 align = alignmentFractions(childAlignment);
    float x = static_cast<float>(paddingLeft) + (extra > 0 ? 0 : std::max(free, 0.0f) * align.x);
    forEachLaidOutChild(*this, [&](GameObject* child) {
        RectTransform* rt = rectTransformOf(child);
        Vector2 size = childSize(child);
        size.x += extra;
        if (childControlHeight && childForceExpandHeight) size.y = std::max(size.y, innerHeight);
        float y = static_cast<float>(paddingTop) + (innerHeight - size.y) * align.y;
        // Children are placed from the group's top-left corner.
        rt->setAnchorMin({0, 1});
        rt->setAnchorMax({0, 1});
        if (childControlWidth) rt->setSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, size.x);
        if (childControlHeight) rt->setSizeWithCurrentAnchors(RectTransform::Axis::Vertical, size.y);
        Vector2 pivot = rt->pivot();
        rt->setAnchoredPosition({x + pivot.x * size.x, -(y + (1 - pivot.y) * size.y)});
        x += size.x + spacing;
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

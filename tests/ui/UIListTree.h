#pragma once
// A list's object tree as UIList expects it, under `parent`: the list's object (inactive until
// start(), so that settings can be set before it initialises), its view with a scroll view, the
// content and the item template, all anchored and pivoted at the top-left corner.
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "ui/UIList.h"

namespace quillmoor::testing {

struct UIListTree {
    UIListTree(engine::Scene& scene, engine::Transform* parent, engine::Vector2 viewSize, engine::Vector2 itemSize) {
        auto make = [&](const char* name, engine::Transform* under, engine::Vector2 size) {
            auto* go = engine::GameObject::create<engine::RectTransform>(scene, name);
            if (under) go->transform()->setParent(under, false);
            auto* rt = engine::rectTransformOf(go);
            rt->setAnchorMin({0, 1});
            rt->setAnchorMax({0, 1});
            rt->setPivot({0, 1});
            rt->setSizeDelta(size);
            rt->setAnchoredPosition({0, 0});
            return go;
        };
        root = make("List", parent, viewSize);
        root->setActive(false);
        view = make("View", root->transform(), viewSize);
        scroll = view->addComponent<engine::ScrollRect>();
        content = make("Content", view->transform(), viewSize);
        scroll->content = engine::rectTransformOf(content);
        scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
        scroll->inertia = false;
        item = make("Item", content->transform(), itemSize);
        list = root->addComponent<UIList>();
    }
    // Activates the list's object: the list initialises.
    UIList& start() {
        root->setActive(true);
        return *list;
    }
    void scrollTo(engine::Vector2 anchored) { engine::rectTransformOf(content)->setAnchoredPosition(anchored); }

    engine::GameObject* root = nullptr;
    engine::GameObject* view = nullptr;
    engine::GameObject* content = nullptr;
    engine::GameObject* item = nullptr;
    engine::ScrollRect* scroll = nullptr;
    UIList* list = nullptr;
};

}  // namespace quillmoor::testing

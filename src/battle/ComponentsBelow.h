#pragma once
// The components of one type on an object and its descendants, parents before children; with
// activeOnly, objects that are not active (and all below them) are left out.
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <vector>

namespace quillmoor {

template <class T>
void collectComponentsBelow(const engine::GameObject& object, bool activeOnly, std::vector<T*>& out) {
    if (activeOnly && !object.activeInHierarchy()) return;
    for (const auto& component : object.components())
        if (auto* c = dynamic_cast<T*>(component.get()); c && !c->isDestroyed()) out.push_back(c);
    for (engine::Transform* child : object.transform()->children()) collectComponentsBelow(*child->gameObject(), activeOnly, out);
}

template <class T>
std::vector<T*> componentsBelow(const engine::GameObject& object, bool activeOnly) {
    std::vector<T*> out;
    collectComponentsBelow(object, activeOnly, out);
    return out;
}

}  // namespace quillmoor

/*
 * Answers lookups of component types and their fields by name, and turns field kinds into readable
 * names. The types sit in one process-wide map, which registers Transform as it is built.
 * Registration goes through entry(), which finds or creates the slot that add() then fills, while
 * find() and typeNames() only read.
 */
#include "engine/scene/ComponentRegistry.h"

namespace engine {

std::string_view fieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "float";
        case FieldKind::Double: return "double";
        case FieldKind::String: return "string";
        case FieldKind::Vector2: return "Vector2";
        case FieldKind::Vector3: return "Vector3";
        case FieldKind::Vector4: return "Vector4";
        case FieldKind::Color: return "Color";
        case FieldKind::Quaternion: return "Quaternion";
        case FieldKind::Rect: return "Rect";
        case FieldKind::List: return "list";
        case FieldKind::Ref: return "reference";
    }
    return "?";
}

const FieldInfo* ComponentType::field(std::string_view name) const {
    // The builder replaces a field added under an existing name, so the first match is the only
    // one.
    for (const FieldInfo& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry registry;
    return registry;
}

ComponentRegistry::ComponentRegistry() { add<Transform>("Transform"); }

ComponentType& ComponentRegistry::entry(std::string name) {
    // A name registered again gets its existing object back, so pointers from find() stay valid
    // while the contents change.
    auto it = types_.find(name);
    if (it == types_.end()) {
        auto type = std::make_unique<ComponentType>();
        // Copied, because the name itself is moved into the map key next.
        type->name_ = name;
        it = types_.emplace(std::move(name), std::move(type)).first;
    }
    return *it->second;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ComponentRegistry::typeNames() const {
    std::vector<std::string> names;
    for (auto& [name, type] : types_) names.push_back(name);
    return names;
}

}  // namespace engine

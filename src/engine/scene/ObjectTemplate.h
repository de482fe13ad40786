#pragma once
// The stored form of a tree of objects (what a scene editor saves), as JSON:
//
//   {"name": "Panel", "active": true, "layer": 5, "tag": "Untagged",
//    "transform": {"type": "Transform", "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//                  "fields": {...}},
//    "components": [{"type": "Mover", "enabled": true,
//                    "fields": {"speed": 2.5, "target": {"ref": "Body/Hand"}}}],
//    "children": [ {...the same form...} ]}
//
// Every key but "name" is optional; rotation is Euler degrees; "fields" of the transform are
// those its registered (derived) type declares. A reference is {"ref": path} with a path of
// child names relative to the template's root ("" is the root) or null; a reference to a
// component points at the first component of the field's type on that object. Types and fields
// come from ComponentRegistry; parse checks them all, so instantiate only fails on references
// to a component type that the target object turns out not to have (logged, left unset).
#include "engine/base/Math.h"
#include "engine/scene/ComponentRegistry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;
class Transform;
class GameObject;
struct TemplateParseResult;

class ObjectTemplate {
public:
    // Never throws; any input gives a template or an error text such as
    // "template Panel: component 'Foo': unknown type".
    static TemplateParseResult parse(std::string_view json);

    // Builds the objects (all inactive), sets fields and references, then activates them as the
    // template says, so awake sees the fields. Returns the new root.
    GameObject* instantiate(Scene& scene, Transform* parent = nullptr) const;

    const std::string& name() const { return root_.name; }

private:
    struct FieldSetting {
        const FieldInfo* field = nullptr;
        FieldValue value;
        std::optional<std::string> refPath;  // set for a reference that is not null
        // For a list of references: each entry's path, none for a null entry.
        std::optional<std::vector<std::optional<std::string>>> refPaths;
    };
    struct ComponentNode {
        const ComponentType* type = nullptr;
        bool enabled = true;
        std::vector<FieldSetting> fields;
    };
    struct Node {
        std::string name;
        bool active = true;
        int layer = 0;
        std::string tag = "Untagged";
        const ComponentType* transformType = nullptr;  // null: a plain Transform
        Vector3 position{}, rotation{}, scale{1, 1, 1};
        std::vector<FieldSetting> transformFields;
        std::vector<ComponentNode> components;
        std::vector<Node> children;
    };
    friend class TemplateParser;
    Node root_;
};

struct TemplateParseResult {
    std::optional<ObjectTemplate> value;
    std::string error;
    bool ok() const { return value.has_value(); }
};

}  // namespace engine

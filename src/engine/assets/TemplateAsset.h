#pragma once
// An object template stored in a bundle (a ".template" entry holding the template's JSON), from
// which scripts and the shell instantiate screens and battle objects.
#include "engine/scene/ObjectTemplate.h"

#include <string>

namespace engine {

class TemplateAsset : public Object {
public:
    static constexpr const char* kTypeName = "ObjectTemplate";
    static constexpr const char* kExtension = ".template";

    TemplateAsset(std::string name, ObjectTemplate objectTemplate)
        : Object(std::move(name)), template_(std::move(objectTemplate)) {}

    const ObjectTemplate& objectTemplate() const { return template_; }
    GameObject* instantiate(Scene& scene, Transform* parent = nullptr) const {
        return template_.instantiate(scene, parent);
    }

private:
    ObjectTemplate template_;
};

}  // namespace engine

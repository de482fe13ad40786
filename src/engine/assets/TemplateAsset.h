#pragma once
// An object template stored in a bundle (a ".template" entry holding the template's JSON), from
// which scripts and the shell instantiate screens and battle objects. It remembers the bundle it
// was loaded from, and instantiates as that bundle's (AssetBundle::current()), so that the asset
// names in its fields (materials, meshes) are found among that bundle's entries.
#include "engine/assets/AssetBundle.h"
#include "engine/scene/ObjectTemplate.h"

#include <memory>

#include <string>

namespace engine {

class TemplateAsset : public Object {
public:
    static constexpr const char* kTypeName = "ObjectTemplate";
    static constexpr const char* kExtension = ".template";

    TemplateAsset(std::string name, ObjectTemplate objectTemplate)
        : Object(std::move(name)), template_(std::move(objectTemplate)) {
        if (AssetBundle* bundle = AssetBundle::current())
            bundle_ = std::static_pointer_cast<AssetBundle>(bundle->weak_from_this().lock());
    }

    const ObjectTemplate& objectTemplate() const { return template_; }
    GameObject* instantiate(Scene& scene, Transform* parent = nullptr) const {
        std::shared_ptr<AssetBundle> bundle = bundle_.lock();
        AssetBundle::CurrentScope scope(bundle && !bundle->isDestroyed() ? bundle.get() : nullptr);
        return template_.instantiate(scene, parent);
    }

private:
    ObjectTemplate template_;
    std::weak_ptr<AssetBundle> bundle_;
};

}  // namespace engine

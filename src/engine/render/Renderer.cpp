#include "engine/render/Renderer.h"

#include "engine/assets/AssetBundle.h"
#include "engine/base/Log.h"
#include "engine/render/SortingLayers.h"

namespace engine {

namespace {

std::vector<Renderer*>& enabledList() {
    static std::vector<Renderer*> list;
    return list;
}

}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() { unlist(); }

const std::vector<Renderer*>& Renderer::enabledRenderers() { return enabledList(); }

void Renderer::onEnable() {
    if (listSlot_ >= 0) return;
    listSlot_ = static_cast<int>(enabledList().size());
    enabledList().push_back(this);
}

void Renderer::onDisable() { unlist(); }

void Renderer::onDestroy() { unlist(); }

void Renderer::unlist() {
    if (listSlot_ < 0) return;
    // Keeps the enabling order: renderers at the same depth and queue draw in that order.
    auto& list = enabledList();
    list.erase(list.begin() + listSlot_);
    for (size_t i = static_cast<size_t>(listSlot_); i < list.size(); ++i) list[i]->listSlot_ = static_cast<int>(i);
    listSlot_ = -1;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    sharedMaterials_ = std::move(materials);
    ownMaterials_.clear();
    materialNames_.clear();
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return sharedMaterials_.empty() ? nullptr : sharedMaterials_.front();
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
    std::vector<std::shared_ptr<Material>> list = sharedMaterials_;
    if (list.empty()) list.push_back(std::move(material));
    else list.front() = std::move(material);
    setSharedMaterials(std::move(list));
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    if (ownMaterials_.size() != sharedMaterials_.size()) {
        ownMaterials_.resize(sharedMaterials_.size());
        for (size_t i = 0; i < sharedMaterials_.size(); ++i)
            if (!ownMaterials_[i] && sharedMaterials_[i]) ownMaterials_[i] = sharedMaterials_[i]->clone();
    }
    return ownMaterials_;
}

std::shared_ptr<Material> Renderer::material() {
    const auto& own = materials();
    return own.empty() ? nullptr : own.front();
}

void Renderer::setMaterial(std::shared_ptr<Material> material) {
    materials();
    if (ownMaterials_.empty()) {
        sharedMaterials_.push_back(material);
        ownMaterials_.push_back(std::move(material));
    } else {
        ownMaterials_.front() = std::move(material);
    }
}

Material* Renderer::materialForDrawing(int index) const {
    const auto& list = ownMaterials_.empty() ? sharedMaterials_ : ownMaterials_;
    if (list.empty()) return nullptr;
    size_t i = std::min(static_cast<size_t>(std::max(index, 0)), list.size() - 1);
    return list[i].get();
}

Material* Renderer::materialWithMainTexture(const std::shared_ptr<Texture2D>& texture) {
    Material* base = materialForDrawing(0);
    if (!base || !texture || base->mainTexture() == texture) return base;
    if (!textured_ || texturedFrom_.lock().get() != base || texturedFromVersion_ != base->version() ||
        textured_->mainTexture() != texture) {
        textured_ = base->clone();
        textured_->setMainTexture(texture);
        texturedFrom_ = base->weak_from_this();
        texturedFromVersion_ = base->version();
    }
    return textured_.get();
}

std::string Renderer::sortingLayerName() const { return std::string(SortingLayers::nameOf(sortingLayerId_)); }

void Renderer::setSortingLayerName(const std::string& name) {
    int id = SortingLayers::idOf(name);
    if (id < 0) {
        log::error("no sorting layer \"{}\"", name);
        return;
    }
    sortingLayerId_ = id;
}

Renderer::MaterialLoader& Renderer::materialLoader() {
    // Names of the bundle being instantiated from (see RenderAssets.h).
    static MaterialLoader loader = [](const std::string& name) -> std::shared_ptr<Material> {
        AssetBundle* bundle = AssetBundle::current();
        if (!bundle) {
            log::error("no material \"{}\": names are looked up in the bundle a template comes from, and this is none",
                       name);
            return nullptr;
        }
        auto material = bundle->loadAsset<Material>(name);
        if (!material) log::error("no material \"{}\" in bundle {}", name, bundle->path());
        return material;
    };
    return loader;
}

void Renderer::setMaterialNames(std::vector<std::string> names) {
    std::vector<std::shared_ptr<Material>> list;
    list.reserve(names.size());
    for (const std::string& n : names) list.push_back(n.empty() ? nullptr : materialLoader()(n));
    setSharedMaterials(std::move(list));
    materialNames_ = std::move(names);
}

}  // namespace engine

/*
 * Keeps the list of enabled renderers and the materials of each one, and lets clips animate the
 * first material. A renderer draws with its shared materials until material(), materials(),
 * setMaterial() or an animated write makes its own list; from then on materialForDrawing picks
 * from that list, until setSharedMaterials drops it. Clips first turn a property name into a
 * channel number with animatedChannel, then read and write by number. Material names from
 * templates pass through materialLoader and end up as shared materials.
 */
#include "engine/render/Renderer.h"

#include "engine/assets/AssetBundle.h"
#include "engine/base/Log.h"
#include "engine/render/SortingLayers.h"

namespace engine {

namespace {

// Never destroyed: an engine that static storage owns (a tool's, a fuzz target's) destroys its
// renderers at exit, whatever the order of static destruction.
std::vector<Renderer*>& enabledList() {
    static auto* list = new std::vector<Renderer*>;
    return *list;
}

}  // namespace

Renderer::Renderer() = default;

// The list holds plain pointers, so a renderer must leave it before its memory goes, even if it
// was never disabled.
Renderer::~Renderer() { unlist(); }

// This is the live list, not a copy: enabling or disabling a renderer during a walk changes the
// vector being walked.
const std::vector<Renderer*>& Renderer::enabledRenderers() { return enabledList(); }

void Renderer::onEnable() {
    // A slot of 0 or more means already listed; a second enabling must not add the renderer twice.
    if (listSlot_ >= 0) return;
    listSlot_ = static_cast<int>(enabledList().size());
    enabledList().push_back(this);
}

void Renderer::onDisable() { unlist(); }

void Renderer::onDestroy() { unlist(); }

void Renderer::unlist() {
    // Disabling, destroying and the destructor all come here, so the later calls must find nothing
    // to do.
    if (listSlot_ < 0) return;
    // Keeps the enabling order: renderers at the same depth and queue draw in that order.
    auto& list = enabledList();
    // Every later renderer moves down one and its stored slot must follow: with A, B, C at 0, 1,
    // 2, removing B puts C at 1. A stale slot would erase the wrong renderer next time.
    list.erase(list.begin() + listSlot_);
    for (size_t i = static_cast<size_t>(listSlot_); i < list.size(); ++i) list[i]->listSlot_ = static_cast<int>(i);
    listSlot_ = -1;
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    sharedMaterials_ = std::move(materials);
    // Own copies come from the old materials and would hide the new ones in materialForDrawing.
    // The names go too, as they no longer tell where the materials came from.
    ownMaterials_.clear();
    materialNames_.clear();
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return sharedMaterials_.empty() ? nullptr : sharedMaterials_.front();
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
    // Works on a copy of the list so that the other sub-meshes keep their shared materials;
    // setSharedMaterials then drops the own copies of all of them, not just the first.
    std::vector<std::shared_ptr<Material>> list = sharedMaterials_;
    if (list.empty()) list.push_back(std::move(material));
    else list.front() = std::move(material);
    setSharedMaterials(std::move(list));
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    // Equal sizes mean the copies are already made. Otherwise all are cloned at once, even when
    // the caller wants only the first; a null shared material leaves a null in its place, so
    // indices still match.
    if (ownMaterials_.size() != sharedMaterials_.size()) {
        ownMaterials_.resize(sharedMaterials_.size());
        for (size_t i = 0; i < sharedMaterials_.size(); ++i)
            if (!ownMaterials_[i] && sharedMaterials_[i]) ownMaterials_[i] = sharedMaterials_[i]->clone();
    }
    return ownMaterials_;
}

namespace {

// A colour property as drawn: "_Color" is white while unset.
Color colorProperty(const Material& material, std::string_view name) {
    return name == "_Color" ? material.color() : material.getColor(name);
}

// Gives a reference, so that a writer can change one element of its local value before setting the
// whole colour or vector back.
float& element(Color& c, int i) { return i == 0 ? c.r : i == 1 ? c.g : i == 2 ? c.b : c.a; }
float& element(Vector4& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w; }

}  // namespace

// Gives -1 when there is no first material or it lacks the property. "material._Color.g" loses its
// prefix and becomes "_Color.g"; the dot at 6 with one letter after it gives property "_Color" and
// element 1, the place of g in "rgba".
int Renderer::animatedChannel(std::string_view name) {
    constexpr std::string_view prefix = "material.";
    const Material* shared = materialForDrawing(0);
    if (!shared || name.substr(0, prefix.size()) != prefix) return -1;
    name.remove_prefix(prefix.size());
    MaterialChannel channel{MaterialChannel::Float, std::string(name), -1};
    // The whole name is tried as a float first, so a float property with a dot in its name is not
    // taken for an element.
    if (!shared->floats().contains(name)) {
        size_t dot = name.rfind('.');
        if (dot == std::string_view::npos || dot + 2 != name.size()) return -1;
        std::string_view property = name.substr(0, dot);
        size_t rgba = std::string_view("rgba").find(name.back()), xyzw = std::string_view("xyzw").find(name.back());
        if (rgba != std::string_view::npos && (property == "_Color" || shared->colors().contains(property)))
            channel = {MaterialChannel::Color, std::string(property), static_cast<int>(rgba)};
        else if (xyzw != std::string_view::npos && shared->vectors().contains(property))
            channel = {MaterialChannel::Vector, std::string(property), static_cast<int>(xyzw)};
        else
            return -1;
    }
    // The same property and element get the same number again. Entries are only ever added, so
    // numbers already given out stay valid: the first is 16777216, the next 16777217.
    for (size_t i = 0; i < materialChannels_.size(); ++i) {
        const MaterialChannel& known = materialChannels_[i];
        if (known.kind == channel.kind && known.property == channel.property && known.element == channel.element)
            return kMaterialChannels + static_cast<int>(i);
    }
    materialChannels_.push_back(std::move(channel));
    return kMaterialChannels + static_cast<int>(materialChannels_.size() - 1);
}

float Renderer::animatedChannelValue(int channel) const {
    const Material* m = materialForDrawing(0);
    size_t index = static_cast<size_t>(channel - kMaterialChannels);
    // The index was made by an unsigned cast, so a channel below the base is checked for on its
    // own; a derived renderer's channel reads as 0 here.
    if (!m || channel < kMaterialChannels || index >= materialChannels_.size()) return 0;
    const MaterialChannel& c = materialChannels_[index];
    switch (c.kind) {
    case MaterialChannel::Float: return m->getFloat(c.property);
    case MaterialChannel::Color: {
        Color color = colorProperty(*m, c.property);
        return element(color, c.element);
    }
    case MaterialChannel::Vector: {
        Vector4 v = m->getVector(c.property);
        return element(v, c.element);
    }
    }
    return 0;
}

void Renderer::setAnimatedChannelValue(int channel, float value) {
    size_t index = static_cast<size_t>(channel - kMaterialChannels);
    if (channel < kMaterialChannels || index >= materialChannels_.size()) return;
    const MaterialChannel& c = materialChannels_[index];
    // Never the shared asset: the first write makes this renderer's own copy.
    std::shared_ptr<Material> m = material();
    if (!m) return;
    switch (c.kind) {
    case MaterialChannel::Float: m->setFloat(c.property, value); break;
    case MaterialChannel::Color: {
        // Reads the whole colour first, because only one element is animated and the other three
        // must keep their values.
        Color color = colorProperty(*m, c.property);
        element(color, c.element) = value;
        m->setColor(c.property, color);
        break;
    }
    case MaterialChannel::Vector: {
        Vector4 v = m->getVector(c.property);
        element(v, c.element) = value;
        m->setVector(c.property, v);
        break;
    }
    }
}

std::shared_ptr<Material> Renderer::material() {
    const auto& own = materials();
    return own.empty() ? nullptr : own.front();
}

void Renderer::setMaterial(std::shared_ptr<Material> material) {
    // Makes copies for the other sub-meshes first, so that only the front is replaced and the own
    // list stays as long as the shared one.
    materials();
    if (ownMaterials_.empty()) {
        // With no materials at all, the new one goes into both lists; if only the own list grew,
        // the next materials() call would see unequal sizes and shrink it to nothing.
        sharedMaterials_.push_back(material);
        ownMaterials_.push_back(std::move(material));
    } else {
        ownMaterials_.front() = std::move(material);
    }
}

Material* Renderer::materialForDrawing(int index) const {
    const auto& list = ownMaterials_.empty() ? sharedMaterials_ : ownMaterials_;
    if (list.empty()) return nullptr;
    // A negative index counts as 0 and one past the end as the last: with two materials, 5 gives
    // 1. The empty check above must come first, since size() - 1 would wrap around.
    size_t i = std::min(static_cast<size_t>(std::max(index, 0)), list.size() - 1);
    return list[i].get();
}

Material* Renderer::materialWithMainTexture(const std::shared_ptr<Texture2D>& texture) {
    Material* base = materialForDrawing(0);
    // A null texture also gives the material unchanged.
    if (!base || !texture || base->mainTexture() == texture) return base;
    // The copy is reused only while it comes from the same material, at the same version, with the
    // same texture. The weak pointer gives null once the old material is gone, so a new one at the
    // same address is not mistaken for it.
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

// Gives a reference to the stored function, so assigning to it changes the lookup for all
// renderers.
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
    // An empty or unknown name still takes a null place, which keeps later materials on their
    // sub-meshes.
    for (const std::string& n : names) list.push_back(n.empty() ? nullptr : materialLoader()(n));
    setSharedMaterials(std::move(list));
    // Must follow setSharedMaterials, which clears the names.
    materialNames_ = std::move(names);
}

}  // namespace engine

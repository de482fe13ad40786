/*
 * Keeps a material's properties in one map per kind and counts the changes made to them. A getter
 * looks the name up and falls back to a fixed value without adding an entry; a setter overwrites
 * or inserts, then raises version_. The texture setters all go through slot(), so picture, scale
 * and offset can be set in any order.
 */
#include "engine/render/Material.h"

namespace engine {

Material::Material(std::string shaderName) : Object("Material"), shaderName_(std::move(shaderName)) {}

bool Material::hasProperty(std::string_view name) const {
    // A texture slot made just by setting a scale or offset counts too, even while it holds no
    // picture.
    return floats_.contains(name) || colors_.contains(name) || vectors_.contains(name) || textures_.contains(name);
}

float Material::getFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::setFloat(std::string_view name, float value) {
    // The maps compare a string_view directly, so a std::string key is built for a new name alone.
    if (auto it = floats_.find(name); it != floats_.end()) it->second = value;
    else floats_.emplace(std::string(name), value);
    // Grows even when the new value equals the old one.
    ++version_;
}

Color Material::getColor(std::string_view name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::clear() : it->second;
}

void Material::setColor(std::string_view name, Color value) {
    if (auto it = colors_.find(name); it != colors_.end()) it->second = value;
    else colors_.emplace(std::string(name), value);
    ++version_;
}

Vector4 Material::getVector(std::string_view name) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? Vector4{} : it->second;
}

void Material::setVector(std::string_view name, Vector4 value) {
    if (auto it = vectors_.find(name); it != vectors_.end()) it->second = value;
    else vectors_.emplace(std::string(name), value);
    ++version_;
}

// Adds a slot with scale 1, 1 and offset 0, 0 when the name is new. The reference survives later
// insertions, since std::map does not move its nodes.
Material::TextureSlot& Material::slot(std::string_view name) {
    auto it = textures_.find(name);
    if (it == textures_.end()) it = textures_.emplace(std::string(name), TextureSlot{}).first;
    return it->second;
}

std::shared_ptr<Texture2D> Material::getTexture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.texture;
}

void Material::setTexture(std::string_view name, std::shared_ptr<Texture2D> texture) {
    TextureSlot& s = slot(name);
    s.texture = std::move(texture);
    // A render texture left here would be sampled instead of the new texture. Scale and offset
    // stay.
    s.renderTexture.reset();
    ++version_;
}

std::shared_ptr<RenderTexture> Material::getRenderTexture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.renderTexture;
}

void Material::setRenderTexture(std::string_view name, std::shared_ptr<RenderTexture> texture) {
    TextureSlot& s = slot(name);
    s.renderTexture = std::move(texture);
    s.texture.reset();
    ++version_;
}

Vector2 Material::getTextureScale(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? Vector2{1, 1} : it->second.scale;
}

void Material::setTextureScale(std::string_view name, Vector2 scale) {
    slot(name).scale = scale;
    ++version_;
}

Vector2 Material::getTextureOffset(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? Vector2{0, 0} : it->second.offset;
}

void Material::setTextureOffset(std::string_view name, Vector2 offset) {
    slot(name).offset = offset;
    ++version_;
}

// Not the same as getColor("_Color"), which reads transparent black when the tint is unset.
Color Material::color() const {
    auto it = colors_.find("_Color");
    return it == colors_.end() ? Color::white() : it->second;
}

// The slots copy shared pointers, so both materials show the same textures. Name and version are
// not carried over: the clone's count starts afresh and cannot be compared with this one's.
std::shared_ptr<Material> Material::clone() const {
    auto copy = std::make_shared<Material>(shaderName_);
    copy->floats_ = floats_;
    copy->colors_ = colors_;
    copy->vectors_ = vectors_;
    copy->textures_ = textures_;
    copy->renderQueue_ = renderQueue_;
    return copy;
}

}  // namespace engine

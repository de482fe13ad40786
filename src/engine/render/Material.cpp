#include "engine/render/Material.h"

namespace engine {

Material::Material(std::string shaderName) : Object("Material"), shaderName_(std::move(shaderName)) {}

bool Material::hasProperty(std::string_view name) const {
    return floats_.contains(name) || colors_.contains(name) || textures_.contains(name);
}

float Material::getFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::setFloat(std::string_view name, float value) {
    floats_.insert_or_assign(std::string(name), value);
}

Color Material::getColor(std::string_view name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::clear() : it->second;
}

void Material::setColor(std::string_view name, Color value) {
    colors_.insert_or_assign(std::string(name), value);
}

std::shared_ptr<Texture2D> Material::getTexture(std::string_view name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

void Material::setTexture(std::string_view name, std::shared_ptr<Texture2D> texture) {
    textures_.insert_or_assign(std::string(name), std::move(texture));
}

Color Material::color() const {
    auto it = colors_.find("_Color");
    return it == colors_.end() ? Color::white() : it->second;
}

std::shared_ptr<Material> Material::clone() const {
    auto copy = std::make_shared<Material>(shaderName_);
    copy->floats_ = floats_;
    copy->colors_ = colors_;
    copy->textures_ = textures_;
    return copy;
}

}  // namespace engine

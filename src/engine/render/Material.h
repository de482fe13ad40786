#pragma once
// What a mesh is drawn with: a shader chosen by name and named properties (floats, colours,
// textures) that the shader reads. "_MainTex" and "_Color" are the main texture and tint.
#include "engine/base/Math.h"
#include "engine/render/Texture2D.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Material : public Object {
public:
    explicit Material(std::string shaderName = "UI/Default");

    const std::string& shaderName() const { return shaderName_; }
    void setShaderName(std::string name) { shaderName_ = std::move(name); }

    bool hasProperty(std::string_view name) const;
    // Unknown names read 0, transparent black and null.
    float getFloat(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    Color getColor(std::string_view name) const;
    void setColor(std::string_view name, Color value);
    std::shared_ptr<Texture2D> getTexture(std::string_view name) const;
    void setTexture(std::string_view name, std::shared_ptr<Texture2D> texture);

    std::shared_ptr<Texture2D> mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(std::shared_ptr<Texture2D> t) { setTexture("_MainTex", std::move(t)); }
    // "_Color", white when unset.
    Color color() const;
    void setColor(Color c) { setColor("_Color", c); }

    // A material with the same shader and properties.
    std::shared_ptr<Material> clone() const;

private:
    std::string shaderName_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures_;
};

}  // namespace engine

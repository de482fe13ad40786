#pragma once
// What a mesh is drawn with: a shader chosen by name and named properties (floats, colours,
// vectors, textures with a scale and offset each) that the shader reads. "_MainTex" and
// "_Color" are the main texture and tint. The render queue orders drawing: opaque queues (below
// kTransparentQueue) front to back, the rest back to front; -1 takes the shader's own queue.
#include "engine/base/Math.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Material : public Object {
public:
    explicit Material(std::string shaderName = "UI/Default");

    const std::string& shaderName() const { return shaderName_; }
    void setShaderName(std::string name) { shaderName_ = std::move(name); ++version_; }

    bool hasProperty(std::string_view name) const;
    // Setting a property the material has already allocates nothing (clips set them every frame).
    // Unknown names read 0, transparent black and null.
    float getFloat(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    Color getColor(std::string_view name) const;
    void setColor(std::string_view name, Color value);
    Vector4 getVector(std::string_view name) const;
    void setVector(std::string_view name, Vector4 value);
    std::shared_ptr<Texture2D> getTexture(std::string_view name) const;
    void setTexture(std::string_view name, std::shared_ptr<Texture2D> texture);
    // A texture property may show what a camera drew into a render texture instead; setting
    // either kind replaces the other.
    std::shared_ptr<RenderTexture> getRenderTexture(std::string_view name) const;
    void setRenderTexture(std::string_view name, std::shared_ptr<RenderTexture> texture);
    // Scale (1, 1 when unset) and offset (0, 0) of a texture property's coordinates.
    Vector2 getTextureScale(std::string_view name) const;
    void setTextureScale(std::string_view name, Vector2 scale);
    Vector2 getTextureOffset(std::string_view name) const;
    void setTextureOffset(std::string_view name, Vector2 offset);

    std::shared_ptr<Texture2D> mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(std::shared_ptr<Texture2D> t) { setTexture("_MainTex", std::move(t)); }
    // "_Color", white when unset.
    Color color() const;
    void setColor(Color c) { setColor("_Color", c); }

    static constexpr int kBackgroundQueue = 1000, kGeometryQueue = 2000, kAlphaTestQueue = 2450,
                         kTransparentQueue = 3000, kOverlayQueue = 4000;
    int renderQueue() const { return renderQueue_; }
    void setRenderQueue(int queue) { renderQueue_ = queue; ++version_; }

    // Grows by one for every change of the shader or a property (drawers cache what they read).
    uint64_t version() const { return version_; }

    // A material with the same shader and properties.
    std::shared_ptr<Material> clone() const;

    struct TextureSlot {
        std::shared_ptr<Texture2D> texture;
        std::shared_ptr<RenderTexture> renderTexture;  // when set, sampled instead of `texture`
        Vector2 scale{1, 1}, offset{0, 0};
    };
    // Every property by kind, for drawers that set them all.
    const auto& floats() const { return floats_; }
    const auto& colors() const { return colors_; }
    const auto& vectors() const { return vectors_; }
    const auto& textures() const { return textures_; }

private:
    TextureSlot& slot(std::string_view name);
    std::string shaderName_;
    int renderQueue_ = -1;
    uint64_t version_ = 1;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, Vector4, std::less<>> vectors_;
    std::map<std::string, TextureSlot, std::less<>> textures_;
};

}  // namespace engine

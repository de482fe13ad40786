#pragma once
// The device copies of one GL context's textures: each Texture2D uploaded the first time it is
// drawn and again when its version changes, each RenderTexture made as a framebuffer (colour
// texture and, when it asks for one, a depth buffer) at its first use and again when its size
// changes. Copies are found by the object's address and hold it weakly: once the object is gone
// the copy is deleted (forgetDeleted()), so a new object at the same address is not confused
// with it. Sampling settings live in sampler objects, one per combination, so that the UI can
// sample any texture clamped and bilinear while the scene honours the texture's own settings.
#include "engine/render/GlFunctions.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

#include <array>
#include <memory>
#include <unordered_map>

namespace engine {

class DeviceTextures {
public:
    // Made, used and destroyed while the same context is current.
    explicit DeviceTextures(const GlFunctions& gl);
    ~DeviceTextures();
    DeviceTextures(const DeviceTextures&) = delete;
    DeviceTextures& operator=(const DeviceTextures&) = delete;

    // The texture's name on the device, uploaded as needed; a texture with no pixels is white.
    GLuint texture(const std::shared_ptr<Texture2D>& texture);
    // The sampler of a texture's own settings.
    GLuint sampler(const Texture2D& texture);
    GLuint sampler(TextureWrapMode wrap, FilterMode filter, bool mipmapped);

    struct Target {
        GLuint framebuffer = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    // The render texture's framebuffer, made as needed; null, with an error line once per size,
    // when the driver cannot make it.
    const Target* target(const std::shared_ptr<RenderTexture>& texture);

    // Deletes the copies of textures and render textures that are gone.
    void forgetDeleted();

private:
    struct Uploaded {
        std::weak_ptr<Object> source;
        GLuint id = 0;
        uint64_t version = 0;
    };
    struct Framebuffer {
        std::weak_ptr<Object> source;
        Target target;
        uint64_t version = 0;
        bool complete = false;
    };
    void release(Framebuffer& f);

    const GlFunctions& gl_;
    std::unordered_map<const Texture2D*, Uploaded> textures_;
    std::unordered_map<const RenderTexture*, Framebuffer> targets_;
    std::array<GLuint, 3 * 3 * 2> samplers_{};
};

}  // namespace engine

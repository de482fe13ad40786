#pragma once
// Draws frames' draw lists with OpenGL 3.3 core, in whichever context is current: the window's
// back buffer, or an off-screen framebuffer that is read back as an image. Textured,
// vertex-coloured triangles are drawn with the "UI/Default" shader, blended over what is there
// by source alpha, sampled bilinearly and clamped at the edges, each clipped command through a
// scissor rectangle covering the pixels whose centres are inside its clip. Textures are
// uploaded the first time they are drawn and again when their version changes.
#include "engine/render/DrawList.h"
#include "engine/render/GlFunctions.h"
#include "engine/render/ShaderLibrary.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class GlRenderer {
public:
    // Made, used and destroyed while the same context is current.
    explicit GlRenderer(const GlFunctions& gl);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Clears the bound framebuffer's width x height pixels to `background` and draws the list.
    // Commands and triangles that point past the list's indices or vertices are left out.
    void draw(const DrawList& list, int width, int height, Color32 background);
    // Draws into an off-screen framebuffer of that size and reads it back into `pixels` (rows
    // top first, RGBA); false, with an error line, when the driver cannot make the framebuffer.
    bool drawToImage(const DrawList& list, int width, int height, Color32 background, std::vector<uint8_t>& pixels);

    ShaderLibrary& shaders() { return shaders_; }
    const GlFunctions& gl() const { return gl_; }

private:
    struct Uploaded {
        std::weak_ptr<Texture2D> source;
        GLuint id = 0;
        uint64_t version = 0;
    };
    struct Batch {
        const DrawCommand* command;
        uint32_t first, count;  // in indices_
    };
    GLuint textureFor(const std::shared_ptr<Texture2D>& texture);
    bool bindImageTarget(int width, int height);

    const GlFunctions& gl_;
    ShaderLibrary shaders_;
    GLuint vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    GLuint imageFramebuffer_ = 0, imageColor_ = 0;
    int imageWidth_ = 0, imageHeight_ = 0;
    std::unordered_map<const Texture2D*, Uploaded> textures_;
    std::vector<uint32_t> indices_;
    std::vector<Batch> batches_;
    std::vector<uint8_t> rows_;
};

}  // namespace engine

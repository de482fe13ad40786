#pragma once
// Draws frames with OpenGL 3.3 core, in whichever context is current: the window's back buffer,
// or an off-screen framebuffer that is read back as an image. A frame is the 3-D scene of the
// enabled cameras (SceneRenderer), when there is a camera, with the UI's draw list over it; the
// list's canvases placed in the scene are drawn by the cameras instead, depth-tested, unclipped.
// Textured, vertex-coloured triangles are drawn with the "UI/Default" shader, blended over what
// is there by source alpha (a command with a material of its own: with the material's shader and
// properties, added when the shader adds), sampled bilinearly and clamped at the edges, each
// clipped command through a scissor rectangle covering the pixels whose centres are inside its
// clip. Textures are uploaded the first time they are drawn and again when their version
// changes (DeviceTextures).
#include "engine/render/DeviceTextures.h"
#include "engine/render/DrawList.h"
#include "engine/render/GlFunctions.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/ShaderLibrary.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class GlRenderer final : public CanvasPainter {
public:
    // Made, used and destroyed while the same context is current.
    explicit GlRenderer(const GlFunctions& gl);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Clears the bound framebuffer's width x height pixels to `background`, draws the scene's
    // cameras and then the list.
    // Commands and triangles that point past the list's indices or vertices are left out.
    void draw(const DrawList& list, int width, int height, Color32 background);
    // Draws into an off-screen framebuffer of that size and reads it back into `pixels` (rows
    // top first, RGBA); false, with an error line, when the driver cannot make the framebuffer.
    bool drawToImage(const DrawList& list, int width, int height, Color32 background, std::vector<uint8_t>& pixels);

    ShaderLibrary& shaders() { return shaders_; }
    DeviceTextures& textures() { return textures_; }
    SceneRenderer& scene() { return scene_; }
    const GlFunctions& gl() const { return gl_; }

    // A canvas of the list being drawn, for the camera drawing now (CanvasPainter).
    void drawCanvas(const PlacedCanvas& canvas, const Matrix4x4& viewProjection) override;

private:
    struct Batch {
        const DrawCommand* command;
        size_t index;           // of the command in the list
        uint32_t first, count;  // in indices_
    };
    bool bindImageTarget(int width, int height);
    // The UI's program, vertices and blending, with `transform` from the vertices to clip space.
    void useUiProgram(const Matrix4x4& transform);
    void drawUiBatch(const Batch& batch);
    // A batch whose command has a material: its program for the one draw, then the UI's again.
    void drawMaterialBatch(const Batch& batch);

    const GlFunctions& gl_;
    ShaderLibrary shaders_;
    DeviceTextures textures_;
    SceneRenderer scene_;
    GLuint vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    GLuint imageFramebuffer_ = 0, imageColor_ = 0, imageDepth_ = 0;
    int imageWidth_ = 0, imageHeight_ = 0;
    std::vector<uint32_t> indices_;
    std::vector<Batch> batches_;
    std::vector<uint8_t> rows_;
    Matrix4x4 uiTransform_;  // of the UI drawing now
    GLuint uiProgram_ = 0;
};

}  // namespace engine

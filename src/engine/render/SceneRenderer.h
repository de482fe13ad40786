#pragma once
// Draws the 3-D scene into the framebuffer that is bound, for every enabled camera: cameras
// with a target texture first, then those of the screen, each group by depth. For each camera:
// its callbacks before culling, before and after drawing; its viewport rectangle; its clear
// (solid colour, depth only, nothing, or the sky gradient of RenderSettings); then the enabled
// renderers whose object layer its culling mask sees and whose bounds meet its view, each sub-mesh
// drawn with its material's shader.
//
// Order: materials below Material::kTransparentQueue draw first, queue by queue, in batches of
// one program, material and mesh, each batch front to back (the depth test makes the order of
// opaque batches invisible; batching is what costs). The transparent queues then draw back to
// front: by sorting layer order, order in layer, then distance from the camera; neighbours in
// that order that share program, material and mesh still draw as one batch.
//
// A batch is one instanced draw: the model matrices and lightmap scale-offsets of its renderers
// go to the device per instance. Lit shaders get the up to 4 brightest lights that reach each
// renderer (by its object's layer against the light's culling mask, and the light's range
// against its bounds); renderers with a lightmap index sample that lightmap of LightmapSettings
// instead. Meshes are copied to the device once per version, held weakly as textures are;
// nothing is allocated per frame once the scene stops growing.
//
// UI canvases placed in the scene join the transparent queue as items of their own, sorted with
// the renderers by their distance and sorting order, and drawn through a CanvasPainter.
#include "engine/base/Math.h"
#include "engine/render/DeviceTextures.h"
#include "engine/render/GlFunctions.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/SortingLayers.h"

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Camera;
class Light;
struct PlacedCanvas;

// Draws the UI's canvases placed in the scene when a camera comes to them (the GL renderer).
class CanvasPainter {
public:
    virtual void drawCanvas(const PlacedCanvas& canvas, const Matrix4x4& viewProjection) = 0;

protected:
    ~CanvasPainter() = default;
};

class SceneRenderer : public RenderSink {
public:
    // Made, used and destroyed while the same context is current; the library and textures are
    // the context's, shared with the UI.
    SceneRenderer(const GlFunctions& gl, ShaderLibrary& shaders, DeviceTextures& textures);
    ~SceneRenderer() override;
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws every camera. `screen` is the framebuffer of the frame, width x height pixels; the
    // cameras without a target draw into it (and Camera::screenSize() becomes its size). Leaves
    // `screen` bound, with depth testing and blending off. False when there was no camera: the
    // frame is untouched.
    bool render(GLuint screen, int width, int height);

    // Draws through one camera into the framebuffer bound now, at `viewport` (pixels).
    void renderCamera(Camera& camera, Rect viewport);

    // The canvases the next render() draws among the scene's transparent renderers: each by the
    // camera it names, or by every camera that sees its layer; null: none. Kept until changed.
    void setCanvases(const std::vector<PlacedCanvas>* canvases, CanvasPainter* painter) {
        canvases_ = canvases;
        painter_ = painter;
    }

    // The items handed by the renderers (RenderSink).
    void draw(const Mesh& mesh, int subMesh, Material& material, const Matrix4x4& localToWorld) override;

    // Draw calls issued by the last render() (batches), for tests and benchmarks.
    int drawCalls() const { return drawCalls_; }

    // Feeds every property uniform of `p` (in use now) from `material`, or its default where the
    // material lacks it; textures on units from 0 ("_MainTex") up. The UI draws graphics that
    // have materials of their own through it too.
    void useMaterial(const ShaderProgram& p, Material& material);

private:
    struct LightSet {
        int count = 0;
        std::array<int, ShaderProgram::kMaxLights> index{};  // into lights_
        bool operator==(const LightSet&) const = default;
    };
    struct Item {
        const Mesh* mesh;
        int subMesh;
        Material* material;
        const ShaderProgram* program;
        const PlacedCanvas* canvas;  // drawn by the painter instead of a mesh
        int queue;
        int layerOrder, sortingOrder;
        float distance;
        int lightmapIndex;
        Vector4 lightmapScaleOffset;
        int sequence;  // handed order: the last tie-break, for a stable order without a stable sort
        Matrix4x4 model;
        LightSet lights;
    };
    struct Instance {
        Matrix4x4 model;
        Vector4 lightmapScaleOffset;
    };
    struct Batch {
        const Item* first;
        uint32_t firstInstance, instanceCount;
    };
    struct FrameLight {
        Light* light;
        Vector4 position;  // w 0: direction towards the light
        Vector4 color;     // colour x intensity, a = range
        Vector4 spot;      // axis, cosine of half the angle; -2: no spot
        float brightness;
    };
    struct UploadedMesh {
        std::weak_ptr<const Object> source;
        uint64_t version = 0;
        GLuint vertexArray = 0, vertices = 0, indices = 0;
        struct Part {
            uint32_t first, count;  // in indices
            GLenum mode;
        };
        std::vector<Part> parts;
    };
    struct ProgramOf {
        std::weak_ptr<Object> source;
        uint64_t version, generation;
        const ShaderProgram* program;
    };

    const ShaderProgram& programFor(Material& material);
    UploadedMesh* upload(const Mesh& mesh);
    static bool sameBatch(const Item& a, const Item& b);
    void gatherLights();
    LightSet lightsFor(int layer, const Bounds& bounds) const;
    void clear(Camera& camera, const Matrix4x4& viewProjection);
    void drawBatches(const Matrix4x4& view, const Matrix4x4& projection);
    void useCameraUniforms(const ShaderProgram& p, const Matrix4x4& view, const Matrix4x4& projection,
                           const Matrix4x4& viewProjection);
    void useLights(const ShaderProgram& p, const LightSet& lights);
    void useLightmap(const ShaderProgram& p, int lightmapIndex);
    void useState(const ShaderState& state);
    void bindTexture(int unit, const Material::TextureSlot* slot);
    void forgetDeleted();

    const GlFunctions& gl_;
    ShaderLibrary& shaders_;
    DeviceTextures& textures_;
    GLuint instanceBuffer_ = 0, emptyVertexArray_ = 0;
    size_t instanceCapacity_ = 0;
    std::unordered_map<const Mesh*, UploadedMesh> meshes_;
    std::unordered_map<const Material*, ProgramOf> programs_;
    std::vector<uint8_t> staging_;

    // This frame's, reused from frame to frame.
    std::vector<Camera*> cameras_;
    std::vector<FrameLight> lights_;
    std::vector<Item> items_;
    std::vector<const Item*> order_;
    std::vector<Instance> instances_;
    std::vector<Batch> batches_;
    const Renderer* current_ = nullptr;  // the renderer handing items now
    const std::vector<PlacedCanvas>* canvases_ = nullptr;
    CanvasPainter* painter_ = nullptr;
    Bounds currentBounds_;
    LightSet currentLights_;
    const RenderTexture* currentTarget_ = nullptr;  // drawn into now; null: the screen
    Vector3 cameraPosition_, cameraForward_;
    int drawCalls_ = 0;
};

}  // namespace engine

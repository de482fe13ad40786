/*
 * Draws the scene with OpenGL, one camera at a time, those with a render texture before those on
 * the screen. For each camera the renderers inside its frustum are asked to render and call back
 * into draw(), which queues an item instead of drawing; the items are then sorted, merged into
 * instanced batches and issued with as few state changes as the order allows. The callback relies
 * on members set just before it: the current renderer, its bounds, its lights and the camera's
 * position and direction. GPU copies of meshes and the program chosen for a material are cached by
 * object address, checked by version and purged at the start of a frame. The GL context has to be
 * current whenever the object is built, used or destroyed.
 */
#include "engine/render/SceneRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace engine {
namespace {

// With unit 0 for _MainTex and 1 to 14 for the other material textures, this fills the sixteen
// units that OpenGL ES 3 guarantees a fragment shader. Keeping it apart means that binding a
// material cannot disturb the lightmap.
constexpr GLuint kLightmapUnit = 15;
constexpr int kMaxMaterialTextures = 14;  // units 1..14; _MainTex is always on unit 0

// Triangles leaves the switch to share the final return, which also catches a value outside the
// enumeration. Having no default label lets the compiler warn when a topology is added and not
// handled here.
GLenum glMode(MeshTopology t) {
    switch (t) {
        case MeshTopology::Lines: return GL_LINES;
        case MeshTopology::LineStrip: return GL_LINE_STRIP;
        case MeshTopology::Points: return GL_POINTS;
        case MeshTopology::Triangles: break;
    }
    return GL_TRIANGLES;
}

// The six planes of a view-projection's frustum, inward: a point p is inside when
// dot(plane.xyz, p) + plane.w >= 0 for all of them.
std::array<Vector4, 6> frustumPlanes(const Matrix4x4& m) {
    // Matrices are indexed column first, so a row is gathered across the four columns. In clip
    // space a point is inside when -w <= x <= w, which gives the planes r3 + r0 and r3 - r0, and
    // likewise for y and z. The planes are not normalised, which is enough for a test of sign but
    // not for measuring distances.
    auto row = [&](int r) { return Vector4{m.m[0][r], m.m[1][r], m.m[2][r], m.m[3][r]}; };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto add = [](Vector4 a, Vector4 b, float s) { return Vector4{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w}; };
    return {add(r3, r0, 1), add(r3, r0, -1), add(r3, r1, 1), add(r3, r1, -1), add(r3, r2, 1), add(r3, r2, -1)};
}

// Tests the box corner that lies farthest along each plane's normal: d is the centre's signed
// value and r the most the extents can add. With plane (1, 0, 0, 5) and a centre at x = -7, d is
// -2: an extent of 1 gives -1 and the box is rejected, an extent of 3 gives 1 and it is kept. The
// test errs towards keeping, since a box near a frustum corner can be outside without any single
// plane rejecting it.
bool outside(const std::array<Vector4, 6>& planes, const Bounds& b) {
    for (const Vector4& p : planes) {
        const float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
        const float r = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
        if (d + r < 0) return true;
    }
    return false;
}

// The size must exceed 3, so a bare "_ST" does not count and cutting the suffix off leaves a
// texture name of at least one character.
bool endsWithST(const std::string& name) { return name.size() > 3 && name.compare(name.size() - 3, 3, "_ST") == 0; }

}  // namespace

// The empty vertex array is for the sky, which is drawn without vertex data but still needs an
// array object bound in a core profile.
SceneRenderer::SceneRenderer(const GlFunctions& gl, ShaderLibrary& shaders, DeviceTextures& textures)
    : gl_(gl), shaders_(shaders), textures_(textures) {
    gl_.GenBuffers(1, &instanceBuffer_);
    gl_.GenVertexArrays(1, &emptyVertexArray_);
}

// Programs are not deleted here, because programs_ only points at those that the shader library
// hands out.
SceneRenderer::~SceneRenderer() {
    for (auto& [key, m] : meshes_) {
        gl_.DeleteVertexArrays(1, &m.vertexArray);
        gl_.DeleteBuffers(1, &m.vertices);
        gl_.DeleteBuffers(1, &m.indices);
    }
    gl_.DeleteVertexArrays(1, &emptyVertexArray_);
    gl_.DeleteBuffers(1, &instanceBuffer_);
}

// The maps are keyed by raw address, and the weak reference tells whether the object at that
// address is still the one that was cached. Dropping dead entries frees their GL objects and keeps
// a new mesh that lands on an old address with the same version number from being drawn with the
// old buffers.
void SceneRenderer::forgetDeleted() {
    for (auto it = meshes_.begin(); it != meshes_.end();)
        if (it->second.source.expired()) {
            gl_.DeleteVertexArrays(1, &it->second.vertexArray);
            gl_.DeleteBuffers(1, &it->second.vertices);
            gl_.DeleteBuffers(1, &it->second.indices);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    for (auto it = programs_.begin(); it != programs_.end();)
        it = it->second.source.expired() ? programs_.erase(it) : std::next(it);
}

// Returns false, with no GL call made, when there is no camera; the caller then still has whatever
// was in the framebuffer. Otherwise it leaves the screen's framebuffer bound and plain state set.
bool SceneRenderer::render(GLuint screen, int width, int height) {
    Camera::allCameras(cameras_);
    drawCalls_ = 0;
    if (cameras_.empty()) return false;
    Camera::setScreenSize({static_cast<float>(width), static_cast<float>(height)});
    forgetDeleted();
    textures_.forgetDeleted();
    // Cleared once for the frame and not per camera, so a renderer ends up visible if at least one
    // camera saw it.
    for (Renderer* r : Renderer::enabledRenderers()) r->setVisible(false);
    // The streams a mesh lacks read these: white colour, no normal, no texture coordinates.
    gl_.VertexAttrib4f(ShaderLibrary::kColorAttribute, 1, 1, 1, 1);
    // Current attribute values belong to the context and not to a vertex array, so they serve each
    // mesh whose stream upload() has disabled.
    gl_.VertexAttrib4f(ShaderLibrary::kNormalAttribute, 0, 0, 0, 0);
    gl_.VertexAttrib4f(ShaderLibrary::kUvAttribute, 0, 0, 0, 1);
    gl_.VertexAttrib4f(ShaderLibrary::kUv2Attribute, 0, 0, 0, 1);

    // Render textures first, so that the screen's cameras show what they drew this frame.
    for (bool toTextures : {true, false})
        for (Camera* camera : cameras_) {
            if ((camera->targetTexture() != nullptr) != toTextures) continue;
            // A callback may destroy its own camera, so the reference is tested before the raw
            // pointer is used again.
            ObjectRef<Camera> alive(camera);
            camera->runCallbacks(Camera::Moment::PreCull);
            if (!alive) continue;
            if (toTextures) {
                const DeviceTextures::Target* target = textures_.target(camera->targetTexture());
                if (!target) continue;
                gl_.BindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
                // Remembered so that bindTexture() does not sample the texture being drawn into,
                // and so that clear() knows whether the background's alpha matters.
                currentTarget_ = camera->targetTexture().get();
            } else {
                gl_.BindFramebuffer(GL_FRAMEBUFFER, screen);
                currentTarget_ = nullptr;
            }
            renderCamera(*camera, camera->pixelRect());
        }
    currentTarget_ = nullptr;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, screen);
    gl_.Viewport(0, 0, width, height);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_BLEND);
    // Depth writes may be off after a transparent batch, and glClear obeys the depth mask, so the
    // next user of the context could not clear depth without this.
    gl_.DepthMask(GL_TRUE);
    gl_.BindVertexArray(0);
    return true;
}

// Works in a fixed order: cull and collect, run PreRender, clear, sort, batch, draw, run
// PostRender. An empty viewport returns at once, before either of those callbacks.
void SceneRenderer::renderCamera(Camera& camera, Rect viewport) {
    // The edges are rounded, not the size, so that neighbouring viewports meet exactly. Rectangles
    // from 0 to 100.5 and from 100.5 to 201 become 0 to 101 and 101 to 201, with no gap and no
    // overlap.
    const int x0 = static_cast<int>(std::lround(viewport.xMin())), y0 = static_cast<int>(std::lround(viewport.yMin()));
    const int x1 = static_cast<int>(std::lround(viewport.xMax())), y1 = static_cast<int>(std::lround(viewport.yMax()));
    if (x1 <= x0 || y1 <= y0) return;
    gl_.Viewport(x0, y0, x1 - x0, y1 - y0);
    // glClear ignores the viewport but obeys the scissor rectangle; without it one camera's clear
    // would wipe the areas of the others.
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(x0, y0, x1 - x0, y1 - y0);

    const Matrix4x4 view = camera.worldToCameraMatrix(), projection = camera.projectionMatrix();
    const Matrix4x4 viewProjection = projection * view;
    Transform* eye = camera.transform();
    cameraPosition_ = eye->position();
    cameraForward_ = eye->rotation() * Vector3{0, 0, 1};
    const RenderView renderView{cameraPosition_, eye->rotation(), view, projection, camera.orthographic()};

    // Culling: the renderers this camera sees hand over what they draw.
    gatherLights();
    const auto planes = frustumPlanes(viewProjection);
    items_.clear();
    const auto& renderers = Renderer::enabledRenderers();
    for (size_t i = 0; i < renderers.size(); ++i) {
        Renderer* r = renderers[i];
        const int layer = r->gameObject()->layer();
        if (!camera.seesLayer(layer)) continue;
        const Bounds b = r->bounds();
        if (outside(planes, b)) continue;
        // These three members are the context that draw() reads when the renderer calls back. The
        // lights are picked once here, however many sub-meshes the renderer submits.
        current_ = r;
        currentBounds_ = b;
        currentLights_ = lightsFor(layer, b);
        r->setVisible(true);
        r->render(*this, renderView);
    }
    // With no current renderer, draw() ignores calls, so nothing can join the queue outside the
    // culling loop.
    current_ = nullptr;
    if (canvases_ && painter_)
        for (const PlacedCanvas& c : *canvases_) {
            // A canvas tied to a camera is drawn by that camera alone, whatever its layer; one
            // without a camera is drawn by each camera that sees its layer.
            if (c.commandCount == 0 || (c.camera ? c.camera != &camera : !camera.seesLayer(c.layer))) continue;
            Item item{};
            item.canvas = &c;
            item.queue = Material::kTransparentQueue;
            item.layerOrder = SortingLayers::orderOf(SortingLayers::kDefaultId);
            item.sortingOrder = c.sortingOrder;
            item.distance = Vector3::dot(c.center - cameraPosition_, cameraForward_);
            // Two canvases that tie on order and distance keep their order in the list.
            item.sequence = static_cast<int>(items_.size());
            items_.push_back(item);
        }

    // PreRender can destroy the camera too, hence a second check before the camera is used for
    // clearing.
    ObjectRef<Camera> alive(&camera);
    camera.runCallbacks(Camera::Moment::PreRender);
    if (!alive) return;
    clear(camera, viewProjection);

    // Pointers are sorted because an item carries a whole matrix and is costly to move. They stay
    // valid because items_ does not grow again for this camera.
    order_.clear();
    for (const Item& item : items_) order_.push_back(&item);
    // Opaque items are grouped by state first and go near to far only among equals, which saves
    // state changes and lets the depth test reject hidden pixels. Transparent items must blend in
    // order, so layer, sorting order and distance from far to near come first and state only
    // breaks ties. Of two otherwise equal items at distances 2 and 9, the opaque pair draws 2
    // first, the transparent pair 9 first.
    std::sort(order_.begin(), order_.end(), [](const Item* a, const Item* b) {
        if (a->queue != b->queue) return a->queue < b->queue;
        const bool transparent = a->queue >= Material::kTransparentQueue;
        if (transparent) {
            if (a->layerOrder != b->layerOrder) return a->layerOrder < b->layerOrder;
            if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
            if (a->distance != b->distance) return a->distance > b->distance;
        }
        // From here on the keys cover what sameBatch() compares, so that opaque items able to
        // share a batch end up next to each other. A key added there has to be added here as well.
        if (a->program != b->program) return a->program < b->program;
        if (a->material != b->material) return a->material < b->material;
        if (a->mesh != b->mesh) return a->mesh < b->mesh;
        if (a->subMesh != b->subMesh) return a->subMesh < b->subMesh;
        if (a->lightmapIndex != b->lightmapIndex) return a->lightmapIndex < b->lightmapIndex;
        if (a->lights.count != b->lights.count) return a->lights.count < b->lights.count;
        for (int i = 0; i < a->lights.count; ++i)
            if (a->lights.index[i] != b->lights.index[i]) return a->lights.index[i] < b->lights.index[i];
        if (!transparent && a->distance != b->distance) return a->distance < b->distance;
        // The sequence is unique within a camera, which makes the order total and the result
        // repeatable although std::sort is not stable.
        return a->sequence < b->sequence;
    });

    // Batches: runs of the same program, material, mesh, lightmap and lights.
    instances_.clear();
    batches_.clear();
    for (const Item* item : order_) {
        // A new batch starts at the current end of instances_, before its first instance is added.
        // Items A, A, B give batches starting at 0 and 2 with counts 2 and 1. A canvas also takes
        // up one instance, which is not used for drawing it.
        if (batches_.empty() || !sameBatch(*batches_.back().first, *item))
            batches_.push_back({item, static_cast<uint32_t>(instances_.size()), 0});
        instances_.push_back({item->model, item->lightmapScaleOffset});
        ++batches_.back().instanceCount;
    }
    if (!batches_.empty()) drawBatches(view, projection);
    // Runs even when nothing was drawn. It is the last use of the camera in this frame's pass, so
    // the callback may destroy it.
    camera.runCallbacks(Camera::Moment::PostRender);
}

// A canvas does not merge with anything. Queue, layer and distance need no comparison, since only
// neighbours in sorted order are merged and instances are drawn in the order they are stored.
bool SceneRenderer::sameBatch(const Item& a, const Item& b) {
    return !a.canvas && !b.canvas && a.program == b.program && a.material == b.material && a.mesh == b.mesh &&
           a.subMesh == b.subMesh && a.lightmapIndex == b.lightmapIndex && a.lights == b.lights;
}

// Queues one sub-mesh for the camera being culled. It takes effect only during a renderer's
// render() call, and an invalid or empty sub-mesh is dropped silently. The item keeps the
// addresses of the mesh and material, so both must outlive this camera's drawing.
void SceneRenderer::draw(const Mesh& mesh, int subMesh, Material& material, const Matrix4x4& localToWorld) {
    if (!current_ || subMesh < 0 || subMesh >= mesh.subMeshCount() || mesh.indices(subMesh).empty()) return;
    const ShaderProgram& program = programFor(material);
    if (!program.state.draws) return;
    Item item;
    item.mesh = &mesh;
    item.subMesh = subMesh;
    item.material = &material;
    item.program = &program;
    item.canvas = nullptr;
    // A negative queue on the material means that the shader's own queue applies.
    item.queue = material.renderQueue() >= 0 ? material.renderQueue() : program.state.queue;
    item.layerOrder = SortingLayers::orderOf(current_->sortingLayerId());
    item.sortingOrder = current_->sortingOrder();
    // Along the view axis, which orthographic cameras sort by as well.
    item.distance = Vector3::dot(currentBounds_.center - cameraPosition_, cameraForward_);
    item.sequence = static_cast<int>(items_.size());
    item.lightmapIndex = current_->lightmapIndex();
    item.lightmapScaleOffset = current_->lightmapScaleOffset();
    item.model = localToWorld;
    // A program without a light count gets an empty set, so unlit objects batch together no matter
    // which lights are near them.
    item.lights = program.lightCount >= 0 ? currentLights_ : LightSet{};
    items_.push_back(item);
}

// Looks the shader up by name only when the cached answer may be stale: on first use, when another
// material has taken a dead one's address, when the material's version changed, or when the
// library's content generation moved on.
const ShaderProgram& SceneRenderer::programFor(Material& material) {
    ProgramOf& p = programs_[&material];
    const uint64_t generation = ShaderLibrary::contentGeneration();
    if (!p.program || p.source.expired() || p.version != material.version() || p.generation != generation) {
        p.source = material.weak_from_this();
        p.version = material.version();
        p.generation = generation;
        p.program = &shaders_.find(material.shaderName());
    }
    return *p.program;
}

// Packs each light into the three vectors that useLights() copies to the shader. The item light
// sets index into this list, so it must stay unchanged until the camera's batches are drawn.
void SceneRenderer::gatherLights() {
    lights_.clear();
    for (Light* l : Light::enabledLights()) {
        Transform* t = l->transform();
        const Vector3 forward = (t->rotation() * Vector3{0, 0, 1}).normalized();
        const Color c = l->color();
        FrameLight f;
        f.light = l;
        // The fourth component carries the range, which lightsFor() reads back as color.w.
        f.color = {c.r * l->intensity(), c.g * l->intensity(), c.b * l->intensity(), l->range()};
        f.brightness = std::max({f.color.x, f.color.y, f.color.z});
        if (l->type() == LightType::Directional) {
            // w = 0 marks a direction, pointing towards the light; w = 1 marks a position.
            f.position = {-forward.x, -forward.y, -forward.z, 0};
        } else {
            const Vector3 p = t->position();
            f.position = {p.x, p.y, p.z, 1};
        }
        // w is the cosine of half the cone angle, so 60 degrees gives cos 30, about 0.866. Other
        // lights get -2, which lies below every cosine, so no angle can fall outside it.
        f.spot = l->type() == LightType::Spot
                     ? Vector4{forward.x, forward.y, forward.z, std::cos(l->spotAngle() * 0.5f * kDeg2Rad)}
                     : Vector4{0, 0, 0, -2};
        // A light that adds nothing is left out, so it cannot take one of the limited slots.
        if (f.brightness > 0) lights_.push_back(f);
    }
}

// Picks the strongest lights for a box by insertion into a short list sorted by score. A
// directional light scores its plain brightness; the others fade with distance to the box and drop
// out beyond their range. A spot's cone is not considered, so it can be picked for a box that it
// does not point at.
SceneRenderer::LightSet SceneRenderer::lightsFor(int layer, const Bounds& bounds) const {
    LightSet set;
    std::array<float, ShaderProgram::kMaxLights> score{};
    for (size_t i = 0; i < lights_.size(); ++i) {
        const FrameLight& f = lights_[i];
        if (!f.light->lightsLayer(layer)) continue;
        float s = f.brightness;
        if (f.position.w != 0) {
            // From the light to the nearest point of the box.
            const Vector3 d{std::max(std::fabs(f.position.x - bounds.center.x) - bounds.extents.x, 0.0f),
                            std::max(std::fabs(f.position.y - bounds.center.y) - bounds.extents.y, 0.0f),
                            std::max(std::fabs(f.position.z - bounds.center.z) - bounds.extents.z, 0.0f)};
            const float distance = d.magnitude();
            if (distance > f.color.w) continue;
            // x is the distance as a share of the range. At half the range the divisor is 1 + 25 *
            // 0.25 = 7.25, so a brightness of 2.9 scores 0.4. A zero range gets this far only at
            // distance 0, and using 1 there avoids dividing zero by zero.
            const float x = f.color.w > 0 ? distance / f.color.w : 1;
            s /= 1 + 25 * x * x;
        }
        // Kept brightest first; the weakest falls off the end.
        int at = set.count;
        while (at > 0 && score[at - 1] < s) --at;
        // The list is full and no entry is weaker. Equal scores do not displace each other, so the
        // earlier light wins a tie.
        if (at >= ShaderProgram::kMaxLights) continue;
        // Shifts weaker entries down by one; once the list is full, the last is overwritten. With
        // scores 5, 3, 1 and a new 4, the slot is 1, and 3 and 1 move down where there is room.
        for (int j = std::min(set.count, ShaderProgram::kMaxLights - 1); j > at; --j) {
            score[j] = score[j - 1];
            set.index[j] = set.index[j - 1];
        }
        score[at] = s;
        set.index[at] = static_cast<int>(i);
        set.count = std::min(set.count + 1, ShaderProgram::kMaxLights);
    }
    // In list order, so that renderers lit by the same lights batch together.
    for (int i = 1; i < set.count; ++i)
        for (int j = i; j > 0 && set.index[j] < set.index[j - 1]; --j) std::swap(set.index[j], set.index[j - 1]);
    // Unused slots get a fixed value, so sets with the same lights hold the same contents
    // throughout.
    for (int j = set.count; j < ShaderProgram::kMaxLights; ++j) set.index[j] = 0;
    return set;
}

void SceneRenderer::clear(Camera& camera, const Matrix4x4& viewProjection) {
    // The previous camera's last batch may have turned depth writes off, and the depth clear would
    // then do nothing.
    gl_.DepthMask(GL_TRUE);
    switch (camera.clearFlags()) {
        case CameraClearFlags::SolidColor: {
            const Color c = camera.backgroundColor();
            // The screen is opaque whatever the colour's alpha; a render texture keeps it.
            gl_.ClearColor(c.r, c.g, c.b, currentTarget_ ? c.a : 1.0f);
            gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        // Colour is not cleared, as the sky is painted over it. The triangle has no vertex data,
        // so the sky program has to make its corners from the vertex index.
        case CameraClearFlags::Skybox: {
            gl_.Clear(GL_DEPTH_BUFFER_BIT);
            const ShaderProgram& sky = shaders_.find(ShaderLibrary::kSkyShaderName);
            const RenderSettings& settings = RenderSettings::current();
            const Matrix4x4 inverse = viewProjection.inverse();
            gl_.UseProgram(sky.id);
            gl_.UniformMatrix4fv(gl_.GetUniformLocation(sky.id, "uInverseTransform"), 1, GL_FALSE, &inverse.m[0][0]);
            const Color h = settings.skyHorizonColor, t = settings.skyTopColor;
            gl_.Uniform4f(gl_.GetUniformLocation(sky.id, "uHorizon"), h.r, h.g, h.b, 1);
            gl_.Uniform4f(gl_.GetUniformLocation(sky.id, "uTop"), t.r, t.g, t.b, 1);
            // Turning the depth test off also stops depth writes, so the sky leaves the freshly
            // cleared depth as it is and everything drawn later can cover it.
            gl_.Disable(GL_DEPTH_TEST);
            gl_.Disable(GL_BLEND);
            gl_.BindVertexArray(emptyVertexArray_);
            gl_.DrawArrays(GL_TRIANGLES, 0, 3);
            break;
        }
        // Keeps the colour that earlier cameras left, so this camera's objects appear on top of
        // their picture.
        case CameraClearFlags::Depth: gl_.Clear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }
}

// Returns the GPU copy of a mesh, uploading it on first use or after a version change, or null
// when there is nothing to draw. It changes the array buffer and vertex array bindings, so callers
// must bind their own afterwards.
SceneRenderer::UploadedMesh* SceneRenderer::upload(const Mesh& mesh) {
    UploadedMesh& u = meshes_[&mesh];
    // An empty result is cached as well, so a mesh without drawable content is not processed again
    // until its version changes.
    if (u.vertexArray && u.version == mesh.version()) return u.parts.empty() ? nullptr : &u;
    u.source = mesh.weak_from_this();
    u.version = mesh.version();
    u.parts.clear();
    const size_t n = mesh.vertexCount();
    if (!u.vertexArray) {
        gl_.GenVertexArrays(1, &u.vertexArray);
        gl_.GenBuffers(1, &u.vertices);
        gl_.GenBuffers(1, &u.indices);
    }
    // The streams one after the other in one buffer; those of another length than the positions
    // (a builder's mistake) are left out.
    staging_.clear();
    // Returns the byte offset at which the data begins. For 100 vertices with normals and one set
    // of texture coordinates, positions start at 0, normals at 1200 and coordinates at 2400. The
    // check on bytes avoids indexing one past the end when there is nothing to copy.
    auto append = [&](const void* data, size_t bytes) {
        const size_t at = staging_.size();
        staging_.resize(at + bytes);
        if (bytes) std::memcpy(&staging_[at], data, bytes);
        return at;
    };
    const size_t positions = append(mesh.vertices().data(), n * sizeof(Vector3));
    const bool hasNormals = n && mesh.normals().size() == n, hasUv = n && mesh.uv().size() == n;
    const bool hasUv2 = n && mesh.uv2().size() == n, hasColors = n && mesh.colors().size() == n;
    const size_t normals = hasNormals ? append(mesh.normals().data(), n * sizeof(Vector3)) : 0;
    const size_t uv = hasUv ? append(mesh.uv().data(), n * sizeof(Vector2)) : 0;
    const size_t uv2 = hasUv2 ? append(mesh.uv2().data(), n * sizeof(Vector2)) : 0;
    const size_t colors = hasColors ? append(mesh.colors().data(), n * sizeof(Color32)) : 0;

    gl_.BindVertexArray(u.vertexArray);
    gl_.BindBuffer(GL_ARRAY_BUFFER, u.vertices);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging_.size()), staging_.data(), GL_STATIC_DRAW);
    // An attribute pointer captures the array buffer bound at the time of the call, so the vertex
    // buffer must still be bound here. Absent streams are disabled explicitly because the vertex
    // array is reused and an earlier version of the mesh may have had them.
    auto stream = [&](GLuint location, bool present, GLint size, GLenum type, GLboolean normalized, size_t offset) {
        if (!present) {
            gl_.DisableVertexAttribArray(location);
            return;
        }
        gl_.EnableVertexAttribArray(location);
        gl_.VertexAttribPointer(location, size, type, normalized, 0, reinterpret_cast<const void*>(offset));
    };
    stream(ShaderLibrary::kPositionAttribute, true, 3, GL_FLOAT, GL_FALSE, positions);
    stream(ShaderLibrary::kNormalAttribute, hasNormals, 3, GL_FLOAT, GL_FALSE, normals);
    stream(ShaderLibrary::kUvAttribute, hasUv, 2, GL_FLOAT, GL_FALSE, uv);
    stream(ShaderLibrary::kUv2Attribute, hasUv2, 2, GL_FLOAT, GL_FALSE, uv2);
    // Normalised bytes reach the shader as 0 to 1, so 255 reads as 1.0 and 51 as 0.2.
    stream(ShaderLibrary::kColorAttribute, hasColors, 4, GL_UNSIGNED_BYTE, GL_TRUE, colors);
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Four matrix columns and the lightmap vector, each advancing once per instance. The lightmap
    // attribute therefore has to be the location right after the columns. The pointers are left to
    // drawBatches(), because their offset differs by batch.
    for (GLuint i = 0; i < 5; ++i) {
        gl_.EnableVertexAttribArray(ShaderLibrary::kModelAttribute + i);
        gl_.VertexAttribDivisor(ShaderLibrary::kModelAttribute + i, 1);
    }

    // Every sub-mesh's indices in one buffer; one pointing past the vertices (written in place
    // by a builder) leaves its sub-mesh out.
    staging_.clear();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& indices = mesh.indices(s);
        // The start is counted in indices, not bytes: sub-meshes of 36 and 12 indices start at 0
        // and 36.
        UploadedMesh::Part part{static_cast<uint32_t>(staging_.size() / sizeof(uint32_t)),
                                static_cast<uint32_t>(indices.size()), glMode(mesh.topology(s))};
        if (!indices.empty() && *std::max_element(indices.begin(), indices.end()) >= n) {
            log::error("mesh \"{}\": sub-mesh {} has indices past its {} vertices; it is not drawn", mesh.name(), s, n);
            // The part stays in the list with a count of zero, so that sub-mesh numbers still
            // match positions in parts.
            part.count = 0;
        } else {
            append(indices.data(), indices.size() * sizeof(uint32_t));
        }
        u.parts.push_back(part);
    }
    // The element buffer binding is stored in the vertex array, so it must be made while that
    // array is bound, and the array is released before other code can change the binding.
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, u.indices);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(staging_.size()), staging_.data(), GL_STATIC_DRAW);
    gl_.BindVertexArray(0);
    if (n == 0) u.parts.clear();
    return u.parts.empty() ? nullptr : &u;
}

// Sends all instances in one upload, then walks the batches and remembers what was last sent, so
// that only changes reach GL.
void SceneRenderer::drawBatches(const Matrix4x4& view, const Matrix4x4& projection) {
    const Matrix4x4 viewProjection = projection * view;
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const size_t bytes = instances_.size() * sizeof(Instance);
    if (bytes > instanceCapacity_) {
        // At least doubles, so that a slowly growing scene does not reallocate each frame: from
        // 1000 bytes, a need of 1200 allocates 2000.
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    }
    gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);

    const ShaderProgram* program = nullptr;
    const Material* material = nullptr;
    uint64_t materialVersion = 0;
    const LightSet* lights = nullptr;
    // -2 means that no lightmap has been sent for the current program. It differs from -1 and from
    // every real index, so the first comparison fails and the value is sent.
    int lightmap = -2;
    for (const Batch& batch : batches_) {
        const Item& item = *batch.first;
        if (item.canvas) {
            painter_->drawCanvas(*item.canvas, viewProjection);
            program = nullptr;  // the painter used programs and state of its own
            continue;
        }
        UploadedMesh* mesh = upload(*item.mesh);
        if (!mesh || static_cast<size_t>(item.subMesh) >= mesh->parts.size()) continue;
        const UploadedMesh::Part& part = mesh->parts[static_cast<size_t>(item.subMesh)];
        if (part.count == 0) continue;
        // Uniforms belong to a program, and this one may still hold those of an earlier camera or
        // material. Resetting the three trackers forces everything to be sent again.
        if (item.program != program) {
            program = item.program;
            gl_.UseProgram(program->id);
            useCameraUniforms(*program, view, projection, viewProjection);
            useState(program->state);
            material = nullptr;
            lights = nullptr;
            lightmap = -2;
        }
        // The version catches a material that was changed since it was last sent, which the
        // address alone would miss.
        if (item.material != material || item.material->version() != materialVersion) {
            material = item.material;
            materialVersion = material->version();
            useMaterial(*program, *item.material);
        }
        // Compares contents, not addresses, because each item holds its own copy of the set.
        if (program->lightCount >= 0 && (!lights || !(*lights == item.lights))) {
            lights = &item.lights;
            useLights(*program, item.lights);
        }
        if (program->useLightmap >= 0 && item.lightmapIndex != lightmap) {
            lightmap = item.lightmapIndex;
            useLightmap(*program, lightmap);
        }
        gl_.BindVertexArray(mesh->vertexArray);
        // Needed for each batch, since upload() and the canvas painter can leave another buffer
        // bound and the pointers below capture the current one.
        gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // The batch's first instance is reached by moving the attribute pointers. With a 64-byte
        // matrix and a 16-byte vector, instance 3 starts at byte 240, its columns at 240, 256, 272
        // and 288 and its lightmap vector at 304.
        const size_t base = size_t{batch.firstInstance} * sizeof(Instance);
        for (GLuint c = 0; c < 4; ++c)
            gl_.VertexAttribPointer(ShaderLibrary::kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                    reinterpret_cast<const void*>(base + offsetof(Instance, model) + c * 16));
        gl_.VertexAttribPointer(ShaderLibrary::kLightmapAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                reinterpret_cast<const void*>(base + offsetof(Instance, lightmapScaleOffset)));
        gl_.DrawElementsInstanced(part.mode, static_cast<GLsizei>(part.count), GL_UNSIGNED_INT,
                                  reinterpret_cast<const void*>(size_t{part.first} * sizeof(uint32_t)),
                                  static_cast<GLsizei>(batch.instanceCount));
        // Counts instanced draws over all cameras of the frame; the sky and the canvases are not
        // included.
        ++drawCalls_;
    }
    gl_.BindVertexArray(0);
}

// A negative location means that the program does not use that value. The camera position comes
// from the member set by renderCamera(), so it must belong to the same camera as the matrices.
void SceneRenderer::useCameraUniforms(const ShaderProgram& p, const Matrix4x4& view, const Matrix4x4& projection,
                                      const Matrix4x4& viewProjection) {
    gl_.UniformMatrix4fv(p.transform, 1, GL_FALSE, &viewProjection.m[0][0]);
    if (p.view >= 0) gl_.UniformMatrix4fv(p.view, 1, GL_FALSE, &view.m[0][0]);
    if (p.projection >= 0) gl_.UniformMatrix4fv(p.projection, 1, GL_FALSE, &projection.m[0][0]);
    if (p.cameraPosition >= 0) gl_.Uniform4f(p.cameraPosition, cameraPosition_.x, cameraPosition_.y, cameraPosition_.z, 1);
    const RenderSettings& s = RenderSettings::current();
    if (p.ambient >= 0) gl_.Uniform4f(p.ambient, s.ambientLight.r, s.ambientLight.g, s.ambientLight.b, 1);
    // 0 is sent when fog is off, whatever mode the settings still hold.
    if (p.fogMode >= 0) gl_.Uniform1i(p.fogMode, s.fog ? static_cast<GLint>(s.fogMode) : 0);
    if (p.fogColor >= 0) gl_.Uniform4f(p.fogColor, s.fogColor.r, s.fogColor.g, s.fogColor.b, 1);
    if (p.fogParams >= 0)
        gl_.Uniform4f(p.fogParams, s.fogDensity, s.fogStartDistance, s.fogEndDistance, 0);
}

void SceneRenderer::useState(const ShaderState& state) {
    switch (state.blend) {
        case BlendMode::Opaque: gl_.Disable(GL_BLEND); break;
        case BlendMode::Alpha:
            gl_.Enable(GL_BLEND);
            // Alpha has factors of its own so that coverage builds up correctly in a render
            // texture. Source alpha 0.5 over 0.5 gives 0.5 + 0.25 = 0.75, where the colour factors
            // would give 0.5; an opaque target stays at 1.
            gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            gl_.Enable(GL_BLEND);
            // Adds light to the colour but leaves the target's alpha untouched.
            gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
    }
    gl_.DepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
}

// Binds the slot's render texture or plain texture, or white when there is none. The sampler is
// set along with each texture because it stays on the unit and overrides the texture's own
// filtering and wrapping.
void SceneRenderer::bindTexture(int unit, const Material::TextureSlot* slot) {
    gl_.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    if (slot && slot->renderTexture && slot->renderTexture.get() != currentTarget_) {
        // When no target is available for the render texture, control falls through and white is
        // bound, even if the slot also has a plain texture.
        if (const DeviceTextures::Target* target = textures_.target(slot->renderTexture)) {
            gl_.BindTexture(GL_TEXTURE_2D, target->color);
            gl_.BindSampler(static_cast<GLuint>(unit),
                            textures_.sampler(TextureWrapMode::Clamp, FilterMode::Bilinear, false));
            return;
        }
    }
    // A render texture being drawn into now cannot be read: it samples as white meanwhile.
    const std::shared_ptr<Texture2D>& texture =
        slot && slot->texture && !slot->renderTexture ? slot->texture : Texture2D::white();
    gl_.BindTexture(GL_TEXTURE_2D, textures_.texture(texture));
    gl_.BindSampler(static_cast<GLuint>(unit), textures_.sampler(*texture));
}

void SceneRenderer::useMaterial(const ShaderProgram& p, Material& material) {
    // Every property the program reads, from the material or its default, so that nothing of
    // the previous material stays.
    int unit = 1;
    for (const ShaderUniform& u : p.properties) {
        switch (u.type) {
            case GL_FLOAT: {
                auto it = material.floats().find(u.name);
                gl_.Uniform1f(u.location, it == material.floats().end() ? 0.0f : it->second);
                break;
            }
            case GL_FLOAT_VEC4: {
                Vector4 v{0, 0, 0, 0};
                // The first match wins: a vector, then a colour, then a texture's scale and offset
                // for names ending in _ST, then white for _Color, and zero for the rest.
                if (auto vec = material.vectors().find(u.name); vec != material.vectors().end()) {
                    v = vec->second;
                } else if (auto col = material.colors().find(u.name); col != material.colors().end()) {
                    v = {col->second.r, col->second.g, col->second.b, col->second.a};
                } else if (endsWithST(u.name)) {
                    // "_MainTex_ST" looks up "_MainTex"; a scale of (2, 2) with offset (0.5, 0)
                    // becomes (2, 2, 0.5, 0). Without such a texture the value is (1, 1, 0, 0),
                    // which leaves coordinates unchanged.
                    auto tex = material.textures().find(std::string_view(u.name).substr(0, u.name.size() - 3));
                    v = tex == material.textures().end()
                            ? Vector4{1, 1, 0, 0}
                            : Vector4{tex->second.scale.x, tex->second.scale.y, tex->second.offset.x, tex->second.offset.y};
                } else if (u.name == "_Color") {
                    v = {1, 1, 1, 1};
                }
                gl_.Uniform4f(u.location, v.x, v.y, v.z, v.w);
                break;
            }
            case GL_SAMPLER_2D: {
                auto tex = material.textures().find(u.name);
                const Material::TextureSlot* slot = tex == material.textures().end() ? nullptr : &tex->second;
                // The main texture takes unit 0 wherever it comes in the list and the others count
                // up from 1, so a list with it in second place gets units 1, 0, 2. A fifteenth
                // other texture gets -1, which keeps unit 15 free for the lightmap.
                const int at = u.location == p.mainTex ? 0 : unit <= kMaxMaterialTextures ? unit++ : -1;
                if (at < 0) break;  // more textures than units: the rest read unit 0
                bindTexture(at, slot);
                gl_.Uniform1i(u.location, at);
                break;
            }
            default: break;
        }
    }
    gl_.ActiveTexture(GL_TEXTURE0);
}

// Sends arrays of full length, with zeros after the last light, and the count tells how many are
// in use. The count's location is not checked here; drawBatches() calls this only when the program
// has one.
void SceneRenderer::useLights(const ShaderProgram& p, const LightSet& set) {
    float position[4 * ShaderProgram::kMaxLights] = {}, color[4 * ShaderProgram::kMaxLights] = {},
          spot[4 * ShaderProgram::kMaxLights] = {};
    for (int i = 0; i < set.count; ++i) {
        const FrameLight& f = lights_[static_cast<size_t>(set.index[i])];
        std::memcpy(&position[i * 4], &f.position, sizeof(Vector4));
        std::memcpy(&color[i * 4], &f.color, sizeof(Vector4));
        std::memcpy(&spot[i * 4], &f.spot, sizeof(Vector4));
    }
    gl_.Uniform1i(p.lightCount, set.count);
    if (p.lightPosition >= 0) gl_.Uniform4fv(p.lightPosition, ShaderProgram::kMaxLights, position);
    if (p.lightColor >= 0) gl_.Uniform4fv(p.lightColor, ShaderProgram::kMaxLights, color);
    if (p.lightSpot >= 0) gl_.Uniform4fv(p.lightSpot, ShaderProgram::kMaxLights, spot);
}

// An index that is negative, past the end or without a colour map turns lightmapping off for the
// program and leaves the texture unit alone.
void SceneRenderer::useLightmap(const ShaderProgram& p, int index) {
    const auto& maps = LightmapSettings::current().lightmaps;
    const bool valid = index >= 0 && static_cast<size_t>(index) < maps.size() && maps[static_cast<size_t>(index)].lightmapColor;
    gl_.Uniform1i(p.useLightmap, valid ? 1 : 0);
    if (!valid || p.lightmap < 0) return;
    const std::shared_ptr<Texture2D>& texture = maps[static_cast<size_t>(index)].lightmapColor;
    gl_.ActiveTexture(GL_TEXTURE0 + kLightmapUnit);
    gl_.BindTexture(GL_TEXTURE_2D, textures_.texture(texture));
    gl_.BindSampler(kLightmapUnit, textures_.sampler(*texture));
    gl_.Uniform1i(p.lightmap, static_cast<GLint>(kLightmapUnit));
    // Unit 0 is made active again, as useMaterial() also does, so later code that binds a texture
    // without choosing a unit does not replace the lightmap.
    gl_.ActiveTexture(GL_TEXTURE0);
}

}  // namespace engine

// 2,000 mesh renderers of 10 meshes and 10 materials, half of them moving every frame, drawn by
// the scene renderer in the off-screen context: the main thread's CPU time from culling to the
// last draw issued (the frame is finished outside the measured time). Beside it, the limit of batching: the same
// triangles, already in world space in 10 prebuilt buffers, drawn with 10 calls of the same
// program. Heap allocations in the measured span are counted twice: every malloc (the
// allocation counter; the software rasteriser allocates as it draws) and every C++ operator new
// (ours and the standard library's alone).
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OffscreenDrawer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {
// Running total for the whole process, so a span is measured by the difference of two readings. It
// is constant-initialised, so operator new calls made before main already count correctly.
std::atomic<size_t> newCalls{0};

// This thread's CPU time: what the draw costs the main thread, whatever else the machine runs.
double threadSeconds() {
    timespec t{};
    // This clock stops while the thread waits and leaves out work done by other threads.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
}  // namespace

// A counting operator new over malloc, and its deletes: GCC does not see that they pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    // Relaxed order is enough because only the number matters: no other data is published through
    // the counter.
    newCalls.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc and must go back through free. The standard
// array forms forward to these single-object forms, so they are counted and paired as well.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace engine;

// kRenderers must stay divisible by kMaterials: the prebuilt buffers below take kRenderers /
// kMaterials boxes each, here 200.
constexpr int kRenderers = 2000, kMeshes = 10, kMaterials = 10, kSize = 128;

// A box of 24 vertices and 12 triangles, of a size that tells the meshes apart.
std::shared_ptr<Mesh> box(float size) {
    auto mesh = std::make_shared<Mesh>("box");
    std::vector<Vector3> positions, normals;
    std::vector<uint32_t> triangles;
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            // The face normal and the two axes spanning the face, taken in cyclic order: for axis
            // 1 (y), u is z and v is x.
            const Vector3 n = axes[axis] * sign, u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            // Taken before the four corners are added, so the face's local indices 0 to 3 can be
            // shifted to where its corners land.
            const auto base = static_cast<uint32_t>(positions.size());
            // The first element names std::pair so that its type can be deduced; the others can
            // then be bare braces.
            for (auto [a, b] : {std::pair{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}}) {
                positions.push_back((n + u * a + v * b) * (size * 0.5f));
                normals.push_back(n);
            }
            // Two triangles share the diagonal from corner 0 to corner 2. For the second face base
            // is 4, giving 4, 5, 6 and 6, 7, 4.
            for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) triangles.push_back(base + i);
        }
    mesh->setVertices(positions);
    mesh->setNormals(normals);
    mesh->setTriangles(triangles);
    return mesh;
}

// A grid of 50 columns and 40 rows, one unit apart and centred on the origin: box 0 is at (-24.5,
// -19.5) and box 1999 at (24.5, 19.5). The row relies on integer division.
Vector3 placeOf(int i) { return {static_cast<float>(i % 50) - 24.5f, static_cast<float>(i / 50) - 19.5f, 0}; }

// Owns the off-screen drawer and a framebuffer with colour and depth renderbuffers made in its
// context. Declare it before anything that uses the context, so that it is destroyed last.
struct Context {
    std::unique_ptr<OffscreenDrawer> drawer;
    GLuint framebuffer = 0, color = 0, depth = 0;

    Context() {
        std::string error;
        drawer = OffscreenDrawer::create(kSize, kSize, error);
        // On failure the drawer stays null and the ids stay 0. Users must test the drawer before
        // anything else; the error text is not kept.
        if (!drawer) return;
        const GlFunctions& gl = drawer->renderer().gl();
        gl.GenFramebuffers(1, &framebuffer);
        gl.GenRenderbuffers(1, &color);
        gl.GenRenderbuffers(1, &depth);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.BindRenderbuffer(GL_RENDERBUFFER, color);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    ~Context() {
        // The body runs before the drawer member is destroyed, so the GL functions can still be
        // called to delete the ids.
        if (!drawer) return;
        const GlFunctions& gl = drawer->renderer().gl();
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.DeleteFramebuffers(1, &framebuffer);
        gl.DeleteRenderbuffers(1, &color);
        gl.DeleteRenderbuffers(1, &depth);
    }
};

// The content both benchmarks start from. The first draws it through the scene renderer; the
// second takes only its meshes, its material colours and its engine scene for the camera.
struct Scene {
    Engine engine;
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<Transform*> moving;

    Scene() {
        // Sizes run from 0.5 to 0.86, below the grid spacing of 1, so neighbouring boxes do not
        // overlap.
        for (int i = 0; i < kMeshes; ++i) meshes.push_back(box(0.5f + 0.04f * static_cast<float>(i)));
        for (int i = 0; i < kMaterials; ++i) {
            materials.push_back(std::make_shared<Material>("Unlit/Color"));
            materials.back()->setColor({0.1f * static_cast<float>(i), 0.5f, 1, 1});
        }
        GameObject* eye = GameObject::create(engine.scene(), "Camera");
        // From 50 units away a 60 degree view reaches about 28.9 units to each side (50 * tan 30),
        // past the grid's outermost boxes at 24.5, so the whole grid fits in the view.
        eye->transform()->setPosition({0, 0, -50});
        auto* camera = eye->addComponent<Camera>();
        // The benchmark clears the framebuffer itself, before its measured span, so the camera
        // must not clear again inside it.
        camera->setClearFlags(CameraClearFlags::Nothing);
        camera->setFieldOfView(60);
        for (int i = 0; i < kRenderers; ++i) {
            GameObject* go = GameObject::create(engine.scene(), "Box");
            go->transform()->setPosition(placeOf(i));
            // The mesh changes with every box and the material with every ten: box 37 gets mesh 7
            // and material 3. Each of the 100 pairs occurs 20 times, scattered through the
            // creation order.
            go->addComponent<MeshFilter>()->setSharedMesh(meshes[static_cast<size_t>(i % kMeshes)]);
            go->addComponent<MeshRenderer>()->setSharedMaterial(materials[static_cast<size_t>((i / kMeshes) % kMaterials)]);
            if (i % 2) moving.push_back(go->transform());
        }
    }
    // Sets the depth of the moving boxes from the frame number, cycling through 0 to 0.09.
    // Consecutive frames always differ, and positions are computed afresh, so nothing drifts over
    // a long run.
    void move(int frame) {
        const float dz = static_cast<float>(frame % 10) * 0.01f;
        for (size_t i = 0; i < moving.size(); ++i) {
            // The constructor stored only odd-numbered boxes, so entry i is box 2i + 1: entry 0 is
            // box 1, entry 3 is box 7. A change to that selection must be matched here.
            Vector3 p = placeOf(static_cast<int>(i * 2 + 1));
            moving[i]->setPosition({p.x, p.y, dz});
        }
    }
};

void sceneOf2000Renderers(benchmark::State& state) {
    Context context;
    if (!context.drawer) {
        // Returning here means the state loop is never entered, so no time is reported for a
        // machine without a context.
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    GlRenderer& renderer = context.drawer->renderer();
    const GlFunctions& gl = renderer.gl();
    Scene scene;
    int frame = 0;
    size_t allocations = 0, news = 0;
    // Runs one frame and returns the CPU seconds of the render call alone. Moving, binding and
    // clearing come before the clock is read, and the counts are added up after it is read again.
    auto one = [&] {
        scene.move(++frame);
        gl.BindFramebuffer(GL_FRAMEBUFFER, context.framebuffer);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        allocationcounter::start();
        const size_t newsBefore = newCalls.load();
        const double start = threadSeconds();
        renderer.scene().render(context.framebuffer, kSize, kSize);
        const double end = threadSeconds();
        news += newCalls.load() - newsBefore;
        allocations += allocationcounter::stop();
        // Waits for the frame's GL work to complete, so that it does not run into the next frame's
        // measured span.
        gl.Finish();
        return end - start;
    };
    for (int i = 0; i < 5; ++i) one();  // upload meshes, compile, grow every buffer
    // Forgets what the warm-up frames allocated, as the totals are divided by the measured
    // iterations only.
    allocations = news = 0;
    for (auto _ : state) state.SetIterationTime(one());
    const auto frames = static_cast<double>(state.iterations());
    state.counters["mallocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["news_per_frame"] = static_cast<double>(news) / frames;
    state.counters["draw_calls"] = renderer.scene().drawCalls();
}
// Manual time makes the benchmark report the seconds handed to SetIterationTime instead of timing
// the whole loop body.
BENCHMARK(sceneOf2000Renderers)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same boxes, baked into world space, ten buffers of 200, ten draws of the same program.
void baselineTenPrebuiltDraws(benchmark::State& state) {
    Context context;
    if (!context.drawer) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    GlRenderer& renderer = context.drawer->renderer();
    const GlFunctions& gl = renderer.gl();
    Scene scene;
    const ShaderProgram& program = renderer.shaders().find("Unlit/Color");
    struct Prebuilt {
        GLuint vertexArray = 0, vertices = 0, indices = 0;
        GLsizei count = 0;
    };
    // One buffer set per material, each drawn with a single call in that material's colour.
    std::vector<Prebuilt> buffers(kMaterials);
    for (int b = 0; b < kMaterials; ++b) {
        std::vector<Vector3> positions;
        std::vector<uint32_t> indices;
        // Buffer b takes a consecutive run of 200 boxes, four grid rows: buffer 3 holds boxes 600
        // to 799.
        for (int i = b * (kRenderers / kMaterials); i < (b + 1) * (kRenderers / kMaterials); ++i) {
            const Mesh& mesh = *scene.meshes[static_cast<size_t>(i % kMeshes)];
            // Each box brings 24 vertices, so the second box's indices are shifted by 24, the
            // third's by 48.
            const auto base = static_cast<uint32_t>(positions.size());
            for (Vector3 v : mesh.vertices()) positions.push_back(v + placeOf(i));
            for (uint32_t index : mesh.indices(0)) indices.push_back(base + index);
        }
        Prebuilt& p = buffers[static_cast<size_t>(b)];
        gl.GenVertexArrays(1, &p.vertexArray);
        gl.GenBuffers(1, &p.vertices);
        gl.GenBuffers(1, &p.indices);
        // The vertex array must be bound first: it records the attribute pointer, with the array
        // buffer bound at that moment, and the element buffer binding. The draw loop then needs to
        // bind only the vertex array.
        gl.BindVertexArray(p.vertexArray);
        gl.BindBuffer(GL_ARRAY_BUFFER, p.vertices);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(Vector3)), positions.data(),
                      GL_STATIC_DRAW);
        gl.EnableVertexAttribArray(ShaderLibrary::kPositionAttribute);
        gl.VertexAttribPointer(ShaderLibrary::kPositionAttribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.indices);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                      indices.data(), GL_STATIC_DRAW);
        p.count = static_cast<GLsizei>(indices.size());
    }
    // Unbound so that later buffer bindings cannot change the last vertex array.
    gl.BindVertexArray(0);
    GameObject* eye = GameObject::create(scene.engine.scene(), "Eye");
    eye->transform()->setPosition({0, 0, -50});
    // Set before the projection matrix is read, with the same square size as the viewport used
    // below.
    Camera::setScreenSize({kSize, kSize});
    const Camera& camera = *eye->addComponent<Camera>();
    // The camera does not move, so one matrix computed outside the measured span serves every
    // frame.
    const Matrix4x4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    // The model matrix is an attribute of four consecutive locations, one vector each. The
    // positions are already in world space, so it is set to the identity: c = 1 gives (0, 1, 0,
    // 0). These constant values belong to the context, not to a vertex array, so setting them once
    // is enough.
    for (GLuint c = 0; c < 4; ++c)
        gl.VertexAttrib4f(ShaderLibrary::kModelAttribute + c, c == 0, c == 1, c == 2, c == 3);
    auto one = [&] {
        gl.BindFramebuffer(GL_FRAMEBUFFER, context.framebuffer);
        gl.Viewport(0, 0, kSize, kSize);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // As in the scene benchmark, the clear stays outside the span; state, uniforms and draws
        // are inside.
        const double start = threadSeconds();
        gl.Enable(GL_DEPTH_TEST);
        gl.UseProgram(program.id);
        gl.UniformMatrix4fv(program.transform, 1, GL_FALSE, &viewProjection.m[0][0]);
        for (int b = 0; b < kMaterials; ++b) {
            const Color c = scene.materials[static_cast<size_t>(b)]->color();
            gl.Uniform4f(program.color, c.r, c.g, c.b, c.a);
            gl.BindVertexArray(buffers[static_cast<size_t>(b)].vertexArray);
            // The null pointer is a byte offset of 0 into the element buffer recorded in the
            // vertex array.
            gl.DrawElements(GL_TRIANGLES, buffers[static_cast<size_t>(b)].count, GL_UNSIGNED_INT, nullptr);
        }
        gl.BindVertexArray(0);
        const double end = threadSeconds();
        gl.Finish();
        return end - start;
    };
    // Warm-up frames, as many as in the scene benchmark, whose times are dropped.
    for (int i = 0; i < 5; ++i) one();
    for (auto _ : state) state.SetIterationTime(one());
    // Deleted here because the context goes away when the function returns.
    for (Prebuilt& p : buffers) {
        gl.DeleteVertexArrays(1, &p.vertexArray);
        gl.DeleteBuffers(1, &p.vertices);
        gl.DeleteBuffers(1, &p.indices);
    }
}
BENCHMARK(baselineTenPrebuiltDraws)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

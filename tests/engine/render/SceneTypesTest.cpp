// The 3-D scene's plain types: meshes refusing streams that do not fit, cameras mapping between
// world, screen and viewport, renderers' own materials, sorting layers, the enabled lists.
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayers.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include "support/VectorAssertions.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;

namespace {

using testsupport::expectNear;


// A renderer drawing one fixed mesh, enough to exercise the base class.
class BoxRenderer : public Renderer {
    QM_COMPONENT(BoxRenderer)
public:
    Bounds bounds() const override { return Bounds({0, 0, 0}, {1, 1, 1}).transformed(transform()->localToWorldMatrix()); }
    void render(RenderSink&, const RenderView&) override {}
};

}  // namespace

// The refused calls all run on the same mesh, one after another, so a case that left a partial
// change behind would show up in the later cases or in the checks after the loop.
TEST(Mesh, RefusesIndicesAndStreamsThatDoNotFitAndKeepsItsState) {
    Mesh m("quad");
    ASSERT_TRUE(m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}));
    const uint32_t quad[] = {0, 1, 2, 2, 3, 0};
    ASSERT_TRUE(m.setTriangles(quad));
    // Taken after the two accepted setters, so any later rise could only come from a call that
    // should have been refused.
    uint64_t version = m.version();

    struct Case {
        const char* what;
        bool (*apply)(Mesh&, std::string&);
        const char* error;
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Case; the mesh and the error string come in as arguments. Four vertices allow indices 0
    // to 3, so 4 is the first bad one. With one sub-mesh present, sub-mesh 1 could still be
    // appended, while 3 would leave a gap.
    const Case cases[] = {
        {"an index past the vertices", [](Mesh& m, std::string& e) { const uint32_t t[] = {0, 1, 4}; return m.setTriangles(t, 0, &e); },
         "index 4 past the 4 vertices"},
        {"a partial triangle", [](Mesh& m, std::string& e) { const uint32_t t[] = {0, 1}; return m.setTriangles(t, 0, &e); },
         "2 indices do not make whole triangles"},
        {"a sub-mesh beyond the next", [](Mesh& m, std::string& e) { const uint32_t t[] = {0, 1, 2}; return m.setTriangles(t, 3, &e); },
         "sub-mesh 3 of 1"},
        {"normals of another length", [](Mesh& m, std::string& e) { return m.setNormals({{0, 0, 1}}, &e); },
         "1 normals for 4 vertices"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(c.apply(m, error)) << c.what;
        // Looks for the text anywhere in the message, so wording around it may change without
        // breaking the test.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
    EXPECT_EQ(m.version(), version);
    // Two of the refused calls aimed at sub-mesh 0, so its six indices must have outlived them.
    EXPECT_EQ(m.indices(0).size(), 6u);

    // For the first triangle the edges from vertex 0 are (0, 1, 0) and (1, 1, 0), and their cross
    // product is (0, 0, -1).
    m.recalculateNormals();
    // Clockwise as seen from -Z: the quad faces a camera looking down +Z.
    expectNear(m.normals()[0], {0, 0, -1}, 1e-3f);
    expectNear(m.bounds().center, {0.5f, 0.5f, 0}, 1e-3f);
    // New positions of another count drop what no longer fits.
    ASSERT_TRUE(m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_TRUE(m.normals().empty());
    // The old triangles used index 3, which three vertices no longer have, so the sub-mesh goes
    // along with the normals.
    EXPECT_EQ(m.subMeshCount(), 0);
}

TEST(Matrix4x4, InverseUndoesATransformAndRefusesASingularOne) {
    // Translation, rotation and uneven scale are combined, so an inverse that only transposed the
    // rotation part would fail here.
    Matrix4x4 m = Matrix4x4::trs({1, 2, 3}, Quaternion::euler({10, 20, 30}), {2, 3, 4});
    bool ok = false;
    Matrix4x4 inv = m.inverse(&ok);
    ASSERT_TRUE(ok);
    expectNear(inv.multiplyPoint(m.multiplyPoint({5, -6, 7})), {5, -6, 7}, 1e-3f);
    // A zero scale on y flattens space and makes the determinant 1 * 0 * 1 = 0. The flag is still
    // true from the call above, so inverse must write false itself.
    Matrix4x4::scale({1, 0, 1}).inverse(&ok);
    EXPECT_FALSE(ok);
}

TEST(Camera, MapsBetweenWorldScreenAndViewportBothWays) {
    Engine engine;
    // The screen size is static, shared by all cameras, so it has to be set before any mapping. At
    // 200 by 100 the centre is (100, 50).
    Camera::setScreenSize({200, 100});
    auto* go = GameObject::create(engine.scene(), "Camera");
    auto* cam = go->addComponent<Camera>();
    go->transform()->setPosition({0, 0, -10});

    // Straight ahead lands at the centre of the screen, at its distance.
    expectNear(cam->worldToScreenPoint({0, 0, 0}), {100, 50, 10}, 1e-3f);
    // A point up and right of centre lands up and right.
    Vector3 s = cam->worldToScreenPoint({1, 1, 0});
    EXPECT_GT(s.x, 100);
    EXPECT_GT(s.y, 50);

    struct Case {
        bool orthographic;
        Vector3 rotation;
        Rect viewport;
    };
    // Viewports are fractions of the screen given as x, y, width and height: {0.5, 0, 0.5, 1} is
    // the right half, pixels 100 to 200 across, and {0, 0.25, 1, 0.5} the middle band, pixels 25
    // to 75 up.
    const Case cases[] = {{false, {0, 0, 0}, {0, 0, 1, 1}},
                          {false, {10, 30, 5}, {0.5f, 0, 0.5f, 1}},
                          {true, {0, 0, 0}, {0, 0, 1, 1}},
                          {true, {-20, 45, 0}, {0, 0.25f, 1, 0.5f}}};
    // One camera serves every case, so each pass sets projection, viewport and rotation anew and
    // inherits none of them.
    for (const Case& c : cases) {
        cam->setOrthographic(c.orthographic);
        cam->setRect(c.viewport);
        go->transform()->setRotation(Quaternion::euler(c.rotation));
        for (Vector3 world : {Vector3{0.5f, -1, 3}, Vector3{-2, 1, 8}}) {
            Vector3 screen = cam->worldToScreenPoint(world);
            // The z of the screen point holds the distance, which is what lets a pixel map back to
            // a single world point.
            expectNear(cam->screenToWorldPoint(screen), world, 2e-3f);
            Ray ray = cam->screenPointToRay(screen);
            // The ray through a point's pixel passes through the point.
            Vector3 toPoint = world - ray.origin;
            // The dot product is the distance along the ray to the spot nearest the point, given a
            // direction of length 1. If the ray missed, that spot would differ from the point.
            // Measuring from the ray's origin rather than the camera keeps the check valid for
            // both projections.
            expectNear(ray.getPoint(Vector3::dot(toPoint, ray.direction)), world, 2e-3f);
        }
        expectNear(cam->viewportToWorldPoint(cam->worldToViewportPoint({1, 2, 3})), {1, 2, 3}, 2e-3f);
    }
    // The static size outlives this test's engine, so it is set again here to keep 200 by 100 from
    // reaching later tests.
    Camera::setScreenSize({800, 600});
}

TEST(Camera, MainIsTheFirstEnabledMainCameraAndAllAreInDepthOrder) {
    Engine engine;
    auto* a = GameObject::create(engine.scene(), "A")->addComponent<Camera>();
    auto* b = GameObject::create(engine.scene(), "B")->addComponent<Camera>();
    // The depths run against the order of creation, so finding b before a below proves sorting by
    // depth.
    a->setDepth(5);
    b->setDepth(-1);
    EXPECT_EQ(Camera::main(), nullptr);
    a->gameObject()->setTag("MainCamera");
    EXPECT_EQ(Camera::main(), a);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b, a}));
    // Only the object is switched off, not the component, yet the camera must leave both main and
    // the list.
    a->gameObject()->setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b}));
}

TEST(Renderer, OwnMaterialsAreCopiesMadeOnFirstUseAndListsFollowEnabling) {
    Engine engine;
    auto shared = std::make_shared<Material>("Unlit/Color");
    shared->setColor({1, 0, 0, 1});
    auto* one = GameObject::create(engine.scene(), "One")->addComponent<BoxRenderer>();
    auto* two = GameObject::create(engine.scene(), "Two")->addComponent<BoxRenderer>();
    one->setSharedMaterial(shared);
    two->setSharedMaterial(shared);
    EXPECT_EQ(one->materialForDrawing(0), shared.get());

    // Asking for material() gives this renderer its own copy, so the green lands there while the
    // shared material stays red and the second renderer still draws with it.
    one->material()->setColor({0, 1, 0, 1});
    EXPECT_EQ(shared->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(one->materialForDrawing(0)->color(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(two->materialForDrawing(0), shared.get());
    // Sub-meshes past the list use the last material.
    EXPECT_EQ(one->materialForDrawing(3), one->material().get());

    // Held by reference, so the counts below see the list as it changes without fetching it again.
    const auto& listed = Renderer::enabledRenderers();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), one), 1);
    one->setEnabled(false);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), one), 0);
    engine.scene().destroyImmediate(two->gameObject());
    // The component is gone by now; its pointer is only compared as a value and must not be
    // dereferenced.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), two), 0);
}

TEST(SortingLayers, TerrainDrawsUnderDefaultAndUnknownNamesAreRefused) {
    EXPECT_LT(SortingLayers::orderOf(SortingLayers::idOf("Terrain")), SortingLayers::orderOf(SortingLayers::idOf("Default")));
    Engine engine;
    auto* r = GameObject::create(engine.scene(), "R")->addComponent<BoxRenderer>();
    r->setSortingLayerName("Terrain");
    EXPECT_EQ(r->sortingLayerName(), "Terrain");
    // An unknown name leaves the layer as it was, so the renderer stays on Terrain.
    r->setSortingLayerName("Nowhere");
    EXPECT_EQ(r->sortingLayerName(), "Terrain");
    int fx = SortingLayers::add("Effects");
    // Adding a name twice gives back the first id rather than a second layer.
    EXPECT_EQ(SortingLayers::add("Effects"), fx);
    EXPECT_GT(SortingLayers::orderOf(fx), SortingLayers::orderOf(SortingLayers::kDefaultId));
}

TEST(MeshRenderer, DrawsEachSubMeshWithItsMaterialAndFiltersCopyOnFirstUse) {
    // Keeps material addresses, so the comparison below shows that the very materials assigned are
    // drawn, in sub-mesh order.
    struct Recorder : RenderSink {
        std::vector<std::pair<int, Material*>> draws;
        void draw(const Mesh&, int subMesh, Material& material, const Matrix4x4&) override {
            draws.emplace_back(subMesh, &material);
        }
    };
    Engine engine;
    auto mesh = std::make_shared<Mesh>("two parts");
    ASSERT_TRUE(mesh->setVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}));
    const uint32_t tri[] = {0, 1, 2};
    ASSERT_TRUE(mesh->setTriangles(tri, 0));
    ASSERT_TRUE(mesh->setTriangles(tri, 1));
    auto* go = GameObject::create(engine.scene(), "Model");
    auto* filter = go->addComponent<MeshFilter>();
    auto* renderer = go->addComponent<MeshRenderer>();
    filter->setSharedMesh(mesh);
    auto a = std::make_shared<Material>(), b = std::make_shared<Material>();
    renderer->setSharedMaterials({a, b});
    go->transform()->setPosition({0, 0, 5});

    Recorder sink;
    renderer->render(sink, {});
    EXPECT_EQ(sink.draws, (std::vector<std::pair<int, Material*>>{{0, a.get()}, {1, b.get()}}));
    // The vertices span 0 to 1 on x and y at z 0, and the object's position adds 5 on z.
    expectNear(renderer->bounds().center, {0.5f, 0.5f, 5}, 1e-3f);

    // The first call to mesh() copies the shared mesh and puts the copy in the filter, so
    // sharedMesh() then reports one vertex while the original keeps three.
    filter->mesh()->setVertices({{0, 0, 0}});
    EXPECT_EQ(mesh->vertexCount(), 3u);
    EXPECT_EQ(filter->sharedMesh()->vertexCount(), 1u);
}

TEST(Camera, CallbacksMayRemoveThemselvesAndOthersWhileRunning) {
    Engine engine;
    auto* cam = GameObject::create(engine.scene(), "Camera")->addComponent<Camera>();
    std::vector<int> calls;
    // Declared before the first callback, which captures it by reference and reads the real id
    // only when run, after the assignment below.
    int second = 0;
    int first = Camera::addCallback(Camera::Moment::PreRender, [&](Camera&) {
        calls.push_back(1);
        Camera::removeCallback(second);
    });
    second = Camera::addCallback(Camera::Moment::PreRender, [&](Camera&) { calls.push_back(2); });
    int post = Camera::addCallback(Camera::Moment::PostRender, [&](Camera&) { calls.push_back(3); });
    // The first callback removes the second before its turn, so 2 is never recorded.
    cam->runCallbacks(Camera::Moment::PreRender);
    cam->runCallbacks(Camera::Moment::PostRender);
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    // Callbacks are registered statically and these refer to locals of this test, so they must be
    // removed before it returns.
    Camera::removeCallback(first);
    Camera::removeCallback(post);
    cam->runCallbacks(Camera::Moment::PreRender);
    EXPECT_EQ(calls.size(), 2u);
}

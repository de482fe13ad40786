// The scene's cameras drawn through the off-screen context at small sizes: where meshes land,
// clears, culling, the order and blending of queues, lights, lightmaps, render textures,
// texture sampling settings, batching, and the UI over the scene.
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OffscreenDrawer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "support/ColorAssertions.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;

namespace {

using testsupport::rgbNear;

constexpr int kSize = 64;
const Color32 kBlue{0, 0, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

// A unit cube about the origin from 24 vertices, each face with its own normal and 0..1 uv.
std::shared_ptr<Mesh> cube() {
    auto mesh = std::make_shared<Mesh>("cube");
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uv;
    std::vector<uint32_t> triangles;
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            const Vector3 n = axes[axis] * sign, u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            const auto base = static_cast<uint32_t>(positions.size());
            const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
            for (const auto& c : corners) {
                positions.push_back(n * 0.5f + u * (c[0] * 0.5f) + v * (c[1] * 0.5f));
                normals.push_back(n);
                uv.push_back({(c[0] + 1) / 2, (c[1] + 1) / 2});
            }
            for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) triangles.push_back(base + i);
        }
    mesh->setVertices(positions);
    mesh->setNormals(normals);
    mesh->setUv(uv);
    mesh->setUv2(uv);
    mesh->setTriangles(triangles);
    return mesh;
}

// A unit square in the XY plane facing a camera that looks down +Z; uv 0..1 left to right.
std::shared_ptr<Mesh> quad() {
    auto mesh = std::make_shared<Mesh>("quad");
    mesh->setVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
    mesh->setUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    const uint32_t triangles[] = {0, 1, 2, 2, 3, 0};
    mesh->setTriangles(triangles);
    return mesh;
}

std::shared_ptr<Material> material(const char* shader, Color color = Color::white()) {
    auto m = std::make_shared<Material>(shader);
    m->setColor(color);
    return m;
}

class SceneRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        drawer = OffscreenDrawer::create(kSize, kSize, error);
        ASSERT_TRUE(drawer) << error;
        RenderSettings::current() = RenderSettings{};
        LightmapSettings::current() = LightmapSettings{};
    }
    void TearDown() override {
        RenderSettings::current() = RenderSettings{};
        LightmapSettings::current() = LightmapSettings{};
    }

    // A camera at (0, 0, -5) looking down +Z, clearing to blue.
    Camera* camera(const char* name = "Camera") {
        GameObject* go = GameObject::create(engine.scene(), name);
        go->transform()->setPosition({0, 0, -5});
        auto* c = go->addComponent<Camera>();
        c->setClearFlags(CameraClearFlags::SolidColor);
        c->setBackgroundColor({0, 0, 1, 1});
        return c;
    }
    MeshRenderer* object(const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> m,
                         Vector3 position = {0, 0, 0}) {
        GameObject* go = GameObject::create(engine.scene(), name);
        go->transform()->setPosition(position);
        go->addComponent<MeshFilter>()->setSharedMesh(std::move(mesh));
        auto* r = go->addComponent<MeshRenderer>();
        r->setSharedMaterial(std::move(m));
        return r;
    }
    void draw(const DrawList& ui = {}) { drawer->draw(ui); }
    Color32 at(int x, int y) const { return drawer->pixel(x, y); }

    Engine engine;
    std::unique_ptr<OffscreenDrawer> drawer;
};

}  // namespace

TEST_F(SceneRendererTest, ARedCubeInFrontOfAPerspectiveCameraFillsTheCentreOnly) {
    camera();
    object("Cube", cube(), material("Unlit/Color", {1, 0, 0, 1}));
    draw();
    EXPECT_TRUE(rgbNear(at(kSize / 2, kSize / 2), kRed));
    for (auto [x, y] : {std::pair{0, 0}, {kSize - 1, 0}, {0, kSize - 1}, {kSize - 1, kSize - 1}})
        EXPECT_TRUE(rgbNear(at(x, y), kBlue)) << x << ", " << y;
    EXPECT_EQ(Camera::screenSize().x, kSize);
    EXPECT_EQ(drawer->renderer().scene().drawCalls(), 1);
}

TEST_F(SceneRendererTest, WithoutACameraTheFrameIsTheBackgroundAndTheUi) {
    object("Cube", cube(), material("Unlit/Color", {1, 0, 0, 1}));
    draw();
    EXPECT_TRUE(rgbNear(at(kSize / 2, kSize / 2), {0, 0, 0, 255}));
}

TEST_F(SceneRendererTest, OrthographicSizeAndViewportRectanglesPlaceTheCube) {
    Camera* c = camera();
    c->setOrthographic(true);
    c->setOrthographicSize(2);  // 4 units over 64 pixels: the unit cube covers 16 x 16 in the middle
    object("Cube", cube(), material("Unlit/Color", {1, 0, 0, 1}));
    draw();
    EXPECT_TRUE(rgbNear(at(32 + 7, 32 + 7), kRed));
    EXPECT_TRUE(rgbNear(at(32 - 8, 32 - 8), kRed));
    EXPECT_TRUE(rgbNear(at(32 + 9, 32), kBlue));
    EXPECT_TRUE(rgbNear(at(32, 32 - 10), kBlue));

    // The right half only: the cube is in its middle, 16 pixels across as before; the left half
    // is not drawn.
    c->setRect({0.5f, 0, 0.5f, 1});
    draw();
    EXPECT_TRUE(rgbNear(at(48 + 7, 32), kRed));
    EXPECT_TRUE(rgbNear(at(48 + 9, 32), kBlue));
    EXPECT_TRUE(rgbNear(at(16, 32), {0, 0, 0, 255}));
}

TEST_F(SceneRendererTest, CamerasDrawInDepthOrderAndClearAsTheirFlagsSay) {
    Camera* back = camera("Back");
    Camera* front = camera("Front");
    front->setDepth(1);
    front->setClearFlags(CameraClearFlags::Depth);
    back->setCullingMask(1 << 0);
    front->setCullingMask(1 << 8);
    object("Left", cube(), material("Unlit/Color", {1, 0, 0, 1}), {-1.5f, 0, 0});
    object("Right", cube(), material("Unlit/Color", {0, 1, 0, 1}), {1.5f, 0, 0})->gameObject()->setLayer(8);
    draw();
    // The front camera keeps what the back one drew and adds its own layer.
    EXPECT_TRUE(rgbNear(at(18, 32), kRed));
    EXPECT_TRUE(rgbNear(at(46, 32), kGreen));
    EXPECT_TRUE(rgbNear(at(32, 60), kBlue));

    // A camera that clears nothing over one that was never drawn: the drawer's background stays.
    back->setEnabled(false);
    front->setClearFlags(CameraClearFlags::Nothing);
    draw();
    EXPECT_TRUE(rgbNear(at(46, 32), kGreen));
    EXPECT_TRUE(rgbNear(at(18, 32), {0, 0, 0, 255}));
}

TEST_F(SceneRendererTest, TheCullingMaskHidesALayerAndTheFrustumWhatIsBehind) {
    Camera* c = camera();
    MeshRenderer* cube1 = object("Cube", cube(), material("Unlit/Color", {1, 0, 0, 1}));
    MeshRenderer* behind = object("Behind", cube(), material("Unlit/Color", {1, 0, 0, 1}), {0, 0, -10});
    cube1->gameObject()->setLayer(5);
    c->setCullingMask(~(1 << 5));
    draw();
    EXPECT_TRUE(rgbNear(at(32, 32), kBlue));
    EXPECT_FALSE(cube1->isVisible());
    EXPECT_FALSE(behind->isVisible());
    c->setCullingMask(-1);
    draw();
    EXPECT_TRUE(rgbNear(at(32, 32), kRed));
    EXPECT_TRUE(cube1->isVisible());
    EXPECT_FALSE(behind->isVisible());
}

TEST_F(SceneRendererTest, ATransparentMaterialBlendsOverAnOpaqueOneEnabledAfterIt) {
    camera();
    object("Glass", quad(), material("Unlit/Transparent", {0, 1, 0, 0.5f}), {0, 0, -1});  // enabled first
    object("Cube", cube(), material("Unlit/Color", {1, 0, 0, 1}));
    draw();
    EXPECT_TRUE(rgbNear(at(32, 32), {128, 128, 0, 255}, 4));
}

TEST_F(SceneRendererTest, TransparentMaterialsDrawBackToFrontUnlessTheirOrderInLayerSaysOtherwise) {
    camera();
    object("Near", quad(), material("Unlit/Transparent", {0, 1, 0, 0.5f}), {0, 0, -1});
    MeshRenderer* far = object("Far", quad(), material("Unlit/Transparent", {1, 0, 0, 0.5f}), {0, 0, 1});
    draw();
    // Red over the blue clear, then green over that.
    EXPECT_TRUE(rgbNear(at(32, 32), {64, 128, 64, 255}, 4));
    far->setSortingOrder(1);
    draw();
    EXPECT_TRUE(rgbNear(at(32, 32), {128, 64, 64, 255}, 4));
}

TEST_F(SceneRendererTest, AnUnknownShaderDrawsMagenta) {
    camera();
    object("Cube", cube(), material("No/Such Shader"));
    draw();
    EXPECT_TRUE(rgbNear(at(32, 32), {255, 0, 255, 255}));
}

TEST_F(SceneRendererTest, HiddenParticlesDrawNothing) {
    camera();
    object("Cube", cube(), material("UI/Particles/Hidden"));
    draw();
    EXPECT_TRUE(rgbNear(at(32, 32), kBlue));
    EXPECT_EQ(drawer->renderer().scene().drawCalls(), 0);
}

TEST_F(SceneRendererTest, TheStandardShaderIsBrighterOnTheSideFacingALight) {
    camera();
    RenderSettings::current().ambientLight = {0.1f, 0.1f, 0.1f, 1};
    // Turned 45 degrees: the camera sees the faces towards -X (left) and +X (right).
    MeshRenderer* box = object("Cube", cube(), material("Standard"));
    box->transform()->setEulerAngles({0, 45, 0});
    GameObject* sun = GameObject::create(engine.scene(), "Sun");
    sun->transform()->setEulerAngles({0, 90, 0});  // shining along +X: onto the left face
    auto* light = sun->addComponent<Light>();
    light->setType(LightType::Directional);
    draw();
    const Color32 lit = at(26, 32), dark = at(38, 32);
    EXPECT_GT(lit.r, 150);
    EXPECT_TRUE(rgbNear(dark, {26, 26, 26, 255}, 3));  // ambient only

    // A light that does not light the cube's layer leaves both faces to the ambient light.
    light->setCullingMask(~1);
    draw();
    EXPECT_TRUE(rgbNear(at(26, 32), {26, 26, 26, 255}, 3));

    // A point light beyond its range does not reach it; within, it lights the face towards it.
    light->setCullingMask(-1);
    light->setType(LightType::Point);
    light->setRange(2);
    sun->transform()->setPosition({-6, 0, 0});
    draw();
    EXPECT_TRUE(rgbNear(at(26, 32), {26, 26, 26, 255}, 3));
    light->setRange(20);
    draw();
    EXPECT_GT(at(26, 32).r, 40);
    EXPECT_LT(at(38, 32).r, 30);
}

TEST_F(SceneRendererTest, ARendererIsLitByItsFourBrightestLights) {
    camera();
    object("Cube", cube(), material("Standard"));
    // Four dim red lights, then a bright green one: the green one and three red ones light it.
    auto light = [&](Color color, float intensity) {
        auto* l = GameObject::create(engine.scene(), "Light")->addComponent<Light>();
        l->setType(LightType::Directional);  // along +Z: onto the face the camera sees
        l->setColor(color);
        l->setIntensity(intensity);
    };
    for (int i = 0; i < 4; ++i) light({1, 0, 0, 1}, 0.1f);
    light({0, 1, 0, 1}, 1);
    draw();
    // Ambient 0.2 plus three tenths of red; green saturated.
    EXPECT_TRUE(rgbNear(at(32, 32), {128, 255, 51, 255}, 4));
}

TEST_F(SceneRendererTest, ALightmapIndexAndScaleOffsetSampleTheirTexel) {
    camera();
    auto map = std::make_shared<Texture2D>(2, 2);
    map->setPixel(0, 0, {255, 0, 0, 255});
    map->setPixel(1, 0, {0, 255, 0, 255});
    map->setPixel(0, 1, {0, 0, 255, 255});
    map->setPixel(1, 1, {255, 255, 0, 255});
    map->setFilterMode(FilterMode::Point);
    LightmapSettings::current().lightmaps.push_back({map, nullptr});
    GameObject* sun = GameObject::create(engine.scene(), "Sun");
    sun->addComponent<Light>()->setType(LightType::Directional);  // ignored under a lightmap
    MeshRenderer* box = object("Cube", cube(), material("Standard"));
    box->setLightmapIndex(0);
    // Scale 0: every uv2 lands on the offset, the middle of texel (0, 1).
    box->setLightmapScaleOffset({0, 0, 0.25f, 0.75f});
    draw();
    EXPECT_TRUE(rgbNear(at(32, 32), {0, 0, 255, 255}));
    box->setLightmapScaleOffset({0, 0, 0.75f, 0.75f});
    draw();
    EXPECT_TRUE(rgbNear(at(32, 32), {255, 255, 0, 255}));
    // An index without a lightmap: lit by the light again, which shines on the face the camera sees.
    box->setLightmapIndex(3);
    draw();
    EXPECT_TRUE(rgbNear(at(32, 32), {255, 255, 255, 255}));
}

TEST_F(SceneRendererTest, FogFadesTowardsItsColourWithDistance) {
    camera();
    object("Cube", cube(), material("Unlit/Color", {1, 0, 0, 1}));
    RenderSettings& s = RenderSettings::current();
    s.fog = true;
    s.fogColor = {0, 1, 0, 1};
    s.fogMode = FogMode::Linear;
    s.fogStartDistance = 0;
    s.fogEndDistance = 9;  // the near face is 4.5 away: half fogged
    draw();
    EXPECT_TRUE(rgbNear(at(32, 32), {128, 128, 0, 255}, 4));
    s.fogMode = FogMode::Exponential;
    s.fogDensity = 0.154f;  // exp(-0.154 * 4.5) = 0.5
    draw();
    EXPECT_TRUE(rgbNear(at(32, 32), {128, 128, 0, 255}, 4));
}

TEST_F(SceneRendererTest, TheSkyGoesFromTheHorizonUpToItsTopColour) {
    Camera* c = camera();
    c->setClearFlags(CameraClearFlags::Skybox);
    RenderSettings& s = RenderSettings::current();
    s.skyHorizonColor = {1, 0, 0, 1};
    s.skyTopColor = {0, 0, 1, 1};
    c->transform()->setEulerAngles({-90, 0, 0});  // looking straight up
    draw();
    EXPECT_TRUE(rgbNear(at(32, 32), kBlue));
    c->transform()->setEulerAngles({0, 0, 0});
    draw();
    EXPECT_TRUE(rgbNear(at(32, 4), {255, 0, 0, 255}));  // below the horizon
    const Color32 top = at(32, 63);
    EXPECT_GT(top.b, 80);
    EXPECT_GT(top.r, 80);
}

TEST_F(SceneRendererTest, ARenderTextureTargetIsSampledByAMaterial) {
    Camera* main = camera("Main");
    main->setCullingMask(1 << 0);
    Camera* mirror = camera("Mirror");
    mirror->setDepth(5);  // after the main camera by depth, yet drawn first: it has a target
    mirror->setCullingMask(1 << 9);
    mirror->setBackgroundColor({0, 1, 0, 1});
    auto target = std::make_shared<RenderTexture>(16, 16);
    mirror->setTargetTexture(target);
    object("Seen", cube(), material("Unlit/Color", {1, 0, 0, 1}))->gameObject()->setLayer(9);
    // Not "Unlit/Texture": another test of this program replaces it by a content shader.
    auto screen = material("Unlit/Transparent");
    screen->setRenderTexture("_MainTex", target);
    MeshRenderer* panel = object("Panel", quad(), screen);
    panel->transform()->setLocalScale({3, 3, 1});
    draw();
    // The panel shows the mirror's picture: its red cube in the middle, its green clear around.
    EXPECT_TRUE(rgbNear(at(32, 32), kRed));
    EXPECT_TRUE(rgbNear(at(32 - 14, 32), kGreen));
    EXPECT_TRUE(rgbNear(at(2, 2), kBlue));
}

TEST_F(SceneRendererTest, TexturesWrapAndFilterAsTheirSettingsSay) {
    Camera* c = camera();
    c->setOrthographic(true);
    c->setOrthographicSize(0.5f);  // the unit quad fills the view
    auto texture = std::make_shared<Texture2D>(2, 1);
    texture->setPixel(0, 0, {255, 0, 0, 255});
    texture->setPixel(1, 0, {0, 255, 0, 255});
    texture->setFilterMode(FilterMode::Point);
    auto m = material("Unlit/Transparent");  // opaque texels; "Unlit/Texture" is replaced elsewhere
    m->setMainTexture(texture);
    m->setTextureScale("_MainTex", {2, 1});  // u runs 0..2 across the quad
    object("Quad", quad(), m);
    struct Case {
        TextureWrapMode wrap;
        Color32 quarters[4];
    };
    const Case cases[] = {
        {TextureWrapMode::Repeat, {kRed, kGreen, kRed, kGreen}},
        {TextureWrapMode::Clamp, {kRed, kGreen, kGreen, kGreen}},
        {TextureWrapMode::Mirror, {kRed, kGreen, kGreen, kRed}},
    };
    for (const Case& k : cases) {
        texture->setWrapMode(k.wrap);
        draw();
        for (int q = 0; q < 4; ++q)
            EXPECT_TRUE(rgbNear(at(8 + 16 * q, 32), k.quarters[q])) << int(k.wrap) << " quarter " << q;
    }
    // Bilinear filtering blends the two texels between their centres.
    texture->setWrapMode(TextureWrapMode::Clamp);
    texture->setFilterMode(FilterMode::Bilinear);
    m->setTextureScale("_MainTex", {1, 1});
    draw();
    EXPECT_TRUE(rgbNear(at(32, 32), {128, 128, 0, 255}, 8));
    // Mipmaps: a red and green checkerboard eight texels to a pixel reads as their average.
    auto checker = std::make_shared<Texture2D>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) checker->setPixel(x, y, (x + y) % 2 ? kGreen : kRed);
    checker->setMipmaps(true);
    checker->setFilterMode(FilterMode::Trilinear);
    m->setMainTexture(checker);
    m->setTextureScale("_MainTex", {64, 64});
    draw();
    EXPECT_TRUE(rgbNear(at(32, 32), {128, 128, 0, 255}, 8));
    EXPECT_TRUE(rgbNear(at(5, 50), {128, 128, 0, 255}, 8));
}

TEST_F(SceneRendererTest, RenderersSharingMeshAndMaterialDrawAsOneBatchAndMeshChangesAreUploaded) {
    camera();
    auto mesh = cube();
    auto red = material("Unlit/Color", {1, 0, 0, 1}), green = material("Unlit/Color", {0, 1, 0, 1});
    object("A", mesh, red, {-1.5f, 0, 0});
    object("B", mesh, red, {1.5f, 0, 0});
    object("C", mesh, green, {0, 1.5f, 0});
    draw();
    EXPECT_EQ(drawer->renderer().scene().drawCalls(), 2);
    EXPECT_TRUE(rgbNear(at(18, 32), kRed));
    EXPECT_TRUE(rgbNear(at(46, 32), kRed));
    EXPECT_TRUE(rgbNear(at(32, 46), kGreen));
    // Moved down by one unit in the mesh itself: every renderer of it follows.
    std::vector<Vector3> moved = mesh->vertices();
    for (Vector3& v : moved) v.y -= 1.5f;
    mesh->setVertices(moved);
    draw();
    EXPECT_TRUE(rgbNear(at(32, 32), kGreen));
    EXPECT_TRUE(rgbNear(at(18, 32), kBlue));
    EXPECT_TRUE(rgbNear(at(18, 18), kRed));
}

TEST_F(SceneRendererTest, TheUiIsDrawnOverTheScene) {
    camera();
    object("Cube", cube(), material("Unlit/Color", {1, 0, 0, 1}));
    DrawList ui;
    const Color32 white{255, 255, 255, 255};
    ui.vertices = {{{0, 0, 0}, white, {0, 0}}, {{0, 30, 0}, white, {0, 1}}, {{30, 30, 0}, white, {1, 1}},
                   {{30, 0, 0}, white, {1, 0}}};
    ui.indices = {0, 1, 2, 2, 3, 0};
    ui.commands.push_back({Texture2D::white(), 0, 6, false, {}, nullptr});
    draw(ui);
    EXPECT_TRUE(rgbNear(at(20, 20), white));  // over the clear
    EXPECT_TRUE(rgbNear(at(28, 28), white));  // over the cube's corner
    EXPECT_TRUE(rgbNear(at(34, 34), kRed));
    EXPECT_TRUE(rgbNear(at(60, 60), kBlue));
}

// The scene's drawables seen through a camera in the off-screen context: sprites ordered by
// sorting layer and order in layer, the demo's unit shader, a camera ray meeting what the camera
// sees, sparks of a particle system where they fly, and a trail behind a moving object.
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OffscreenDrawer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShaderSource.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "support/ColorAssertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace engine;

namespace {

using testsupport::rgbNear;

// Draws small scenes into a 64 by 64 off-screen frame and checks single pixels against expected
// colours. The fixture builds a fresh engine, a drawer and one camera that clears to blue; each
// test adds objects, calls draw and then reads pixels back. World positions are mapped to pixels
// through the same camera, so a test can ask what colour a place in the scene shows. Tests that
// animate run engine frames before drawing, since pixels change only with a new draw. Render
// settings are global to the program and are reset around each test.
constexpr int kSize = 64;
// Blue equals the camera's clear colour, so a blue pixel means that nothing was drawn there.
const Color32 kBlue{0, 0, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

// Where the ray enters the box, or false when it misses it.
bool rayHitsBox(const Ray& ray, const Bounds& box) {
    // Starting at 0 rejects boxes wholly behind the origin; the huge upper end stands for a ray
    // without limit.
    float enter = 0, leave = 1e30f;
    const float origin[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float direction[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const Vector3 lo = box.min(), hi = box.max();
    const float low[3] = {lo.x, lo.y, lo.z}, high[3] = {hi.x, hi.y, hi.z};
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of faces can't be divided by its direction; it either lies
        // between them all the way or misses.
        if (direction[axis] == 0) {
            if (origin[axis] < low[axis] || origin[axis] > high[axis]) return false;
            continue;
        }
        // Distances along the ray to the two faces. From z = -5 with direction 1, a box from -0.5
        // to 0.5 gives 4.5 and 5.5; a negative direction gives them in reverse, hence the swap.
        float a = (low[axis] - origin[axis]) / direction[axis], b = (high[axis] - origin[axis]) / direction[axis];
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
    }
    // The ray is inside the box only where the three intervals overlap; touching at a single point
    // counts as a hit.
    return enter <= leave;
}

class SceneEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        drawer = OffscreenDrawer::create(kSize, kSize, error);
        // A fatal failure here keeps the test body from running with a null drawer.
        ASSERT_TRUE(drawer) << error;
        RenderSettings::current() = RenderSettings{};
        // The same step that the tests pass to runFrame.
        engine.time().setFixedFrameDelta(0.1f);
        GameObject* eye = GameObject::create(engine.scene(), "Camera");
        eye->transform()->setPosition({0, 0, -5});
        camera = eye->addComponent<Camera>();
        camera->setClearFlags(CameraClearFlags::SolidColor);
        camera->setBackgroundColor({0, 0, 1, 1});
    }
    void TearDown() override { RenderSettings::current() = RenderSettings{}; }

    // A white sprite two units square, tinted.
    SpriteRenderer* sprite(const char* name, Color tint, Vector3 position) {
        GameObject* go = GameObject::create(engine.scene(), name);
        go->transform()->setPosition(position);
        auto* r = go->addComponent<SpriteRenderer>();
        // One texel at 0.5 pixels per unit makes 2 units, and the middle pivot centres the sprite
        // on its position.
        r->setSprite(Sprite::create(Texture2D::white(), Rect{0, 0, 1, 1}, {0.5f, 0.5f}, 0.5f));
        r->setColor(tint);
        return r;
    }
    MeshRenderer* object(const char* name, PrimitiveType type, std::shared_ptr<Material> m, Vector3 position) {
        GameObject* go = GameObject::create(engine.scene(), name);
        go->transform()->setPosition(position);
        go->addComponent<MeshFilter>()->setSharedMesh(PrimitiveMeshes::mesh(type));
        auto* r = go->addComponent<MeshRenderer>();
        r->setSharedMaterial(std::move(m));
        return r;
    }
    // An empty UI list, so only the scene's own drawables reach the frame.
    void draw() { drawer->draw(DrawList{}); }
    Color32 at(int x, int y) const { return drawer->pixel(x, y); }
    Color32 at(Vector3 world) const {
        const Vector3 p = camera->worldToScreenPoint(world);
        return drawer->pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    // Members are destroyed in reverse order, so the drawer goes before the engine.
    Engine engine;
    std::unique_ptr<OffscreenDrawer> drawer;
    Camera* camera = nullptr;
};

}  // namespace

TEST_F(SceneEffectsTest, SortingLayerAndOrderInLayerDecideWhichSpriteIsOnTop) {
    SpriteRenderer* red = sprite("Red", {1, 0, 0, 1}, {0, 0, 0});
    // Nearer the camera, but on the terrain layer, which is drawn under the default one.
    SpriteRenderer* green = sprite("Green", {0, 1, 0, 1}, {0, 0, -1});
    green->setSortingLayerName("Terrain");
    draw();
    EXPECT_TRUE(rgbNear(at(kSize / 2, kSize / 2), kRed));
    // On one layer, the higher order in layer is on top, wherever it stands.
    green->setSortingLayerName("Default");
    green->transform()->setPosition({0, 0, 1});
    // Green now stands 6 from the camera and red 5, so only the order, 1 over 0, can put green on
    // top.
    green->setSortingOrder(1);
    draw();
    EXPECT_TRUE(rgbNear(at(kSize / 2, kSize / 2), kGreen));
    red->setSortingOrder(2);
    draw();
    EXPECT_TRUE(rgbNear(at(kSize / 2, kSize / 2), kRed));
    // On equal orders, the nearer one.
    red->setSortingOrder(1);
    green->transform()->setPosition({0, 0, -1});
    draw();
    EXPECT_TRUE(rgbNear(at(kSize / 2, kSize / 2), kGreen));
}

TEST_F(SceneEffectsTest, TheUnitShaderLightsTheSilhouetteAndFadesWithItsAlphaValue) {
    std::ifstream file(std::string(QM_SOURCE_DIR) + "/content/scene/Unit.glsl");
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    auto source = ShaderSource::parse(text.str(), error);
    ASSERT_TRUE(source) << error;
    // Copied before the source is moved into the library, because the material needs the name
    // afterwards.
    const std::string name = source->name;
    ShaderLibrary::addContentShader(std::move(*source));
    RenderSettings::current().ambientLight = {0.5f, 0.5f, 0.5f, 1};
    camera->transform()->setPosition({0, 0, -2});

    auto unit = std::make_shared<Material>(name);
    unit->setColor({1, 1, 1, 1});
    unit->setFloat("_AlphaValue", 1);
    object("Unit", PrimitiveType::Sphere, unit, {0, 0, 0});
    draw();
    // Taken without a rim as the baseline; 12 pixels right of the centre is still on the sphere
    // but near its outline.
    const Color32 plainCentre = at(kSize / 2, kSize / 2), plainEdge = at(kSize / 2 + 12, kSize / 2);
    EXPECT_TRUE(rgbNear(plainCentre, {128, 128, 128, 255}, 4));
    unit->setFloat("_Rimpower", 3);
    draw();
    const Color32 centre = at(kSize / 2, kSize / 2), edge = at(kSize / 2 + 12, kSize / 2);
    EXPECT_TRUE(rgbNear(centre, plainCentre, 4));  // facing the eye: no rim
    EXPECT_GT(edge.r, plainEdge.r + 40);
    EXPECT_GT(edge.r, centre.r + 40);

    // Half faded, the blue behind shows through (through both halves of the sphere).
    unit->setFloat("_Rimpower", 0);
    unit->setFloat("_AlphaValue", 0.5f);
    draw();
    const Color32 faded = at(kSize / 2, kSize / 2);
    // With ordinary alpha blending, grey 128 at half alpha over blue 255 gives about 192, and a
    // second layer about 160; red goes to 64, then 96. Both bounds leave room for rounding.
    EXPECT_GT(faded.b, plainCentre.b + 25);
    EXPECT_LT(faded.r, plainCentre.r - 20);
    // The blue background has equal red and green, so fading must not tint the grey.
    EXPECT_EQ(faded.r, faded.g);
}

TEST_F(SceneEffectsTest, ARayThroughAScreenPointHitsTheCubeTheCameraSeesThere) {
    auto red = std::make_shared<Material>("Unlit/Color");
    red->setColor({1, 0, 0, 1});
    MeshRenderer* cube = object("Cube", PrimitiveType::Cube, red, {1.5f, 0.5f, 0});
    draw();
    const Vector3 seen = camera->worldToScreenPoint({1.5f, 0.5f, 0});
    EXPECT_TRUE(rgbNear(at(static_cast<int>(seen.x), static_cast<int>(seen.y)), kRed));
    EXPECT_TRUE(rayHitsBox(camera->screenPointToRay(seen), cube->bounds()));
    // Where the camera sees the clear, the ray misses.
    const Vector3 empty{kSize / 4.0f, kSize / 4.0f, 0};
    // Pixel (16, 16) is left of and below the centre, while the cube stands right of and above it.
    EXPECT_TRUE(rgbNear(at(static_cast<int>(empty.x), static_cast<int>(empty.y)), kBlue));
    EXPECT_FALSE(rayHitsBox(camera->screenPointToRay(empty), cube->bounds()));
}

TEST_F(SceneEffectsTest, SparksAreDrawnWhereTheyFly) {
    GameObject* go = GameObject::create(engine.scene(), "Sparks");
    // Kept inactive until fully configured, so the system doesn't run with half its settings.
    go->setActive(false);
    go->transform()->setPosition({-1.5f, 0, 0});
    go->transform()->setEulerAngles({0, 90, 0});  // emitting along +X
    auto* ps = go->addComponent<ParticleSystem>();
    ps->useAutoRandomSeed = false;
    // Longer than the one second simulated below, so the spark is still alive when it is read.
    ps->main.startLifetime = 5;
    ps->main.startSpeed = 3;
    ps->main.startSize = 0.5f;
    ps->shape.enabled = false;
    // Without steady emission the burst is the only source, which makes the count of one below
    // exact.
    ps->emission.rateOverTime = 0;
    ps->emission.bursts = {{0, 1, 1, 0}};
    go->addComponent<ParticleSystemRenderer>()->setSharedMaterial(std::make_shared<Material>("Particles/Additive"));
    go->setActive(true);
    // One second at speed 3 carries the spark about 3 units, from x = -1.5 to near 1.5; the check
    // at 0.5 leaves slack for when the burst fires.
    for (int i = 0; i < 10; ++i) engine.runFrame(0.1f);
    std::vector<Particle> sparks;
    // Must stop the test on failure, since the next line reads the first element.
    ASSERT_EQ(ps->getParticles(sparks), 1);
    // Particle positions are in the system's simulation space and need this matrix before the
    // camera can project them.
    const Vector3 where = ps->simulationToWorld().multiplyPoint(sparks[0].position);
    EXPECT_GT(where.x, 0.5f);  // flown from the emitter
    draw();
    const Color32 spark = at(where);
    EXPECT_GT(spark.r, 200) << int(spark.r);  // white added to the blue
    EXPECT_TRUE(rgbNear(at(Vector3{-1.5f, 0, 0}), kBlue));
}

TEST_F(SceneEffectsTest, ATrailIsDrawnBehindAMovingObjectAndNotAfterItIsCleared) {
    GameObject* go = GameObject::create(engine.scene(), "Comet");
    go->transform()->setPosition({-2, 0, 0});
    auto* trail = go->addComponent<TrailRenderer>();
    trail->setSharedMaterial(std::make_shared<Material>("Particles/Additive"));
    // Outlasts the 1.1 seconds of frames, so no part of the trail expires before the draw.
    trail->setTime(10);
    // Smaller than the 0.3 moved per frame, so every step is long enough to add a point.
    trail->setMinVertexDistance(0.1f);
    trail->setStartWidth(0.5f);
    trail->setEndWidth(0.5f);
    // Eleven positions from x = -2 to 1: the sample at -0.5 is passed at i = 5, and x = 2 is never
    // reached.
    for (int i = 0; i <= 10; ++i) {
        go->transform()->setPosition({-2 + 0.3f * static_cast<float>(i), 0, 0});
        engine.runFrame(0.1f);
    }
    draw();
    EXPECT_GT(at(Vector3{-0.5f, 0, 0}).r, 200);  // behind it, where it went by
    // The trail reaches 0.25 to either side of its path, so one unit above it is clear.
    EXPECT_TRUE(rgbNear(at(Vector3{-0.5f, 1, 0}), kBlue));
    EXPECT_TRUE(rgbNear(at(Vector3{2, 0, 0}), kBlue));  // ahead of it
    // No frame runs between this and the draw, so the object can't lay down new trail.
    trail->clear();
    draw();
    EXPECT_TRUE(rgbNear(at(Vector3{-0.5f, 0, 0}), kBlue));
}

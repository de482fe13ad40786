// Sprites, lines, trails and text meshes: the geometry each hands to the drawing, read back
// through a sink that records the draws.
#include "engine/base/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "support/AllocationCounter.h"

#include "support/VectorAssertions.h"

#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <vector>

using namespace engine;

namespace {

using testsupport::expectNear;

struct RecordingSink : RenderSink {
    struct Draw {
        const Mesh* mesh;
        int subMesh;
        Material* material;
        Matrix4x4 model;
    };
    std::vector<Draw> draws;
    RecordingSink() { draws.reserve(8); }
    void draw(const Mesh& mesh, int subMesh, Material& material, const Matrix4x4& localToWorld) override {
        draws.push_back({&mesh, subMesh, &material, localToWorld});
    }
};

// A perspective camera at `position` looking down +Z.
RenderView viewFrom(Vector3 position) {
    RenderView v;
    v.position = position;
    v.rotation = Quaternion::identity();
    return v;
}

// Every triangle of sub-mesh 0 has its clockwise face towards `viewer` (the direction to it).
void expectFacing(const Mesh& m, Vector3 viewer) {
    const auto& t = m.indices(0);
    ASSERT_FALSE(t.empty());
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        Vector3 a = m.vertices()[t[i]], b = m.vertices()[t[i + 1]], c = m.vertices()[t[i + 2]];
        Vector3 n = Vector3::cross(b - a, c - a);
        if (n.sqrMagnitude() < 1e-12f) continue;  // a degenerate piece of a sliced border
        EXPECT_GT(Vector3::dot(n, viewer), 0) << "triangle " << i / 3;
    }
}

Bounds boundsOf(const std::vector<Vector3>& points) {
    Bounds b(points.front(), {0, 0, 0});
    for (Vector3 p : points) b.encapsulate(p);
    return b;
}

struct SpriteFixture : ::testing::Test {
    Engine engine;
    std::shared_ptr<Texture2D> texture = std::make_shared<Texture2D>(200, 100);
    GameObject* go = GameObject::create(engine.scene(), "Sprite");
    SpriteRenderer* sprite = go->addComponent<SpriteRenderer>();
    RecordingSink sink;

    const Mesh& draw() {
        sink.draws.clear();
        sprite->render(sink, viewFrom({0, 0, -10}));
        EXPECT_EQ(sink.draws.size(), 1u);
        return *sink.draws.back().mesh;
    }
};

}  // namespace

TEST_F(SpriteFixture, QuadTakesItsSizeFromPixelsPerUnitAndSitsOnThePivot) {
    sprite->setSprite(Sprite::create(texture, Rect{0, 0, 200, 100}, {0.25f, 0}, 50));
    go->transform()->setPosition({3, 0, 0});
    const Mesh& m = draw();
    ASSERT_EQ(m.vertexCount(), 4u);
    Bounds b = boundsOf(m.vertices());
    expectNear(b.min(), {-1, 0, 0});
    expectNear(b.max(), {3, 2, 0});
    expectFacing(m, {0, 0, -1});
    // Drawn where the object is, with a copy of the default material carrying the sprite.
    const auto& d = sink.draws.back();
    EXPECT_FLOAT_EQ(d.model.m[3][0], 3);
    EXPECT_EQ(d.material->shaderName(), "Sprites/Default");
    EXPECT_EQ(d.material->mainTexture(), texture);
    EXPECT_EQ(SpriteRenderer::defaultMaterial()->mainTexture(), nullptr);
    expectNear(sprite->bounds().min(), {2, 0, 0});
    expectNear(sprite->bounds().max(), {6, 2, 0});

    // The tint is the vertex colour; an unchanged sprite keeps its mesh and its material copy.
    sprite->setColor({1, 0, 0, 0.5f});
    const Mesh& tinted = draw();
    EXPECT_EQ(tinted.colors()[0], (Color32{255, 0, 0, 128}));
    Material* copy = sink.draws.back().material;
    uint64_t version = tinted.version();
    draw();
    EXPECT_EQ(sink.draws.back().material, copy);
    EXPECT_EQ(sink.draws.back().mesh->version(), version);
}

TEST_F(SpriteFixture, FlipsMirrorAboutThePivotAndStillFaceTheCamera) {
    sprite->setSprite(Sprite::create(texture, Rect{0, 0, 200, 100}, {0.25f, 0}, 100));
    struct Case {
        bool x, y;
        Vector3 min, max;
    };
    const Case cases[] = {
        {false, false, {-0.5f, 0, 0}, {1.5f, 1, 0}},
        {true, false, {-1.5f, 0, 0}, {0.5f, 1, 0}},
        {false, true, {-0.5f, -1, 0}, {1.5f, 0, 0}},
        {true, true, {-1.5f, -1, 0}, {0.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.x << " flipY " << c.y);
        sprite->setFlipX(c.x);
        sprite->setFlipY(c.y);
        const Mesh& m = draw();
        Bounds b = boundsOf(m.vertices());
        expectNear(b.min(), c.min);
        expectNear(b.max(), c.max);
        expectNear(sprite->bounds().min(), c.min);
        expectFacing(m, {0, 0, -1});
        // The texture's left edge (u = 0) goes where the quad's left edge went.
        auto leftmost = std::min_element(m.vertices().begin(), m.vertices().end(),
                                         [](Vector3 a, Vector3 b) { return a.x < b.x; });
        EXPECT_FLOAT_EQ(m.uv()[static_cast<size_t>(leftmost - m.vertices().begin())].x, c.x ? 1.0f : 0.0f);
    }
}

TEST_F(SpriteFixture, SlicedCornersKeepTheirSizeAndTheMiddleStretches) {
    // 100 x 100 pixels at 100 a unit with borders of 10, 20, 30, 40 pixels (left, bottom, right, top).
    auto square = std::make_shared<Texture2D>(100, 100);
    sprite->setSprite(Sprite::create(square, Rect{0, 0, 100, 100}, {0.5f, 0.5f}, 100, {10, 20, 30, 40}));
    sprite->setDrawMode(SpriteDrawMode::Sliced);
    sprite->setSize({3, 2});
    const Mesh& m = draw();
    ASSERT_EQ(m.vertexCount(), 16u);
    EXPECT_EQ(m.indices(0).size(), 54u);
    auto column = [&](int i) { return m.vertices()[static_cast<size_t>(i)].x; };
    auto row = [&](int j) { return m.vertices()[static_cast<size_t>(j * 4)].y; };
    EXPECT_NEAR(column(1) - column(0), 0.1f, 1e-5f);
    EXPECT_NEAR(column(3) - column(2), 0.3f, 1e-5f);
    EXPECT_NEAR(row(1) - row(0), 0.2f, 1e-5f);
    EXPECT_NEAR(row(3) - row(2), 0.4f, 1e-5f);
    EXPECT_NEAR(column(0), -1.5f, 1e-5f);
    EXPECT_NEAR(row(3), 1.0f, 1e-5f);
    // The inner edges sample the texture at the borders.
    EXPECT_NEAR(m.uv()[1].x, 0.1f, 1e-5f);
    EXPECT_NEAR(m.uv()[2].x, 0.7f, 1e-5f);
    EXPECT_NEAR(m.uv()[4].y, 0.2f, 1e-5f);
    expectFacing(m, {0, 0, -1});
    expectNear(sprite->bounds().size(), {3, 2, 0});

    // Smaller than its borders, the quad shares its width between them in their proportion.
    sprite->setSize({0.2f, 0.6f});
    const Mesh& small = draw();
    EXPECT_NEAR(small.vertices()[1].x - small.vertices()[0].x, 0.05f, 1e-5f);
    EXPECT_NEAR(small.vertices()[3].x - small.vertices()[2].x, 0.15f, 1e-5f);
    EXPECT_NEAR(small.vertices()[2].x, small.vertices()[1].x, 1e-5f);
    EXPECT_NEAR(small.vertices()[12].y - small.vertices()[0].y, 0.6f, 1e-5f);
}

TEST(Sprite, BordersAreClampedToTheRectangle) {
    auto t = std::make_shared<Texture2D>(64, 64);
    auto s = Sprite::create(t, Rect{0, 0, 40, 20}, {0.5f, 0.5f}, 100, {-5, 30, 60, 10});
    // Negative counts as 0; the pair that exceeds its side shrinks in proportion.
    EXPECT_EQ(s->border(), (Vector4{0, 15, 40, 5}));
}

TEST(SpriteRendererLayers, SortingLayerNamesAreRefusedWhenUnknown) {
    Engine engine;
    auto* r = GameObject::create(engine.scene(), "S")->addComponent<SpriteRenderer>();
    EXPECT_EQ(r->sortingLayerName(), "Default");
    r->setSortingLayerName("Terrain");
    EXPECT_EQ(r->sortingLayerId(), SortingLayers::kTerrainId);
    r->setSortingLayerName("Clouds");  // not (yet) a layer: refused, the layer stays
    EXPECT_EQ(r->sortingLayerName(), "Terrain");
    int clouds = SortingLayers::add("Clouds");
    r->setSortingLayerName("Clouds");
    EXPECT_EQ(r->sortingLayerId(), clouds);
    r->setSortingOrder(-3);
    EXPECT_EQ(r->sortingOrder(), -3);
}

TEST(SpriteRendererTemplate, FieldsNameTheSpriteAndUnknownModesAreRefused) {
    registerRenderTypes();
    Engine engine;
    auto texture = std::make_shared<Texture2D>(10, 10);
    std::vector<std::string> asked;
    auto saved = SpriteRenderer::spriteLoader();
    SpriteRenderer::spriteLoader() = [&](const std::string& name) {
        asked.push_back(name);
        return Sprite::create(texture);
    };
    const ComponentType* type = ComponentRegistry::instance().find("SpriteRenderer");
    ASSERT_NE(type, nullptr);
    auto* go = GameObject::create(engine.scene(), "S");
    auto* r = static_cast<SpriteRenderer*>(go->attach(type->create()));
    auto set = [&](const char* name, FieldValue v) {
        for (const FieldInfo& f : type->fields())
            if (f.name == name) return f.set(*r, v);
        ADD_FAILURE() << "no field " << name;
        return false;
    };
    EXPECT_TRUE(set("sprite", std::string("ui/hero.png")));
    EXPECT_TRUE(set("drawMode", 1));
    EXPECT_TRUE(set("sortingLayerName", std::string("Terrain")));
    EXPECT_TRUE(set("drawMode", 7));  // read as a mode, then refused by the renderer
    SpriteRenderer::spriteLoader() = saved;
    EXPECT_EQ(asked, std::vector<std::string>{"ui/hero.png"});
    EXPECT_EQ(r->sprite()->texture(), texture);
    EXPECT_EQ(r->spriteName(), "ui/hero.png");
    EXPECT_EQ(r->drawMode(), SpriteDrawMode::Sliced);
    EXPECT_EQ(r->sortingLayerName(), "Terrain");
}

TEST(TrailRendererTemplate, AWidthCurveAndAColourGradientComeFromTheirStoredForms) {
    registerRenderTypes();
    Engine engine;
    LogCapture captured;
    const ComponentType* type = ComponentRegistry::instance().find("TrailRenderer");
    ASSERT_NE(type, nullptr);
    auto* go = GameObject::create(engine.scene(), "T");
    auto* trail = static_cast<TrailRenderer*>(go->attach(type->create()));
    auto field = [&](const char* name) -> const FieldInfo& {
        for (const FieldInfo& f : type->fields())
            if (f.name == name) return f;
        throw std::runtime_error(std::string("no field ") + name);
    };
    ASSERT_TRUE(field("widthCurve").set(*trail, FieldList{Vector4{0, 1, 0, 0}, Vector4{0.5f, 3, 0, 0}, Vector4{1, 0, 0, 0}}));
    EXPECT_FLOAT_EQ(trail->widthCurve().evaluate(0.5f), 3);
    ASSERT_TRUE(field("colorGradient").set(*trail, FieldList{Color{1, 0, 0, 1}, Color{0, 0, 1, 0}}));
    EXPECT_EQ(trail->colorGradient().evaluate(1), (Color{0, 0, 1, 0}));
    // Read back in the same form.
    const FieldValue keys = field("widthCurve").get(*trail);
    ASSERT_NE(keys.get<FieldList>(), nullptr);
    EXPECT_EQ(keys.get<FieldList>()->size(), 3u);

    const float inf = std::numeric_limits<float>::infinity();
    field("widthCurve").set(*trail, FieldList{Vector4{0, inf, 0, 0}});
    EXPECT_TRUE(captured.contains(LogLevel::Error, "TrailRenderer widthCurve: a key is not made of finite numbers"));
    EXPECT_FLOAT_EQ(trail->widthCurve().evaluate(0.5f), 3);
}

TEST(LineRenderer, ThreePointsWithAWidthCurveAndAGradient) {
    Engine engine;
    auto* go = GameObject::create(engine.scene(), "Line");
    auto* line = go->addComponent<LineRenderer>();
    line->setSharedMaterial(std::make_shared<Material>("Unlit/Color"));
    line->setPositions({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}});
    line->setWidthCurve(AnimationCurve::linear(0, 0.2f, 1, 0.8f));
    line->setWidthMultiplier(0.5f);
    line->setColorGradient(Gradient::twoColors({1, 0, 0, 1}, {0, 0, 1, 1}));
    RecordingSink sink;
    line->render(sink, viewFrom({1, 0, -10}));
    ASSERT_EQ(sink.draws.size(), 1u);
    const Mesh& m = *sink.draws[0].mesh;
    ASSERT_EQ(m.vertexCount(), 6u);
    EXPECT_EQ(m.indices(0).size(), 12u);
    // Width at the fraction of the length: 0, 1/3 and 1, half of 0.2 .. 0.8 each.
    const float half[] = {0.05f, 0.1f, 0.2f};
    const float x[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Vector3 a = m.vertices()[static_cast<size_t>(2 * i)], b = m.vertices()[static_cast<size_t>(2 * i + 1)];
        EXPECT_NEAR(a.x, x[i], 1e-4f);
        EXPECT_NEAR(b.x, x[i], 1e-4f);
        EXPECT_NEAR(std::fabs(b.y - a.y) / 2, half[i], 1e-4f);
        EXPECT_NEAR(a.y + b.y, 0, 1e-4f);
        EXPECT_NEAR(m.uv()[static_cast<size_t>(2 * i)].x, x[i] / 3, 1e-4f);
    }
    EXPECT_EQ(m.colors()[0], (Color32{255, 0, 0, 255}));
    EXPECT_EQ(m.colors()[5], (Color32{0, 0, 255, 255}));
    expectFacing(m, {0, 0, -1});
    EXPECT_EQ(line->startWidth(), 0.2f);
    EXPECT_EQ(line->endWidth(), 0.8f);
    EXPECT_TRUE(line->bounds().contains({3, 0.2f, 0}));

    // In the object's space the points move with it and the model matrix carries them.
    line->setUseWorldSpace(false);
    go->transform()->setPosition({0, 5, 0});
    sink.draws.clear();
    line->render(sink, viewFrom({1, 5, -10}));
    EXPECT_FLOAT_EQ(sink.draws[0].model.m[3][1], 5);
    EXPECT_NEAR(m.vertices()[2].y + m.vertices()[3].y, 0, 1e-4f);
    EXPECT_TRUE(line->bounds().contains({3, 5, 0}));
}

TEST(LineRenderer, CornersAreMitredAndLoopsClose) {
    Engine engine;
    auto* line = GameObject::create(engine.scene(), "Line")->addComponent<LineRenderer>();
    line->setSharedMaterial(std::make_shared<Material>("Unlit/Color"));
    line->setStartWidth(0.2f);
    line->setEndWidth(0.2f);
    line->setPositions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    line->setAlignment(LineAlignment::TransformZ);
    RecordingSink sink;
    line->render(sink, viewFrom({0, 0, -10}));
    const Mesh& m = *sink.draws[0].mesh;
    // The right-angle corner's edges meet where both sides of the line do: 0.1 out on each leg.
    Vector3 a = m.vertices()[2], b = m.vertices()[3];
    if (a.x > b.x) std::swap(a, b);
    expectNear(a, {0.9f, 0.1f, 0});
    expectNear(b, {1.1f, -0.1f, 0});
    expectFacing(m, {0, 0, -1});

    // A line turning straight back is cut at the mitre limit instead of spiking.
    line->setPositions({{0, 0, 0}, {1, 0, 0}, {0, 0.001f, 0}});
    sink.draws.clear();
    line->render(sink, viewFrom({0, 0, -10}));
    EXPECT_LE(Vector3::distance(m.vertices()[2], {1, 0, 0}), 0.4f + 1e-4f);

    // A loop of a square: five points, the last on the first, its corner mitred too.
    line->setPositions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    line->setLoop(true);
    sink.draws.clear();
    line->render(sink, viewFrom({0, 0, -10}));
    ASSERT_EQ(m.vertexCount(), 10u);
    expectNear(m.vertices()[0], m.vertices()[8]);
    float offset = std::fabs(m.vertices()[0].x) + std::fabs(m.vertices()[0].y);
    EXPECT_NEAR(offset, 0.2f, 1e-4f);  // (-0.1, -0.1) or (0.1, 0.1): on the corner's diagonal
}

TEST(Renderers2d, DrawingAgainAllocatesNothing) {
    Engine engine;
    auto* go = GameObject::create(engine.scene(), "Both");
    auto* line = go->addComponent<LineRenderer>();
    line->setSharedMaterial(std::make_shared<Material>("Unlit/Color"));
    std::vector<Vector3> points;
    for (int i = 0; i < 50; ++i) points.push_back({static_cast<float>(i), static_cast<float>(i % 3), 0});
    line->setPositions(points);
    line->setLoop(true);
    auto* sprite = go->addComponent<SpriteRenderer>();
    sprite->setSprite(Sprite::create(std::make_shared<Texture2D>(8, 8), Rect{0, 0, 8, 8}, {0.5f, 0.5f}, 8, {2, 2, 2, 2}));
    sprite->setDrawMode(SpriteDrawMode::Sliced);
    RecordingSink sink;
    auto drawBoth = [&](float cameraX) {
        sink.draws.clear();
        line->render(sink, viewFrom({cameraX, 0, -10}));
        sprite->render(sink, viewFrom({cameraX, 0, -10}));
    };
    drawBoth(0);
    uint64_t lineVersion = line->mesh().version();
    // The camera moves: the line is rebuilt for it in place; the sprite is left as it is.
    allocationcounter::start();
    for (int i = 1; i <= 10; ++i) drawBoth(static_cast<float>(i));
    EXPECT_EQ(allocationcounter::stop(), 0u);
    EXPECT_EQ(sink.draws.size(), 2u);
    EXPECT_GT(line->mesh().version(), lineVersion);
}

TEST(LineRenderer, FewerThanTwoPointsOrNoMaterialDrawNothing) {
    Engine engine;
    auto* line = GameObject::create(engine.scene(), "Line")->addComponent<LineRenderer>();
    RecordingSink sink;
    line->setPositions({{0, 0, 0}, {1, 0, 0}});
    line->render(sink, viewFrom({0, 0, -10}));
    EXPECT_TRUE(sink.draws.empty());  // no material
    line->setSharedMaterial(std::make_shared<Material>("Unlit/Color"));
    line->setPositionCount(1);
    line->render(sink, viewFrom({0, 0, -10}));
    EXPECT_TRUE(sink.draws.empty());
    EXPECT_FALSE(line->setPosition(1, {2, 2, 2}));
    EXPECT_TRUE(line->setPosition(0, {2, 2, 2}));
    EXPECT_EQ(line->getPosition(0), (Vector3{2, 2, 2}));
    EXPECT_EQ(line->getPosition(5), (Vector3{}));
}

namespace {

struct TrailFixture : ::testing::Test {
    Engine engine;
    GameObject* go = GameObject::create(engine.scene(), "Mover");
    TrailRenderer* trail = go->addComponent<TrailRenderer>();
    RecordingSink sink;

    TrailFixture() {
        engine.time().setFixedFrameDelta(0.1f);
        trail->setSharedMaterial(std::make_shared<Material>("Particles/Alpha Blended"));
        trail->setTime(1.0f);
        trail->setMinVertexDistance(0.25f);
    }
    // One frame with the object moved by `step` along X first.
    void frame(float step) {
        Vector3 p = go->transform()->position();
        go->transform()->setPosition({p.x + step, p.y, p.z});
        engine.runFrame(0.1f);
    }
};

}  // namespace

TEST_F(TrailFixture, RecordsBeyondTheMinimumDistanceAndDropsPointsOlderThanItsTime) {
    engine.runFrame(0.1f);
    EXPECT_EQ(trail->positionCount(), 1);
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(trail->positionCount(), 1);  // 0.2 from the last point: not yet
    frame(0.1f);
    ASSERT_EQ(trail->positionCount(), 2);
    EXPECT_NEAR(trail->getPosition(1).x, 0.3f, 1e-5f);

    // Drawn from the oldest point to the object, wide at the object and narrow at the tail.
    trail->setStartWidth(1);
    trail->setEndWidth(0);
    frame(0.1f);
    trail->render(sink, viewFrom({0, 0, -10}));
    ASSERT_EQ(sink.draws.size(), 1u);
    const Mesh& m = *sink.draws[0].mesh;
    ASSERT_EQ(m.vertexCount(), 6u);  // two points and the object between them
    expectNear((m.vertices()[4] + m.vertices()[5]) * 0.5f, {0.4f, 0, 0});
    EXPECT_NEAR(Vector3::distance(m.vertices()[4], m.vertices()[5]), 1.0f, 1e-4f);
    EXPECT_LT(Vector3::distance(m.vertices()[0], m.vertices()[1]), 0.7f);
    expectFacing(m, {0, 0, -1});

    // Standing still, every point ages out but the one it keeps recording where it stands.
    for (int i = 0; i < 12; ++i) frame(0);
    EXPECT_EQ(trail->positionCount(), 1);
    EXPECT_NEAR(trail->getPosition(0).x, 0.4f, 1e-5f);
    // Not emitting, nothing new is recorded and the last point ages out too.
    trail->setEmitting(false);
    for (int i = 0; i < 12; ++i) frame(0.5f);
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(TrailFixture, ClearedHasNoPointsAndDrawsNothing) {
    for (int i = 0; i < 5; ++i) frame(0.5f);
    EXPECT_EQ(trail->positionCount(), 5);
    trail->clear();
    EXPECT_EQ(trail->positionCount(), 0);
    EXPECT_EQ(trail->getPosition(0), (Vector3{}));
    trail->render(sink, viewFrom({0, 0, -10}));
    EXPECT_TRUE(sink.draws.empty());
    // It records again from where the object is.
    frame(0.5f);
    ASSERT_EQ(trail->positionCount(), 1);
    EXPECT_NEAR(trail->getPosition(0).x, 3.0f, 1e-5f);
}

TEST_F(TrailFixture, AutodestructDestroysItsObjectOnceThePointsAreGone) {
    trail->setAutodestruct(true);
    frame(0.5f);
    trail->setEmitting(false);
    for (int i = 0; i < 9; ++i) frame(0);
    EXPECT_FALSE(go->isDestroyed());
    auto handle = go->weak_from_this();
    for (int i = 0; i < 3; ++i) engine.runFrame(0.1f);
    EXPECT_TRUE(handle.expired() || go->isDestroyed());
}

TEST_F(TrailFixture, RecordsAndDrawsWithoutAllocatingOnceWarm) {
    // A steady trail: a point every frame, each living 1 s, so ten at a time.
    for (int i = 0; i < 40; ++i) {
        frame(0.5f);
        sink.draws.clear();
        trail->render(sink, viewFrom({0, 0, -10}));
    }
    int count = trail->positionCount();
    allocationcounter::start();
    for (int i = 0; i < 40; ++i) {
        frame(0.5f);
        sink.draws.clear();
        trail->render(sink, viewFrom({0, 0, -10}));
    }
    size_t allocations = allocationcounter::stop();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(trail->positionCount(), count);
    EXPECT_EQ(sink.draws.size(), 1u);
}

namespace {

struct TextMeshFixture : ::testing::Test {
    Engine engine;
    TextMesh* text = GameObject::create(engine.scene(), "Label")->addComponent<TextMesh>();
    RecordingSink sink;

    TextMeshFixture() {
        text->setFontPath("DejaVuSans.ttf");
        text->setText("Hello\nworld");
        text->setFontSize(20);
    }
    Bounds drawnBounds() {
        sink.draws.clear();
        text->render(sink, viewFrom({0, 0, -10}));
        EXPECT_EQ(sink.draws.size(), 1u);
        if (sink.draws.empty()) return {};
        return boundsOf(sink.draws.back().mesh->vertices());
    }
};

}  // namespace

TEST_F(TextMeshFixture, QuadsFollowTheAnchor) {
    ASSERT_NE(text->font(), nullptr);
    Bounds upperLeft = drawnBounds();
    const Mesh& m = *sink.draws.back().mesh;
    EXPECT_EQ(m.vertexCount(), 40u);  // ten glyphs; the line break draws nothing
    expectFacing(m, {0, 0, -1});
    // The block hangs right and down from the origin; two lines of 20 pixels, a tenth of a unit each.
    EXPECT_GE(upperLeft.min().x, -0.01f);
    EXPECT_LE(upperLeft.max().y, 0.01f);
    EXPECT_GT(upperLeft.size().y, 3.0f);
    EXPECT_LT(upperLeft.size().y, 5.0f);
    const Material* material = sink.draws.back().material;
    EXPECT_EQ(material->shaderName(), "Unlit/Transparent");
    ASSERT_NE(material->mainTexture(), nullptr);
    EXPECT_EQ(material->mainTexture()->format(), Texture2D::Format::Alpha8);

    // Lower right moves the block left by its width and up by its height.
    text->setAnchor(TextAnchor::LowerRight);
    Bounds lowerRight = drawnBounds();
    float width = upperLeft.min().x - lowerRight.min().x, height = lowerRight.min().y - upperLeft.min().y;
    EXPECT_NEAR(width, upperLeft.size().x, 0.25f);
    EXPECT_GT(height, upperLeft.size().y);
    struct Case {
        TextAnchor anchor;
        float x, y;  // the block's shift from upper left, as fractions of its width (left) and height (up)
    };
    const Case cases[] = {
        {TextAnchor::MiddleCenter, 0.5f, 0.5f},
        {TextAnchor::UpperRight, 1, 0},
        {TextAnchor::LowerLeft, 0, 1},
        {TextAnchor::MiddleLeft, 0, 0.5f},
        {TextAnchor::LowerCenter, 0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        text->setAnchor(c.anchor);
        Bounds b = drawnBounds();
        EXPECT_NEAR(b.min().x, upperLeft.min().x - c.x * width, 0.06f);
        EXPECT_NEAR(b.min().y, upperLeft.min().y + c.y * height, 0.06f);
        expectNear(b.size(), upperLeft.size(), 1e-3f);
        expectNear(text->bounds().center, b.center, 1e-3f);
    }

    // The character size scales the whole block.
    text->setAnchor(TextAnchor::UpperLeft);
    text->setCharacterSize(2);
    EXPECT_NEAR(drawnBounds().size().x, 2 * upperLeft.size().x, 1e-3f);
}

TEST_F(TextMeshFixture, AlignmentPlacesLinesWithinTheBlock) {
    text->setText("a\nwide line");
    auto firstLine = [&] {
        drawnBounds();
        return sink.draws.back().mesh->vertices()[0].x;  // the left of "a"
    };
    float left = firstLine();
    text->setAlignment(TextAlignment::Right);
    float right = firstLine();
    text->setAlignment(TextAlignment::Center);
    float centre = firstLine();
    EXPECT_GT(right, left + 1);
    EXPECT_NEAR(centre, (left + right) / 2, 0.1f);
    Bounds b = drawnBounds();
    EXPECT_GE(b.min().x, -0.01f);  // the block stays where the anchor puts it
}

TEST_F(TextMeshFixture, AnUnchangedTextDrawsWithoutAllocating) {
    drawnBounds();
    uint64_t version = sink.draws.back().mesh->version();
    allocationcounter::start();
    for (int i = 0; i < 10; ++i) {
        sink.draws.clear();
        text->render(sink, viewFrom({0, 0, -10}));
    }
    EXPECT_EQ(allocationcounter::stop(), 0u);
    EXPECT_EQ(sink.draws.back().mesh->version(), version);
    // No font: nothing to draw, and no error beyond the font's own log line.
    text->setFontPath("");
    sink.draws.clear();
    text->render(sink, viewFrom({0, 0, -10}));
    EXPECT_TRUE(sink.draws.empty());
}

// The primitive shapes: closed or flat surfaces whose triangles face the way their normals point
// (our clockwise-facing winding), at their sizes, shared, and as ready objects.
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Checks the built-in shapes against a table of expected sizes and vertex counts, then as shared
// meshes and as created objects. The first test walks the table and compares each triangle's
// winding with the normals of its corners, so a shape that would be drawn inside out fails. The
// others cover the flat shapes' directions, the sharing of one mesh per shape, and the path from
// createObject through MeshRenderer to a sink.
struct Shape {
    PrimitiveType type;
    Vector3 size;       // of the bounds
    bool closed;        // every normal points away from the centre
    size_t vertices;    // 0: not checked
};

// The cube has 24 vertices and not 8, as each of its 6 faces needs 4 with its own normal. The
// plane's 121 are 11 x 11, a grid of 10 x 10 cells.
const Shape kShapes[] = {
    {PrimitiveType::Sphere, {1, 1, 1}, true, 0},   {PrimitiveType::Capsule, {1, 2, 1}, true, 0},
    {PrimitiveType::Cylinder, {1, 2, 1}, true, 0}, {PrimitiveType::Cube, {1, 1, 1}, true, 24},
    {PrimitiveType::Plane, {10, 0, 10}, false, 121}, {PrimitiveType::Quad, {1, 1, 0}, false, 4},
};

void expectClose(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

}  // namespace

TEST(PrimitiveMeshes, EachShapeFacesOutwardWithUnitNormalsAndItsSize) {
    for (const Shape& shape : kShapes) {
        const std::string name(PrimitiveMeshes::nameOf(shape.type));
        SCOPED_TRACE(name);
        const Mesh& m = *PrimitiveMeshes::mesh(shape.type);
        EXPECT_EQ(m.name(), name);
        // These are assertions, not expectations, because the loops below index normals and uv by
        // vertex number and would read past a shorter array.
        ASSERT_EQ(m.subMeshCount(), 1);
        ASSERT_EQ(m.normals().size(), m.vertexCount());
        ASSERT_EQ(m.uv().size(), m.vertexCount());
        if (shape.vertices) {
            EXPECT_EQ(m.vertexCount(), shape.vertices);
        }
        expectClose(m.bounds().size(), shape.size, "size");
        expectClose(m.bounds().center, {0, 0, 0}, "centre");

        for (size_t i = 0; i < m.vertexCount(); ++i) {
            EXPECT_NEAR(m.normals()[i].magnitude(), 1.0f, 1e-4f) << "vertex " << i;
            EXPECT_TRUE(m.uv()[i].x >= 0 && m.uv()[i].x <= 1 && m.uv()[i].y >= 0 && m.uv()[i].y <= 1) << "uv " << i;
            if (shape.closed) {
                // The shapes are centred on the origin, so a vertex's position is also its
                // direction from the centre; a positive dot product means that the normal leads
                // outward.
                EXPECT_GT(Vector3::dot(m.normals()[i], m.vertices()[i]), 0) << "vertex " << i;
            }
        }
        const auto& t = m.indices(0);
        ASSERT_EQ(t.size() % 3, 0u);
        ASSERT_GT(t.size(), 0u);
        for (size_t i = 0; i < t.size(); i += 3) {
            const Vector3 a = m.vertices()[t[i]], b = m.vertices()[t[i + 1]], c = m.vertices()[t[i + 2]];
            // Left-handed: (b - a) x (c - a) points at whoever sees the triangle clockwise.
            const Vector3 facing = Vector3::cross(b - a, c - a);
            const Vector3 normal = m.normals()[t[i]] + m.normals()[t[i + 1]] + m.normals()[t[i + 2]];
            // Must hold before the next check: a triangle without area has no direction, and
            // normalizing its cross product would mean nothing.
            ASSERT_GT(facing.magnitude(), 1e-6f) << "a flat triangle at " << i;
            // Above 0.5 means within 60 degrees. Curved shapes need that room, since their corner
            // normals differ from the flat triangle's; a reversed winding gives a negative value.
            EXPECT_GT(Vector3::dot(facing.normalized(), normal.normalized()), 0.5f) << "triangle " << i / 3;
        }
    }
}

TEST(PrimitiveMeshes, TheFlatShapesFaceTheirWay) {
    for (const Vector3& n : PrimitiveMeshes::mesh(PrimitiveType::Plane)->normals()) expectClose(n, {0, 1, 0}, "plane");
    for (const Vector3& n : PrimitiveMeshes::mesh(PrimitiveType::Quad)->normals()) expectClose(n, {0, 0, -1}, "quad");
}

TEST(PrimitiveMeshes, OneMeshOfEachShapeForTheProcess) {
    // Compares the pointers, not the contents: two calls must return the very same mesh.
    EXPECT_EQ(PrimitiveMeshes::mesh(PrimitiveType::Cube), PrimitiveMeshes::mesh(PrimitiveType::Cube));
    EXPECT_NE(PrimitiveMeshes::mesh(PrimitiveType::Cube), PrimitiveMeshes::mesh(PrimitiveType::Quad));
    EXPECT_EQ(PrimitiveMeshes::fromNumber(3), PrimitiveType::Cube);
    // The six shapes are numbered 0 to 5, so 6 and -1 lie just outside and give an empty result.
    EXPECT_FALSE(PrimitiveMeshes::fromNumber(6));
    EXPECT_FALSE(PrimitiveMeshes::fromNumber(-1));
}

TEST(PrimitiveMeshes, ACreatedObjectDrawsItsShapeWithTheStandardMaterial) {
    struct Recording final : RenderSink {
        const Mesh* mesh = nullptr;
        Material* material = nullptr;
        int draws = 0;
        void draw(const Mesh& m, int, Material& mat, const Matrix4x4&) override {
            mesh = &m;
            material = &mat;
            ++draws;
        }
    };
    Engine engine;
    GameObject* capsule = PrimitiveMeshes::createObject(engine.scene(), PrimitiveType::Capsule);
    EXPECT_EQ(capsule->name(), "Capsule");
    auto* renderer = capsule->getComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(capsule->getComponent<MeshFilter>()->sharedMesh(), PrimitiveMeshes::mesh(PrimitiveType::Capsule));
    EXPECT_EQ(renderer->sharedMaterial()->shaderName(), "Standard");

    Recording sink;
    // The shape has one submesh, so one draw is expected, with the very mesh and default material
    // that PrimitiveMeshes shares, not copies of them.
    renderer->render(sink, RenderView{});
    EXPECT_EQ(sink.draws, 1);
    EXPECT_EQ(sink.mesh, PrimitiveMeshes::mesh(PrimitiveType::Capsule).get());
    EXPECT_EQ(sink.material, PrimitiveMeshes::defaultMaterial().get());
}

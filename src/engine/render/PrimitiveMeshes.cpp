#include "engine/render/PrimitiveMeshes.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

#include <array>
#include <cmath>
#include <vector>

namespace engine {
namespace {

constexpr int kRoundSegments = 24;  // around the Y axis of round shapes
constexpr int kSphereRings = 16;    // from pole to pole

struct Builder {
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uv;
    std::vector<uint32_t> triangles;

    uint32_t vertex(Vector3 p, Vector3 n, Vector2 t) {
        positions.push_back(p);
        normals.push_back(n);
        uv.push_back(t);
        return static_cast<uint32_t>(positions.size() - 1);
    }
    void triangle(uint32_t a, uint32_t b, uint32_t c) { triangles.insert(triangles.end(), {a, b, c}); }
    // Four corners seen from the side they face: bottom left, top left, top right, bottom right.
    void quad(uint32_t bottomLeft, uint32_t topLeft, uint32_t topRight, uint32_t bottomRight) {
        triangle(bottomLeft, topLeft, topRight);
        triangle(topRight, bottomRight, bottomLeft);
    }

    std::shared_ptr<Mesh> finish(std::string_view name) {
        auto mesh = std::make_shared<Mesh>(std::string(name));
        mesh->setVertices(std::move(positions));
        mesh->setNormals(std::move(normals));
        mesh->setUv(std::move(uv));
        mesh->setTriangles(triangles);
        return mesh;
    }
};

// A square face of `size` centred at `center` facing `normal`; `up` is its upward direction as
// seen from the side it faces (its right is then normal x up).
void addFace(Builder& b, Vector3 center, Vector3 normal, Vector3 up, float size) {
    const Vector3 right = Vector3::cross(normal, up);
    const Vector3 r = right * (size * 0.5f), u = up * (size * 0.5f);
    const uint32_t bl = b.vertex(center - r - u, normal, {0, 0});
    const uint32_t tl = b.vertex(center - r + u, normal, {0, 1});
    const uint32_t tr = b.vertex(center + r + u, normal, {1, 1});
    const uint32_t br = b.vertex(center + r - u, normal, {1, 0});
    b.quad(bl, tl, tr, br);
}

// One ring of a shape turned about the Y axis: its height, radius, the outward normal's radial
// and vertical parts, and its texture row.
struct Ring {
    float y, radius, normalRadial, normalY, v;
};

// Rings from the bottom up joined into a surface, each ring of kRoundSegments + 1 vertices (the
// seam twice, for its texture coordinates). Rings of radius 0 (poles) get no flat triangles.
void addLathe(Builder& b, const std::vector<Ring>& rings) {
    const uint32_t first = static_cast<uint32_t>(b.positions.size());
    for (const Ring& ring : rings)
        for (int j = 0; j <= kRoundSegments; ++j) {
            const float u = static_cast<float>(j) / kRoundSegments;
            const float angle = 2 * kPi * u;
            // Seen from outside, the angle grows to the right (at -Z it moves towards +X).
            const float c = std::cos(angle), s = std::sin(angle);
            b.vertex({ring.radius * c, ring.y, ring.radius * s},
                     Vector3{ring.normalRadial * c, ring.normalY, ring.normalRadial * s}.normalized(), {u, ring.v});
        }
    const uint32_t stride = kRoundSegments + 1;
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        const uint32_t low = first + static_cast<uint32_t>(i) * stride, high = low + stride;
        for (uint32_t j = 0; j < kRoundSegments; ++j) {
            const uint32_t bl = low + j, br = low + j + 1, tl = high + j, tr = high + j + 1;
            if (rings[i + 1].radius > 0) b.triangle(bl, tl, tr);
            if (rings[i].radius > 0) b.triangle(tr, br, bl);
        }
    }
}

// A flat round cap at height y facing up (+Y) or down.
void addCap(Builder& b, float y, float radius, bool up) {
    const Vector3 normal{0, up ? 1.0f : -1.0f, 0};
    const uint32_t center = b.vertex({0, y, 0}, normal, {0.5f, 0.5f});
    const uint32_t first = static_cast<uint32_t>(b.positions.size());
    for (int j = 0; j <= kRoundSegments; ++j) {
        const float angle = 2 * kPi * static_cast<float>(j) / kRoundSegments;
        const float c = std::cos(angle), s = std::sin(angle);
        b.vertex({radius * c, y, radius * s}, normal, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (uint32_t j = 0; j < kRoundSegments; ++j) {
        // Seen from above the angle grows anticlockwise, so an upward cap takes the ring backwards.
        if (up) b.triangle(center, first + j + 1, first + j);
        else b.triangle(center, first + j, first + j + 1);
    }
}

// The rings of a half sphere of `radius` about height `centerY`, from its pole (bottom: lower
// pole) to its equator or the other way, with texture rows mapped from the shape's full height.
void addSphereRings(std::vector<Ring>& rings, float centerY, float radius, bool lower, int count, float bottom,
                    float height) {
    for (int k = 0; k <= count; ++k) {
        // Latitude from -90 to 0 degrees for the lower half, 0 to 90 for the upper.
        const float t = static_cast<float>(k) / count;
        const float latitude = (lower ? t - 1 : t) * kPi * 0.5f;
        const float c = std::cos(latitude), s = std::sin(latitude);
        const float y = centerY + radius * s;
        rings.push_back({y, k == (lower ? 0 : count) ? 0.0f : radius * c, c, s, (y - bottom) / height});
    }
}

std::shared_ptr<Mesh> makeCube() {
    Builder b;
    const Vector3 up{0, 1, 0}, forward{0, 0, 1};
    addFace(b, {0, 0, -0.5f}, {0, 0, -1}, up, 1);
    addFace(b, {0, 0, 0.5f}, {0, 0, 1}, up, 1);
    addFace(b, {-0.5f, 0, 0}, {-1, 0, 0}, up, 1);
    addFace(b, {0.5f, 0, 0}, {1, 0, 0}, up, 1);
    addFace(b, {0, 0.5f, 0}, {0, 1, 0}, forward, 1);
    addFace(b, {0, -0.5f, 0}, {0, -1, 0}, forward * -1.0f, 1);
    return b.finish("Cube");
}

std::shared_ptr<Mesh> makeSphere() {
    Builder b;
    std::vector<Ring> rings;
    addSphereRings(rings, 0, 0.5f, true, kSphereRings / 2, -0.5f, 1);
    rings.pop_back();  // the equator starts the upper half too
    addSphereRings(rings, 0, 0.5f, false, kSphereRings / 2, -0.5f, 1);
    addLathe(b, rings);
    return b.finish("Sphere");
}

std::shared_ptr<Mesh> makeCapsule() {
    Builder b;
    std::vector<Ring> rings;
    // The lower half sphere's equator and the upper one's are the ends of the cylinder between.
    addSphereRings(rings, -0.5f, 0.5f, true, kSphereRings / 2, -1, 2);
    addSphereRings(rings, 0.5f, 0.5f, false, kSphereRings / 2, -1, 2);
    addLathe(b, rings);
    return b.finish("Capsule");
}

std::shared_ptr<Mesh> makeCylinder() {
    Builder b;
    addLathe(b, {{-1, 0.5f, 1, 0, 0}, {1, 0.5f, 1, 0, 1}});
    addCap(b, 1, 0.5f, true);
    addCap(b, -1, 0.5f, false);
    return b.finish("Cylinder");
}

std::shared_ptr<Mesh> makePlane() {
    Builder b;
    constexpr int kCells = 10;
    // Seen from above with +Z as its top: +X is its right.
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i)
            b.vertex({static_cast<float>(i) - 5, 0, static_cast<float>(j) - 5}, {0, 1, 0},
                     {static_cast<float>(i) / kCells, static_cast<float>(j) / kCells});
    constexpr uint32_t stride = kCells + 1;
    for (uint32_t j = 0; j < kCells; ++j)
        for (uint32_t i = 0; i < kCells; ++i) {
            const uint32_t bl = j * stride + i;
            b.quad(bl, bl + stride, bl + stride + 1, bl + 1);
        }
    return b.finish("Plane");
}

std::shared_ptr<Mesh> makeQuad() {
    Builder b;
    addFace(b, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, 1);
    return b.finish("Quad");
}

}  // namespace

const std::shared_ptr<Mesh>& PrimitiveMeshes::mesh(PrimitiveType type) {
    static std::array<std::shared_ptr<Mesh>, 6> meshes;
    std::shared_ptr<Mesh>& slot = meshes[static_cast<size_t>(type)];
    if (!slot) {
        switch (type) {
        case PrimitiveType::Sphere: slot = makeSphere(); break;
        case PrimitiveType::Capsule: slot = makeCapsule(); break;
        case PrimitiveType::Cylinder: slot = makeCylinder(); break;
        case PrimitiveType::Cube: slot = makeCube(); break;
        case PrimitiveType::Plane: slot = makePlane(); break;
        case PrimitiveType::Quad: slot = makeQuad(); break;
        }
    }
    return slot;
}

std::string_view PrimitiveMeshes::nameOf(PrimitiveType type) {
    static constexpr std::array<std::string_view, 6> kNames{"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};
    return kNames[static_cast<size_t>(type)];
}

std::optional<PrimitiveType> PrimitiveMeshes::fromNumber(int value) {
    if (value < static_cast<int>(PrimitiveType::Sphere) || value > static_cast<int>(PrimitiveType::Quad))
        return std::nullopt;
    return static_cast<PrimitiveType>(value);
}

const std::shared_ptr<Material>& PrimitiveMeshes::defaultMaterial() {
    static const std::shared_ptr<Material> material = std::make_shared<Material>("Standard");
    return material;
}

GameObject* PrimitiveMeshes::createObject(Scene& scene, PrimitiveType type) {
    GameObject* object = GameObject::create(scene, std::string(nameOf(type)));
    object->addComponent<MeshFilter>()->setSharedMesh(mesh(type));
    object->addComponent<MeshRenderer>()->setSharedMaterial(defaultMaterial());
    return object;
}

}  // namespace engine

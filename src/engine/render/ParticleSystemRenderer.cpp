/*
 * Rebuilds one mesh from the live particles when render() has something to draw. render() looks up
 * the system, lets buildQuads() or buildMeshes() fill the mesh, then announces the change and
 * draws it. Both builders call resize() first and take raw pointers into the streams only
 * afterwards, since resizing can move the storage. They only read the system, so the same
 * particles can be built again for another camera. patternQuads_ carries what is known of the
 * index list from one build to the next.
 */
#include "engine/render/ParticleSystemRenderer.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Created on first use and shared by the renderers that have no material of their own.
Material& defaultMaterial() {
    static auto material = std::make_shared<Material>("Particles/Alpha Blended");
    return *material;
}

// The texture region of a particle: the whole texture, or its frame of the sheet.
struct UvRect {
    float uMin = 0, vMin = 0, uMax = 1, vMax = 1;
};

UvRect regionOf(const ParticleSystem& ps, int index) {
    const auto& sheet = ps.textureSheetAnimation;
    // Also keeps the divisions below from dividing by zero.
    if (!sheet.enabled || sheet.tilesX <= 0 || sheet.tilesY <= 0) return {};
    int frame = ps.frameOf(index);
    float w = 1.0f / static_cast<float>(sheet.tilesX), h = 1.0f / static_cast<float>(sheet.tilesY);
    // Frame 5 of a 4 x 2 sheet is column 1, row 1: u from 0.25 to 0.5, v from 0.5 to 1.
    float u = static_cast<float>(frame % sheet.tilesX) * w, v = static_cast<float>(frame / sheet.tilesX) * h;
    return {u, v, u + w, v + h};
}

// How much the object's scale enlarges particles simulated in its space.
float sizeScaleOf(const ParticleSystem& ps) {
    // World particles already have their sizes in world units.
    if (ps.main.simulationSpace == ParticleSimulationSpace::World || !ps.transform()) return 1;
    Vector3 s = ps.main.scalingMode == ParticleScalingMode::Hierarchy ? ps.transform()->lossyScale()
                : ps.main.scalingMode == ParticleScalingMode::Local ? ps.transform()->localScale()
                                                                    : Vector3::one();
    // A size is a single number, so an uneven scale counts by its largest axis, sign ignored: (1,
    // -3, 2) gives 3.
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

}  // namespace

ParticleSystemRenderer::ParticleSystemRenderer() : built_(std::make_shared<Mesh>("Particles")) {}

void ParticleSystemRenderer::setMesh(std::shared_ptr<Mesh> mesh) {
    particleMesh_ = std::move(mesh);
    // A mesh set directly no longer matches the earlier name.
    meshName_.clear();
}

void ParticleSystemRenderer::setMeshName(std::string name) {
    setMesh(name.empty() ? nullptr : MeshFilter::meshLoader()(name));
    // Has to follow setMesh(), which clears the name.
    meshName_ = std::move(name);
}

ParticleSystem* ParticleSystemRenderer::system() const {
    return gameObject() ? gameObject()->getComponent<ParticleSystem>() : nullptr;
}

Bounds ParticleSystemRenderer::bounds() const {
    // Stretched quads reach further than their particles' sizes, so the box needs the same two
    // scales that buildQuads() uses.
    if (const ParticleSystem* ps = system())
        return renderMode_ == ParticleRenderMode::Stretch ? ps->bounds(lengthScale_, speedScale_) : ps->bounds();
    return Bounds(transform() ? transform()->position() : Vector3{}, {0, 0, 0});
}

void ParticleSystemRenderer::render(RenderSink& sink, const RenderView& view) {
    const ParticleSystem* ps = system();
    if (!ps || ps->particleCount() == 0) return;
    if (renderMode_ == ParticleRenderMode::Mesh) {
        if (!particleMesh_ || particleMesh_->subMeshCount() == 0) return;
        buildMeshes(*ps);
    } else {
        buildQuads(*ps, view);
    }
    built_->markChanged();
    Material* material = materialForDrawing(0);
    // The geometry is in world space already.
    sink.draw(*built_, 0, material ? *material : defaultMaterial(), Matrix4x4{});
}

void ParticleSystemRenderer::resize(size_t vertices, size_t indices, bool quads) {
    built_->mutableVertices().resize(vertices);
    built_->mutableUv().resize(vertices);
    built_->mutableColors().resize(vertices);
    std::vector<uint32_t>& list = built_->mutableIndices(0);
    if (!quads) {
        list.resize(indices);
        // The list is about to hold another mesh's triangles, so the next quad build must write
        // its pattern from the first quad.
        patternQuads_ = 0;
        return;
    }
    // Quads below this count keep their indices. Shrinking from 10 quads to 4 drops the rest, and
    // growing back to 10 rewrites quads 4 to 9.
    patternQuads_ = std::min(patternQuads_, list.size() / 6);
    list.resize(indices);
    for (size_t q = patternQuads_; q < indices / 6; ++q) {
        auto base = static_cast<uint32_t>(q * 4);
        uint32_t* t = &list[q * 6];
        // Quad 2 starts at vertex 8 and gets 8, 9, 10 and 10, 11, 8, sharing the diagonal.
        t[0] = base;
        t[1] = base + 1;
        t[2] = base + 2;
        t[3] = base + 2;
        t[4] = base + 3;
        t[5] = base;
    }
    patternQuads_ = indices / 6;
}

void ParticleSystemRenderer::buildQuads(const ParticleSystem& ps, const RenderView& view) {
    // Four vertices a quad; particles past the mesh's vertex limit are not drawn.
    const int n = std::min(ps.particleCount(), static_cast<int>(Mesh::kMaxVertices / 4));
    resize(static_cast<size_t>(n) * 4, static_cast<size_t>(n) * 6, true);
    const Matrix4x4 toWorld = ps.simulationToWorld();
    const float sizeScale = sizeScaleOf(ps);
    const Vector3 camRight = view.rotation * Vector3{1, 0, 0}, camUp = view.rotation * Vector3{0, 1, 0},
                  camForward = view.rotation * Vector3{0, 0, 1};
    // The fixed axes of the modes that do not face the camera fully.
    Vector3 axisX = camRight, axisY = camUp;
    if (renderMode_ == ParticleRenderMode::HorizontalBillboard) {
        axisX = {1, 0, 0};
        axisY = {0, 0, 1};
    } else if (renderMode_ == ParticleRenderMode::VerticalBillboard) {
        Vector3 flat = Vector3{camForward.x, 0, camForward.z}.normalized();
        // A camera looking straight up or down has no horizontal direction, so any fixed one will
        // do.
        if (flat.sqrMagnitude() == 0) flat = {0, 0, 1};
        axisY = {0, 1, 0};
        // A view along +Z gives +X as the quad's right.
        axisX = Vector3::cross(axisY, flat);
    }
    Vector3* pos = built_->mutableVertices().data();
    Vector2* uv = built_->mutableUv().data();
    Color32* col = built_->mutableColors().data();
    Vector3 lo{}, hi{};
    // Neighbours mostly share their turn and colour: the last conversions are kept.
    float lastRotation = 0, cs = 1, sn = 0;
    // These starting values must agree with each other, as must the rotation 0 with its cosine 1
    // and sine 0: a first particle that matches them skips the conversion.
    Color lastColor = Color::white();
    Color32 color = Color32::from(lastColor);
    for (int k = 0; k < n; ++k) {
        const Vector3 p = toWorld.multiplyPoint(ps.positionOf(k));
        const float half = ps.sizeOf(k) * sizeScale * 0.5f;
        Vector3 c[4];
        if (renderMode_ == ParticleRenderMode::Stretch) {
            Vector3 v = toWorld.multiplyVector(ps.velocityOf(k));
            float speed = v.magnitude();
            // A particle almost at rest has no usable direction and would divide by nearly zero.
            Vector3 dir = speed > 1e-5f ? v / speed : camUp;
            // An orthographic camera sees every particle along the same direction; a perspective
            // one needs it from each position.
            Vector3 toCamera = view.orthographic ? -camForward : (view.position - p).normalized();
            Vector3 side = Vector3::cross(dir, toCamera).normalized();
            // The cross product vanishes when the particle moves straight along the line of sight.
            if (side.sqrMagnitude() == 0) side = camRight;
            side *= half;
            // Size 0.5, lengthScale 2, speed 3 and speedScale 0.1 give 0.5 x 2 + 3 x 0.1 = 1.3.
            // The particle's position stays at the middle of the leading edge.
            Vector3 tail = dir * (half * 2 * lengthScale_ + speed * speedScale_);
            c[0] = p - side - tail;
            c[1] = p - side;
            c[2] = p + side;
            c[3] = p + side - tail;
        } else {
            // Rotations turn the quad clockwise as the camera sees it.
            if (float rotation = ps.rotationOf(k); rotation != lastRotation) {
                lastRotation = rotation;
                cs = std::cos(-rotation * kDeg2Rad);
                sn = std::sin(-rotation * kDeg2Rad);
            }
            // At 90 degrees cs is 0 and sn is -1, so right becomes -axisY and up becomes axisX:
            // the top of the quad points right.
            Vector3 right = (axisX * cs + axisY * sn) * half, up = (axisY * cs - axisX * sn) * half;
            c[0] = p - right - up;
            c[1] = p - right + up;
            c[2] = p + right + up;
            c[3] = p + right - up;
        }
        const UvRect r = regionOf(ps, k);
        if (Color c = ps.colorOf(k); !(c == lastColor)) {
            lastColor = c;
            color = Color32::from(c);
        }
        const size_t v0 = static_cast<size_t>(k) * 4;
        for (int j = 0; j < 4; ++j) {
            pos[v0 + j] = c[j];
            col[v0 + j] = color;
        }
        // Same corner order as c: the first and last corners take the low v, the middle two the
        // high v.
        uv[v0] = {r.uMin, r.vMin};
        uv[v0 + 1] = {r.uMin, r.vMax};
        uv[v0 + 2] = {r.uMax, r.vMax};
        uv[v0 + 3] = {r.uMax, r.vMin};
        // Starting from a real corner keeps the world origin out of the box.
        if (k == 0) lo = hi = c[0];
        for (const Vector3& q : c) {
            lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
            hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
        }
    }
    built_->setBounds(Bounds::fromMinMax(lo, hi));
}

void ParticleSystemRenderer::buildMeshes(const ParticleSystem& ps) {
    const Mesh& source = *particleMesh_;
    const std::vector<uint32_t>& triangles = source.indices(0);
    const size_t perVertices = source.vertexCount();
    if (perVertices == 0 || triangles.empty()) return;
    // The division rounds down, so only whole copies are built.
    const int n = std::min(ps.particleCount(), static_cast<int>(Mesh::kMaxVertices / perVertices));
    resize(static_cast<size_t>(n) * perVertices, static_cast<size_t>(n) * triangles.size(), false);
    const Matrix4x4 toWorld = ps.simulationToWorld();
    const float sizeScale = sizeScaleOf(ps);
    // Without one coordinate per vertex, each vertex takes the region's (uMin, vMin) corner.
    const bool hasUv = source.uv().size() == perVertices;
    Vector3* pos = built_->mutableVertices().data();
    Vector2* uv = built_->mutableUv().data();
    Color32* col = built_->mutableColors().data();
    uint32_t* idx = built_->mutableIndices(0).data();
    Vector3 lo{}, hi{};
    for (int k = 0; k < n; ++k) {
        const Vector3 p = toWorld.multiplyPoint(ps.positionOf(k));
        const float size = ps.sizeOf(k) * sizeScale;
        // Scales the copy about the mesh's own origin, turns it about Z, then moves it to the
        // particle.
        const Matrix4x4 place = Matrix4x4::trs(p, Quaternion::euler({0, 0, -ps.rotationOf(k)}), {size, size, size});
        const UvRect r = regionOf(ps, k);
        const Color32 color = Color32::from(ps.colorOf(k));
        const size_t v0 = static_cast<size_t>(k) * perVertices;
        for (size_t j = 0; j < perVertices; ++j) {
            Vector3 q = place.multiplyPoint(source.vertices()[j]);
            pos[v0 + j] = q;
            Vector2 s = hasUv ? source.uv()[j] : Vector2{};
            // Squeezes the mesh's 0 to 1 coordinates into the region: 0.5 in a tile from 0.25 to
            // 0.5 becomes 0.375.
            uv[v0 + j] = {r.uMin + s.x * (r.uMax - r.uMin), r.vMin + s.y * (r.vMax - r.vMin)};
            col[v0 + j] = color;
            if (k == 0 && j == 0) lo = hi = q;
            lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
            hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
        }
        const size_t i0 = static_cast<size_t>(k) * triangles.size();
        // Shifts the source indices to this copy's vertices: with 24 vertices a mesh, copy 2 adds
        // 48.
        for (size_t j = 0; j < triangles.size(); ++j) idx[i0 + j] = static_cast<uint32_t>(v0) + triangles[j];
    }
    built_->setBounds(Bounds::fromMinMax(lo, hi));
}

}  // namespace engine

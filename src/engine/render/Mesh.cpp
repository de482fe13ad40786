/*
 * Holds a mesh's vertex streams, blend shapes and sub-meshes and keeps their sizes in step. The
 * positions fix the vertex count, so setVertices() comes first and the other streams, shapes and
 * indices are checked against it. A setter that refuses returns false before it has changed
 * anything; one that succeeds raises version_. mutableIndices() skips both the checks and the
 * version, so its caller must keep the indices in range and announce the change, as buildStrip()
 * does with markChanged().
 */
#include "engine/render/Mesh.h"

#include <fmt/format.h>

namespace engine {

namespace {

void setError(std::string* error, std::string text) {
    // Callers that do not want the reason pass null.
    if (error) *error = std::move(text);
}

// The count that a list of indices must be a multiple of. Strips and points take any number, hence
// 1.
size_t indicesPerPrimitive(MeshTopology t) {
    switch (t) {
    case MeshTopology::Triangles: return 3;
    case MeshTopology::Lines: return 2;
    case MeshTopology::LineStrip:
    case MeshTopology::Points: return 1;
    }
    // Reached just for a value outside the enum; 1 keeps the remainder in setIndices() from
    // dividing by zero.
    return 1;
}

const std::vector<uint32_t>& noIndices() {
    // Static, so the reference handed out stays valid after the call.
    static const std::vector<uint32_t> empty;
    return empty;
}

}  // namespace

Mesh::Mesh(std::string name) : Object(std::move(name)) {}

// The common path of the per-vertex setters. An empty list is accepted and removes the stream;
// otherwise there must be one value a vertex. With 4 vertices, 0 or 4 normals pass and 3 are
// refused, leaving the old ones in place.
template <class T>
bool Mesh::setStream(std::vector<T>& stream, std::vector<T>&& values, const char* what, std::string* error) {
    if (!values.empty() && values.size() != positions_.size()) {
        setError(error, fmt::format("mesh {}: {} {} for {} vertices", name(), values.size(), what, positions_.size()));
        return false;
    }
    stream = std::move(values);
    ++version_;
    return true;
}

bool Mesh::setVertices(std::vector<Vector3> positions, std::string* error) {
    if (positions.size() > kMaxVertices) {
        setError(error, fmt::format("mesh {}: {} vertices, more than the limit of {}", name(), positions.size(),
                                    kMaxVertices));
        return false;
    }
    // With another vertex count the per-vertex data no longer fits and indices could point past
    // the end: going from 100 vertices to 4 would leave index 99 behind. The same count keeps
    // everything, so vertices can be moved without setting the rest again. Bindposes stay either
    // way, as their number is not tied to the vertices.
    if (positions.size() != positions_.size()) {
        normals_.clear();
        tangents_.clear();
        uv_.clear();
        uv2_.clear();
        colors_.clear();
        boneWeights_.clear();
        blendShapes_.clear();
        subMeshes_.clear();
    }
    positions_ = std::move(positions);
    // Must follow the move, since it reads positions_. Normals are not recomputed.
    recalculateBounds();
    ++version_;
    return true;
}

bool Mesh::setNormals(std::vector<Vector3> v, std::string* e) { return setStream(normals_, std::move(v), "normals", e); }
bool Mesh::setTangents(std::vector<Vector4> v, std::string* e) { return setStream(tangents_, std::move(v), "tangents", e); }
bool Mesh::setUv(std::vector<Vector2> v, std::string* e) { return setStream(uv_, std::move(v), "texture coordinates", e); }
bool Mesh::setUv2(std::vector<Vector2> v, std::string* e) { return setStream(uv2_, std::move(v), "lightmap coordinates", e); }
bool Mesh::setColors(std::vector<Color32> v, std::string* e) { return setStream(colors_, std::move(v), "colours", e); }
bool Mesh::setBoneWeights(std::vector<BoneWeight> v, std::string* e) {
    return setStream(boneWeights_, std::move(v), "bone weights", e);
}

void Mesh::setBindposes(std::vector<Matrix4x4> poses) {
    bindposes_ = std::move(poses);
    ++version_;
}

// A linear search, -1 when there is none. addBlendShape() relies on it to keep names unique.
int Mesh::blendShapeIndex(std::string_view name) const {
    for (size_t i = 0; i < blendShapes_.size(); ++i)
        if (blendShapes_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Mesh::addBlendShape(BlendShape shape, std::string* error) {
    // Every vertex needs a position delta, while the normal deltas may be left out altogether.
    if (shape.deltaVertices.size() != positions_.size() ||
        (!shape.deltaNormals.empty() && shape.deltaNormals.size() != positions_.size())) {
        setError(error, fmt::format("mesh {}: blend shape \"{}\" moves {} vertices and {} normals of {} vertices", name(),
                                    shape.name, shape.deltaVertices.size(), shape.deltaNormals.size(), positions_.size()));
        return false;
    }
    if (blendShapeIndex(shape.name) >= 0) {
        setError(error, fmt::format("mesh {}: a second blend shape named \"{}\"", name(), shape.name));
        return false;
    }
    blendShapes_.push_back(std::move(shape));
    ++version_;
    return true;
}

void Mesh::clearBlendShapes() {
    blendShapes_.clear();
    ++version_;
}

void Mesh::setSubMeshCount(int count) {
    // Shrinking drops the last sub-meshes with their indices; growing adds empty ones.
    subMeshes_.resize(static_cast<size_t>(std::max(count, 0)));
    ++version_;
}

const std::vector<uint32_t>& Mesh::indices(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) return noIndices();
    return subMeshes_[static_cast<size_t>(subMesh)].indices;
}

MeshTopology Mesh::topology(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) return MeshTopology::Triangles;
    return subMeshes_[static_cast<size_t>(subMesh)].topology;
}

std::vector<uint32_t>& Mesh::mutableIndices(int subMesh) {
    // Reaching past the end may add several sub-meshes at once. Growing can move the existing
    // ones, so references taken earlier from this method may no longer be valid.
    if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
    return subMeshes_[static_cast<size_t>(std::max(subMesh, 0))].indices;
}

bool Mesh::setIndices(std::span<const uint32_t> indices, MeshTopology topology, int subMesh, std::string* error) {
    // The index just past the last is allowed and appends a sub-mesh; anything further would leave
    // a gap.
    if (subMesh < 0 || subMesh > subMeshCount()) {
        setError(error, fmt::format("mesh {}: sub-mesh {} of {}", name(), subMesh, subMeshCount()));
        return false;
    }
    // For triangles, 7 indices leave a remainder of 1 and are refused.
    if (indices.size() % indicesPerPrimitive(topology) != 0) {
        setError(error, fmt::format("mesh {}: {} indices do not make whole {}", name(), indices.size(),
                                    topology == MeshTopology::Triangles ? "triangles" : "lines"));
        return false;
    }
    for (uint32_t i : indices)
        if (i >= positions_.size()) {
            setError(error, fmt::format("mesh {}: index {} past the {} vertices", name(), i, positions_.size()));
            return false;
        }
    // Added after all the checks, so a refused call leaves no empty sub-mesh behind.
    if (subMesh == subMeshCount()) subMeshes_.emplace_back();
    SubMesh& s = subMeshes_[static_cast<size_t>(subMesh)];
    s.indices.assign(indices.begin(), indices.end());
    s.topology = topology;
    ++version_;
    return true;
}

// Copies the data member by member without the setters' checks, as the sizes already agree here.
// The geometry is independent afterwards, and version_ is not copied.
std::shared_ptr<Mesh> Mesh::clone() const {
    auto copy = std::make_shared<Mesh>(name());
    copy->positions_ = positions_;
    copy->normals_ = normals_;
    copy->tangents_ = tangents_;
    copy->uv_ = uv_;
    copy->uv2_ = uv2_;
    copy->colors_ = colors_;
    copy->boneWeights_ = boneWeights_;
    copy->bindposes_ = bindposes_;
    copy->blendShapes_ = blendShapes_;
    copy->subMeshes_ = subMeshes_;
    copy->bounds_ = bounds_;
    return copy;
}

// Unlike setVertices() with an empty list, this drops the bindposes too.
void Mesh::clear() {
    positions_.clear();
    normals_.clear();
    tangents_.clear();
    uv_.clear();
    uv2_.clear();
    colors_.clear();
    boneWeights_.clear();
    bindposes_.clear();
    blendShapes_.clear();
    subMeshes_.clear();
    bounds_ = {};
    ++version_;
}

// Sums the face normals at each vertex, then normalizes. Triangles that share a vertex blend there
// into a smooth normal, while vertices duplicated along an edge keep it hard. Indices are used
// unchecked, so those written through mutableIndices() must already be in range.
void Mesh::recalculateNormals() {
    std::vector<Vector3> normals(positions_.size());
    for (const SubMesh& s : subMeshes_) {
        if (s.topology != MeshTopology::Triangles) continue;
        // Written as i + 2 < size because size() - 2 would wrap around for an empty list. Leftover
        // indices that make no whole triangle are ignored.
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
            uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
            // Left-handed: a triangle seen clockwise faces its viewer, and (b-a) x (c-a) points
            // at the viewer; its length weights it by the triangle's area.
            Vector3 n = Vector3::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
            // For a = (0,0,0), b = (0,1,0), c = (1,0,0) the cross product is (0,0,-1), facing a
            // viewer who looks along +Z. Its length 1 is twice the triangle's area.
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    // Normalized after summing: doing it for each face would lose the weighting by area.
    for (Vector3& n : normals) n = n.normalized();
    normals_ = std::move(normals);
    ++version_;
}

// Leaves version_ alone; setVertices() raises it afterwards.
void Mesh::recalculateBounds() {
    if (positions_.empty()) {
        bounds_ = {};
        return;
    }
    // Starts from a real vertex, not from zero: points with x from 5 to 7 would otherwise get a
    // box from 0 to 7.
    Vector3 lo = positions_[0], hi = positions_[0];
    for (const Vector3& p : positions_) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    bounds_ = Bounds::fromMinMax(lo, hi);
}

}  // namespace engine

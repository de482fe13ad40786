#pragma once
// Geometry that renderers draw: vertex streams (positions, and optionally normals, texture
// coordinates, a second set for lightmaps, colours, bone weights), blend shapes, and one index
// list per sub-mesh, each drawn with the renderer's material of the same index. Meshes are made in code
// (scripts, the primitive shapes, the particle and trail builders) or read from model files;
// renderers keep their own copies on the device and watch version() to know when to re-upload.
//
// The setters check what they are given: an index list whose indices point past the vertices,
// or whose length does not fit its topology, is refused with an error text and changes nothing;
// a stream (or a blend shape) of another length than the positions is refused the same way.
#include "engine/base/Math.h"
#include "engine/scene/Object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class MeshTopology { Triangles, Lines, LineStrip, Points };

// Up to four bones moving a vertex, weights summing to 1.
struct BoneWeight {
    std::array<uint16_t, 4> bones{};
    std::array<float, 4> weights{};
};

// A blend shape (morph target): how far each vertex, and its normal, moves at the shape's full
// weight (1). Renderers add every shape's offsets times its weight before skinning.
struct BlendShape {
    std::string name;
    std::vector<Vector3> deltaVertices;
    std::vector<Vector3> deltaNormals;  // empty: the shape leaves normals as they are
};

class Mesh : public Object {
public:
    explicit Mesh(std::string name = "Mesh");

    // A mesh's vertex limit: indices are 32-bit, but nothing real needs more than this.
    static constexpr size_t kMaxVertices = 1u << 24;

    size_t vertexCount() const { return positions_.size(); }
    const std::vector<Vector3>& vertices() const { return positions_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector4>& tangents() const { return tangents_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Vector2>& uv2() const { return uv2_; }
    const std::vector<Color32>& colors() const { return colors_; }
    const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
    // The bind poses of a skinned mesh: for each bone, the inverse of its matrix when bound.
    const std::vector<Matrix4x4>& bindposes() const { return bindposes_; }
    const std::vector<BlendShape>& blendShapes() const { return blendShapes_; }
    int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
    // The index of the first shape of that name; -1 when there is none.
    int blendShapeIndex(std::string_view name) const;

    // Replacing the positions with a list of another length drops every other stream, the
    // blend shapes and the sub-meshes (they no longer fit); the same length keeps them. False with `error` set when
    // the list is beyond kMaxVertices.
    bool setVertices(std::vector<Vector3> positions, std::string* error = nullptr);
    // Empty lists remove a stream; otherwise each must match vertexCount().
    bool setNormals(std::vector<Vector3> normals, std::string* error = nullptr);
    bool setTangents(std::vector<Vector4> tangents, std::string* error = nullptr);
    bool setUv(std::vector<Vector2> uv, std::string* error = nullptr);
    bool setUv2(std::vector<Vector2> uv, std::string* error = nullptr);
    bool setColors(std::vector<Color32> colors, std::string* error = nullptr);
    bool setBoneWeights(std::vector<BoneWeight> weights, std::string* error = nullptr);
    void setBindposes(std::vector<Matrix4x4> poses);
    // Adds a shape after the others. Its offsets must match vertexCount() (normals may be left
    // empty) and its name must not be taken; false with `error` set otherwise.
    bool addBlendShape(BlendShape shape, std::string* error = nullptr);
    void clearBlendShapes();

    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    // Grows with empty sub-meshes or drops the last ones.
    void setSubMeshCount(int count);
    const std::vector<uint32_t>& indices(int subMesh) const;
    MeshTopology topology(int subMesh) const;
    // Sets (and adds, when subMesh == subMeshCount()) one sub-mesh's indices.
    bool setIndices(std::span<const uint32_t> indices, MeshTopology topology, int subMesh = 0,
                    std::string* error = nullptr);
    // Triangles of sub-mesh 0 (setIndices with Triangles).
    bool setTriangles(std::span<const uint32_t> triangles, int subMesh = 0, std::string* error = nullptr) {
        return setIndices(triangles, MeshTopology::Triangles, subMesh, error);
    }

    // A mesh with the same streams and sub-meshes.
    std::shared_ptr<Mesh> clone() const;

    // Removes every stream and sub-mesh.
    void clear();

    // Smooth normals from the triangles (area weighted), bounds from the positions.
    void recalculateNormals();
    void recalculateBounds();
    // Object-space box of the positions; kept up to date by setVertices.
    const Bounds& bounds() const { return bounds_; }
    void setBounds(const Bounds& b) { bounds_ = b; }

    // Grows by one for every change.
    uint64_t version() const { return version_; }
    // For builders that write the streams in place every frame (particles, trails): they keep the
    // lengths consistent themselves and call markChanged() after.
    std::vector<Vector3>& mutableVertices() { return positions_; }
    std::vector<Vector3>& mutableNormals() { return normals_; }
    std::vector<Vector2>& mutableUv() { return uv_; }
    std::vector<Color32>& mutableColors() { return colors_; }
    std::vector<uint32_t>& mutableIndices(int subMesh);
    void markChanged() { ++version_; }

private:
    struct SubMesh {
        std::vector<uint32_t> indices;
        MeshTopology topology = MeshTopology::Triangles;
    };
    template <class T>
    bool setStream(std::vector<T>& stream, std::vector<T>&& values, const char* what, std::string* error);

    std::vector<Vector3> positions_, normals_;
    std::vector<Vector4> tangents_;
    std::vector<Vector2> uv_, uv2_;
    std::vector<Color32> colors_;
    std::vector<BoneWeight> boneWeights_;
    std::vector<Matrix4x4> bindposes_;
    std::vector<BlendShape> blendShapes_;
    std::vector<SubMesh> subMeshes_;
    Bounds bounds_;
    uint64_t version_ = 1;
};

}  // namespace engine

#pragma once
// A mesh bent by bones: each vertex follows up to four bones (the mesh's bone weights), each
// bone through its bind pose (the mesh's bindposes(): the inverse of the bone's matrix when the
// mesh was bound) and the bone's Transform now.
//
// Skinning runs on the CPU, into a mesh this renderer owns, on the frames in which a bone, the
// renderer's object or the shared mesh changed; the drawn mesh is then an ordinary mesh, so the
// window and the off-screen context draw it through the one code path every mesh takes, and
// bakeMesh has the pose at hand. The owned mesh is rewritten in place: once it has been built,
// a frame allocates nothing.
//
// Positions and normals are skinned into the renderer's object space and drawn with its
// transform. A bone that is missing (beyond the list, or destroyed) holds its vertices in the
// bind pose. A mesh without bone weights is drawn as it is.
//
// Blend shapes of the mesh are added first, each by its weight on this renderer (0 to 1 is the
// shape's own range; other weights extrapolate), and the bones then move the result; a mesh
// with blend shapes and no bones is only blended. Clips animate the weights as the channels
// "blendShape.NAME" (beside the material channels every renderer has).
#include "engine/base/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Transform.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SkinnedMeshRenderer : public Renderer {
    QM_COMPONENT(SkinnedMeshRenderer)
public:
    SkinnedMeshRenderer();

    const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }
    void setSharedMesh(std::shared_ptr<Mesh> mesh);
    // A template's mesh, found through MeshFilter::meshLoader().
    const std::string& meshName() const { return meshName_; }
    void setMeshName(std::string name);

    // One Transform per bind pose of the mesh, in the order of the bone indices.
    std::vector<Transform*> bones() const;
    void setBones(const std::vector<Transform*>& bones);
    // The bone the skeleton hangs from; localBounds are in its space.
    ObjectRef<Transform> rootBone;

    // The bones as paths below the root bone ("" is the root bone itself, "Spine/Neck" a
    // descendant), as object templates give them: they are looked up when the renderer first
    // skins with a root bone set, so the root bone may be set after them. Bones that do not
    // hang below the root bone read as "" and are lost in a copy.
    std::vector<std::string> bonePaths() const;
    void setBonePaths(std::vector<std::string> paths);

    // A box set by hand, in the root bone's space (the renderer's own without a root bone),
    // used for culling instead of the box around the skinned vertices (which costs a pass over
    // them every time the pose changes).
    const std::optional<Bounds>& localBounds() const { return localBounds_; }
    void setLocalBounds(std::optional<Bounds> bounds) { localBounds_ = bounds; }

    // The weights of the shared mesh's blend shapes, by index. A weight that was never set is 0;
    // an index outside the mesh's shapes is refused (false) and reads 0.
    int blendShapeCount() const { return sharedMesh_ ? sharedMesh_->blendShapeCount() : 0; }
    float blendShapeWeight(int index) const;
    bool setBlendShapeWeight(int index, float weight);
    // All weights at once (templates): as many as were set, the shapes past them at 0.
    const std::vector<float>& blendShapeWeights() const { return blendWeights_; }
    void setBlendShapeWeights(std::vector<float> weights);

    // Blend shape channels are numbered by shape index, below the material's channels.
    int animatedChannel(std::string_view name) override;
    float animatedChannelValue(int channel) const override;
    void setAnimatedChannelValue(int channel, float value) override;

    Bounds bounds() const override;
    void render(RenderSink& sink, const RenderView& view) override;

    // The mesh in its current pose, as drawn (in the renderer's object space); null without a
    // shared mesh.
    const Mesh* skinnedMesh();
    // Writes the current pose into `mesh` as a plain mesh: skinned positions and normals, the
    // other streams and the sub-meshes copied, no bone weights or bind poses. Without a shared
    // mesh `mesh` is cleared.
    void bakeMesh(Mesh& mesh);

private:
    // Skins into skinned_ when anything it depends on changed since the last time.
    void updateSkin();
    // Copies the shared mesh's streams and sub-meshes into skinned_ (on a change of mesh).
    void rebuildTarget();
    // Looks up bones set by path, once the root bone is there.
    void resolveBonePaths();
    // The positions and normals the bones start from: the shared mesh's own, or with its blend
    // shapes added into blendedPositions_ and blendedNormals_ when any weight is set.
    void blendShapesInto(const Mesh& mesh, const std::vector<Vector3>*& positions, const std::vector<Vector3>*& normals);

    std::shared_ptr<Mesh> sharedMesh_;
    std::string meshName_;
    std::vector<ObjectRef<Transform>> bones_;
    std::vector<std::string> pendingBonePaths_;
    std::optional<Bounds> localBounds_;

    std::shared_ptr<Mesh> skinned_;
    const Mesh* builtFrom_ = nullptr;
    uint64_t builtVersion_ = 0;
    // The matrices the last skinning used (one per bone), and this frame's, compared to skip
    // skinning a pose that did not change.
    std::vector<Matrix4x4> skinMatrices_, nextMatrices_;
    bool skinValid_ = false;
    std::vector<float> blendWeights_;
    std::vector<Vector3> blendedPositions_, blendedNormals_;
};

}  // namespace engine

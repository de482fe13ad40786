/*
 * Poses a shared mesh on the CPU and draws the result. render() and bakeMesh() both go through
 * skinnedMesh(), which calls updateSkin(): pending bone paths are looked up, the owned mesh is
 * rebuilt if its source changed, blend shapes are added, and the bones then move the vertices. The
 * setters for mesh, bones and weights clear skinValid_ and a finished pass sets it, while bone
 * movement carries no flag and is found by comparing matrices. bounds() does not skin, so it
 * reports the last pose that was.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cstring>

namespace engine {

SkinnedMeshRenderer::SkinnedMeshRenderer() : skinned_(std::make_shared<Mesh>("Skinned")) {}

void SkinnedMeshRenderer::setSharedMesh(std::shared_ptr<Mesh> mesh) {
    sharedMesh_ = std::move(mesh);
    meshName_.clear();
    skinValid_ = false;
}

void SkinnedMeshRenderer::setMeshName(std::string name) {
    // An empty name takes the mesh away without asking the loader.
    setSharedMesh(name.empty() ? nullptr : MeshFilter::meshLoader()(name));
    // Stored last, because setSharedMesh() clears the name.
    meshName_ = std::move(name);
}

// Keeps one entry per bone index, null where the reference yields nothing. While paths from
// setBonePaths() are still pending the list is empty.
std::vector<Transform*> SkinnedMeshRenderer::bones() const {
    std::vector<Transform*> out;
    out.reserve(bones_.size());
    for (const auto& bone : bones_) out.push_back(bone.get());
    return out;
}

void SkinnedMeshRenderer::setBones(const std::vector<Transform*>& bones) {
    bones_.assign(bones.begin(), bones.end());
    // Paths still waiting would otherwise replace these bones at the next skinning.
    pendingBonePaths_.clear();
    skinValid_ = false;
}

std::vector<std::string> SkinnedMeshRenderer::bonePaths() const {
    // Paths not looked up yet are handed back as given, so a copy made before the root bone is set
    // keeps them.
    if (!pendingBonePaths_.empty()) return pendingBonePaths_;
    std::vector<std::string> paths;
    const Transform* top = rootBone.get();
    for (const auto& ref : bones_) {
        std::string path;
        const Transform* at = ref.get();
        // Climbs from the bone to the root bone, putting each name in front: "Neck" first, then
        // "Spine/Neck". The root bone itself stops at once with "".
        for (; at && at != top; at = at->parent()) {
            const std::string& name = at->gameObject()->name();
            path = path.empty() ? name : name + "/" + path;
        }
        // A null here means the climb passed the top of the hierarchy without meeting the root
        // bone, or the bone was missing, so the names gathered are no path below it.
        paths.push_back(at ? path : std::string());
    }
    return paths;
}

void SkinnedMeshRenderer::setBonePaths(std::vector<std::string> paths) {
    bones_.clear();
    pendingBonePaths_ = std::move(paths);
    skinValid_ = false;
}

void SkinnedMeshRenderer::resolveBonePaths() {
    Transform* top = rootBone.get();
    // Without a root bone the paths stay pending and are tried again at the next skinning.
    if (pendingBonePaths_.empty() || !top) return;
    bones_.clear();
    for (const std::string& path : pendingBonePaths_) {
        Transform* bone = path.empty() ? top : top->find(path);
        if (!bone) log::error("skinned mesh renderer on '{}': no bone '{}' below '{}'", gameObject()->name(), path,
                              top->gameObject()->name());
        // A failed lookup still takes its slot, as null, so the bones after it keep the indices
        // the mesh's weights refer to.
        bones_.emplace_back(bone);
    }
    // Cleared even when some lookups failed, so each missing bone is logged once and not on every
    // frame.
    pendingBonePaths_.clear();
}

void SkinnedMeshRenderer::rebuildTarget() {
    const Mesh& from = *sharedMesh_;
    Mesh& to = *skinned_;
    to.clear();
    to.setName(from.name());
    to.setVertices(from.vertices());
    to.setNormals(from.normals());
    to.setUv(from.uv());
    to.setUv2(from.uv2());
    to.setColors(from.colors());
    for (int i = 0; i < from.subMeshCount(); ++i) to.setIndices(from.indices(i), from.topology(i), i);
    to.setBounds(from.bounds());
    // The pointer tells a different mesh, the version a change within the same one; updateSkin()
    // compares both.
    builtFrom_ = &from;
    builtVersion_ = from.version();
}

float SkinnedMeshRenderer::blendShapeWeight(int index) const {
    // The stored list may be shorter or longer than the mesh's shapes, so both limits count: with
    // five weights stored and three shapes, index 4 reads 0.
    return index >= 0 && static_cast<size_t>(index) < blendWeights_.size() && index < blendShapeCount()
               ? blendWeights_[static_cast<size_t>(index)]
               : 0.0f;
}

bool SkinnedMeshRenderer::setBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= blendShapeCount()) return false;
    // Grows just far enough, with zeros between: index 3 on an empty list gives four entries.
    if (static_cast<size_t>(index) >= blendWeights_.size()) blendWeights_.resize(static_cast<size_t>(index) + 1, 0.0f);
    // An unchanged weight leaves skinValid_ alone, so a clip holding a value causes no new
    // skinning.
    if (blendWeights_[static_cast<size_t>(index)] == weight) return true;
    blendWeights_[static_cast<size_t>(index)] = weight;
    skinValid_ = false;
    return true;
}

// The list is not checked against the mesh, so it may be set before the mesh is; entries beyond
// the shapes are ignored when blending.
void SkinnedMeshRenderer::setBlendShapeWeights(std::vector<float> weights) {
    blendWeights_ = std::move(weights);
    skinValid_ = false;
}

int SkinnedMeshRenderer::animatedChannel(std::string_view name) {
    constexpr std::string_view prefix = "blendShape.";
    if (name.substr(0, prefix.size()) != prefix) return Renderer::animatedChannel(name);
    // "blendShape.Smile" looks up the shape "Smile", and its index is the channel number.
    return sharedMesh_ ? sharedMesh_->blendShapeIndex(name.substr(prefix.size())) : -1;
}

float SkinnedMeshRenderer::animatedChannelValue(int channel) const {
    // Numbers from kMaterialChannels up belong to the base class; those below are shape indices.
    return channel >= kMaterialChannels ? Renderer::animatedChannelValue(channel) : blendShapeWeight(channel);
}

void SkinnedMeshRenderer::setAnimatedChannelValue(int channel, float value) {
    if (channel >= kMaterialChannels) Renderer::setAnimatedChannelValue(channel, value);
    else setBlendShapeWeight(channel, value);
}

// Gives back pointers and not copies: into `mesh` when no weight is set, otherwise into this
// renderer's buffers, which the next blend overwrites.
void SkinnedMeshRenderer::blendShapesInto(const Mesh& mesh, const std::vector<Vector3>*& positions,
                                          const std::vector<Vector3>*& normals) {
    positions = &mesh.vertices();
    normals = &mesh.normals();
    const auto& shapes = mesh.blendShapes();
    size_t active = std::min(shapes.size(), blendWeights_.size());
    bool any = false;
    for (size_t s = 0; s < active && !any; ++s) any = blendWeights_[s] != 0;
    if (!any) return;
    blendedPositions_.assign(positions->begin(), positions->end());
    blendedNormals_.assign(normals->begin(), normals->end());
    for (size_t s = 0; s < active; ++s) {
        float w = blendWeights_[s];
        if (w == 0) continue;
        const BlendShape& shape = shapes[s];
        // Offsets add up over the shapes: two shapes at weight 0.5 that move a vertex by 2 and by
        // 4 move it by 3 together. Each shape needs one delta per vertex.
        for (size_t v = 0; v < blendedPositions_.size(); ++v) blendedPositions_[v] += shape.deltaVertices[v] * w;
        if (!shape.deltaNormals.empty())
            for (size_t v = 0; v < blendedNormals_.size(); ++v) blendedNormals_[v] += shape.deltaNormals[v] * w;
    }
    positions = &blendedPositions_;
    normals = &blendedNormals_;
}

void SkinnedMeshRenderer::updateSkin() {
    if (!sharedMesh_) return;
    // Comes before the matrices are built, so bones found now already count in this pass.
    resolveBonePaths();
    const Mesh& mesh = *sharedMesh_;
    bool meshChanged = builtFrom_ != &mesh || builtVersion_ != mesh.version();
    if (meshChanged) {
        rebuildTarget();
        // The rebuilt mesh holds unskinned vertices, so it must be skinned even if no bone matrix
        // differs.
        skinValid_ = false;
    }
    const auto& weights = mesh.boneWeights();
    const auto& bindposes = mesh.bindposes();
    // With nothing to bend, the plain copy is drawn. skinValid_ stays false, so bounds() uses the
    // shared mesh's box.
    if (weights.empty() && mesh.blendShapeCount() == 0) return;

    if (!weights.empty()) {
        // Bone space to the renderer's object space, per bone.
        Matrix4x4 worldToLocal = transform()->localToWorldMatrix().inverse();
        nextMatrices_.resize(bindposes.size());
        for (size_t b = 0; b < bindposes.size(); ++b) {
            Transform* bone = b < bones_.size() ? bones_[b].get() : nullptr;
            // Read from the right: the bind pose takes a vertex into the bone's space, the bone's
            // matrix into the world, and worldToLocal into the renderer's space.
            nextMatrices_[b] = bone ? worldToLocal * bone->localToWorldMatrix() * bindposes[b] : Matrix4x4{};
        }
        // The flag is tested as well because a new blend weight needs a pass although no matrix
        // moved. The comparison is bit by bit, so a difference in rounding alone also leads to a
        // pass.
        if (skinValid_ && nextMatrices_.size() == skinMatrices_.size() &&
            std::memcmp(nextMatrices_.data(), skinMatrices_.data(), nextMatrices_.size() * sizeof(Matrix4x4)) == 0)
            return;
        // Swapping keeps both allocations: this pose becomes the one to compare with, and the old
        // array is refilled next time.
        std::swap(skinMatrices_, nextMatrices_);
    } else if (skinValid_) {
        // Without bones, a cleared flag is the one sign that something changed.
        return;
    }

    const std::vector<Vector3>* sourcePositions;
    const std::vector<Vector3>* sourceNormals;
    blendShapesInto(mesh, sourcePositions, sourceNormals);
    const auto& positions = *sourcePositions;
    const auto& normals = *sourceNormals;
    // rebuildTarget() gave these arrays the source's length, so the loop below can write by index.
    auto& outPositions = skinned_->mutableVertices();
    auto& outNormals = skinned_->mutableNormals();
    Bounds box;
    for (size_t v = 0; v < positions.size(); ++v) {
        Vector3 p{}, n{};
        float total = 0;
        if (!weights.empty())
            for (int k = 0; k < 4; ++k) {
                float w = weights[v].weights[k];
                // An unused influence is skipped before its bone index is read.
                if (w <= 0) continue;
                size_t b = weights[v].bones[k];
                // A bone index without a bind pose holds the vertex where it is.
                const Matrix4x4& m = b < skinMatrices_.size() ? skinMatrices_[b] : Matrix4x4{};
                p += m.multiplyPoint(positions[v]) * w;
                if (!normals.empty()) n += m.multiplyVector(normals[v]) * w;
                total += w;
            }
        // Taken by vertices with no positive weight, and by every vertex of a mesh that has blend
        // shapes but no bones.
        if (total <= 0) {
            p = positions[v];
            if (!normals.empty()) n = normals[v];
        } else if (total != 1.0f) {
            // Weights that do not add up to 1 would pull the vertex towards the origin or away
            // from it. With 0.5 and 0.3 the total is 0.8, so p is scaled by 1.25. The normal needs
            // no such step, as it is normalized below.
            p *= 1.0f / total;
        }
        outPositions[v] = p;
        if (!normals.empty()) outNormals[v] = n.normalized();
        // The box starts as a point at the first vertex, so it does not take in the origin by
        // accident. With a box set by hand the growing is skipped.
        if (v == 0)
            box = Bounds(p, {0, 0, 0});
        else if (!localBounds_)
            box.encapsulate(p);
    }
    if (!localBounds_) skinned_->setBounds(box);
    skinned_->markChanged();
    skinValid_ = true;
}

// The result belongs to this renderer and is rewritten in place by later skinning; bakeMesh()
// gives a copy that lasts.
const Mesh* SkinnedMeshRenderer::skinnedMesh() {
    if (!sharedMesh_) return nullptr;
    updateSkin();
    return skinned_.get();
}

Bounds SkinnedMeshRenderer::bounds() const {
    if (localBounds_) {
        // A box set by hand follows the root bone, so it moves with the skeleton even when the
        // renderer's own object stays put.
        const Transform* space = rootBone.get() ? rootBone.get() : transform();
        return localBounds_->transformed(space->localToWorldMatrix());
    }
    if (!sharedMesh_) return Bounds(transform()->position(), {0, 0, 0});
    // The box of the last pose skinned (the shared mesh's own before the first).
    const Bounds& box = skinValid_ ? skinned_->bounds() : sharedMesh_->bounds();
    return box.transformed(transform()->localToWorldMatrix());
}

void SkinnedMeshRenderer::render(RenderSink& sink, const RenderView&) {
    const Mesh* mesh = skinnedMesh();
    if (!mesh) return;
    Matrix4x4 model = transform()->localToWorldMatrix();
    for (int i = 0; i < mesh->subMeshCount(); ++i)
        if (Material* m = materialForDrawing(i)) sink.draw(*mesh, i, *m, model);
}

void SkinnedMeshRenderer::bakeMesh(Mesh& out) {
    // Cleared before the pose is taken, so `out` ends up empty without a shared mesh. It must not
    // be the shared mesh itself, whose data is read after this.
    out.clear();
    const Mesh* mesh = skinnedMesh();
    if (!mesh) return;
    out.setVertices(mesh->vertices());
    out.setNormals(mesh->normals());
    out.setUv(mesh->uv());
    out.setUv2(mesh->uv2());
    out.setColors(mesh->colors());
    for (int i = 0; i < mesh->subMeshCount(); ++i) out.setIndices(mesh->indices(i), mesh->topology(i), i);
    out.setBounds(mesh->bounds());
}

}  // namespace engine

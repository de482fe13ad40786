#pragma once
// A model read from a glTF 2.0 file: its meshes, materials, textures, skins, node tree and
// animations, already in the engine's space (see GltfLoader.h), ready to be placed in a scene.
// Meshes are found by name, so that mesh filters of object templates can name a model's meshes;
// clips too, so that animators and legacy animation can name a model's animations
// ("Hero.glb#Walk"). A clip animates the objects instantiate() makes, by their paths below the
// model's root object: an Animator or Animation on that root plays it.
#include "engine/anim/AnimationClipLibrary.h"
#include "engine/base/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Scene;
class Transform;

class GltfModel : public Object, public AnimationClipLibrary {
public:
    // A node of the tree, with its place relative to its parent.
    struct Node {
        std::string name;
        int parent = -1;
        std::vector<int> children;
        Vector3 position{};
        Quaternion rotation = Quaternion::identity();
        Vector3 scale{1, 1, 1};
        int mesh = -1;  // into meshes()
        int skin = -1;  // into skins(); with a mesh, the node is drawn skinned
        // The weights of the mesh's blend shapes at rest (the node's, else the mesh's own).
        std::vector<float> blendShapeWeights;
    };
    // The bones of a skinned mesh, as nodes; their bind poses are the skinned mesh's bindposes().
    struct Skin {
        std::string name;
        std::vector<int> joints;
        int skeleton = -1;  // the node the bones hang from, when the file names one
    };
    // A mesh with the materials of its sub-meshes (a plain white "Standard" material where the
    // file gives none).
    struct ModelMesh {
        std::shared_ptr<Mesh> mesh;
        std::vector<std::shared_ptr<Material>> materials;
        // The mesh as each skin binds it (bind poses set); index by skin, null where unused.
        std::vector<std::shared_ptr<Mesh>> skinned;
        // The mesh's own weights of its blend shapes (empty: all 0).
        std::vector<float> blendShapeWeights;
    };

    // Everything read, indices between the lists already checked (GltfLoader makes them).
    struct Contents {
        std::vector<Node> nodes;
        std::vector<int> roots;
        std::vector<ModelMesh> meshes;
        std::vector<std::shared_ptr<Material>> materials;
        std::vector<std::shared_ptr<Texture2D>> textures;
        std::vector<Skin> skins;
        // The file's animations, each a clip over paths of node names below the root object.
        std::vector<std::shared_ptr<AnimationClip>> animations;
    };

    GltfModel(std::string name, Contents contents) : Object(std::move(name)), c_(std::move(contents)) {}

    const std::vector<Node>& nodes() const { return c_.nodes; }
    const std::vector<int>& rootNodes() const { return c_.roots; }
    const std::vector<ModelMesh>& meshes() const { return c_.meshes; }
    const std::vector<std::shared_ptr<Material>>& materials() const { return c_.materials; }
    const std::vector<std::shared_ptr<Texture2D>>& textures() const { return c_.textures; }
    const std::vector<Skin>& skins() const { return c_.skins; }
    const std::vector<std::shared_ptr<AnimationClip>>& animations() const { return c_.animations; }
    std::shared_ptr<AnimationClip> findClip(std::string_view name) const override;

    // The first mesh of that name (null when none has it).
    std::shared_ptr<Mesh> mesh(std::string_view name) const;

    // Builds the node tree under one new object named after the model (under `parent` when
    // given): an object per node, named after it, with a MeshFilter and MeshRenderer for a mesh
    // node, or a SkinnedMeshRenderer whose bones are the skin's joint objects for a skinned one
    // (and, without bones, for a mesh with blend shapes, whose weights it carries).
    GameObject* instantiate(Scene& scene, Transform* parent = nullptr) const;

private:
    Contents c_;
};

}  // namespace engine

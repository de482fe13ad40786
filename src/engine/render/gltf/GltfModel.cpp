/*
 * Finds a model's meshes and clips by name and builds its node tree as scene objects.
 * instantiate() works in two passes: the first makes an object for each node reached from the
 * roots and records it under the node's index, the second adds renderers and looks up bones in
 * that record. The model itself stays unchanged, so it can be instantiated repeatedly.
 */
#include "engine/render/gltf/GltfModel.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace engine {

std::shared_ptr<Mesh> GltfModel::mesh(std::string_view name) const {
    for (const ModelMesh& m : c_.meshes)
        if (m.mesh->name() == name) return m.mesh;
    return nullptr;
}

// Among clips of the same name the earliest in the list wins; later ones are reached only through
// animations().
std::shared_ptr<AnimationClip> GltfModel::findClip(std::string_view name) const {
    for (const auto& clip : c_.animations)
        if (clip->name() == name) return clip;
    return nullptr;
}

GameObject* GltfModel::instantiate(Scene& scene, Transform* parent) const {
    // Built below an inactive root, so that nothing wakes before the bones are in place.
    GameObject* root = GameObject::createWithTransform(scene, name(), std::make_shared<Transform>(), false);
    if (parent && !root->transform()->setParent(parent, false)) {
        scene.destroyImmediate(root);
        return nullptr;
    }
    // A node that no root leads to keeps a null entry, which the second pass has to check for.
    std::vector<GameObject*> objects(c_.nodes.size(), nullptr);
    auto build = [&](auto& self, int index, Transform* into) -> void {
        const Node& node = c_.nodes[size_t(index)];
        GameObject* object = GameObject::create(scene, node.name);
        Transform* t = object->transform();
        t->setParent(into, false);
        t->setLocalPosition(node.position);
        t->setLocalRotation(node.rotation);
        t->setLocalScale(node.scale);
        objects[size_t(index)] = object;
        for (int child : node.children) self(self, child, t);
    };
    for (int r : c_.roots) build(build, r, root->transform());

    // This waits until the whole tree exists, because a joint may be a node built after the one
    // that carries the mesh.
    for (size_t i = 0; i < c_.nodes.size(); ++i) {
        const Node& node = c_.nodes[i];
        if (!objects[i] || node.mesh < 0) continue;
        const ModelMesh& m = c_.meshes[size_t(node.mesh)];
        if (node.skin >= 0) {
            const Skin& skin = c_.skins[size_t(node.skin)];
            auto* renderer = objects[i]->addComponent<SkinnedMeshRenderer>();
            renderer->setSharedMesh(m.skinned[size_t(node.skin)]);
            std::vector<Transform*> bones;
            // A missing joint still takes up a null slot: vertices refer to bones by position in
            // this list, so dropping one would shift the rest.
            for (int joint : skin.joints) bones.push_back(objects[size_t(joint)] ? objects[size_t(joint)]->transform() : nullptr);
            renderer->setBones(bones);
            // With skeleton -1 and joints {4, 5}, top is 4; with no joints either it is -1 and
            // rootBone is left alone.
            int top = skin.skeleton >= 0 ? skin.skeleton : (skin.joints.empty() ? -1 : skin.joints.front());
            if (top >= 0 && objects[size_t(top)]) renderer->rootBone = objects[size_t(top)]->transform();
            renderer->setSharedMaterials(m.materials);
            renderer->setBlendShapeWeights(node.blendShapeWeights);
        } else if (m.mesh->blendShapeCount() > 0) {
            // No bones are set here; this renderer is used for the blend shape weights, which
            // clips animate on it.
            auto* renderer = objects[i]->addComponent<SkinnedMeshRenderer>();
            renderer->setSharedMesh(m.mesh);
            renderer->setSharedMaterials(m.materials);
            renderer->setBlendShapeWeights(node.blendShapeWeights);
        } else {
            objects[i]->addComponent<MeshFilter>()->setSharedMesh(m.mesh);
            objects[i]->addComponent<MeshRenderer>()->setSharedMaterials(m.materials);
        }
    }
    root->setActive(true);
    return root;
}

}  // namespace engine

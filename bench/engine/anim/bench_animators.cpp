// 500 animators with two layers (a base and an override at half weight) over 30-bone skins (each
// rig a tree of 30 bones binding a skinned mesh, as a model's skeleton does), advanced one frame
// through the animation stage's handler, beside a plain loop that samples the same curves, blends
// the two poses and writes the same transforms (the least any animation can cost). Skinning the
// meshes belongs to drawing, not to the animation stage, and is left out of both. Heap
// allocations per frame at steady state are counted by the allocation counter.
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr int kAnimators = 500;
constexpr int kBones = 30;
constexpr float kFrame = 1.0f / 45;

// Six looping curves a bone (position and Euler angles), five keys each, differing by bone and layer.
AnimationCurve curveFor(int bone, int channel, int layer) {
    std::vector<Keyframe> keys;
    for (int k = 0; k < 5; ++k) {
        float t = static_cast<float>(k) * 0.25f;
        float v = std::sin(t * 6.28f + static_cast<float>(bone + channel + layer)) * (channel < 3 ? 0.1f : 20.0f);
        keys.push_back({t, v, 0, 0});
    }
    return AnimationCurve(std::move(keys));
}

// Bone b hangs from bone (b - 1) / 2 (bone 0 from the rig): a tree five levels deep.
int parentOf(int bone) { return bone == 0 ? -1 : (bone - 1) / 2; }

std::string pathOf(int bone) {
    std::string name = "B" + std::to_string(bone);
    return parentOf(bone) < 0 ? name : pathOf(parentOf(bone)) + "/" + name;
}

std::shared_ptr<AnimationClip> clipFor(int layer) {
    auto clip = std::make_shared<AnimationClip>(layer == 0 ? "walk" : "aim");
    clip->wrapMode = AnimationWrapMode::Loop;
    static constexpr AnimatedProperty kChannels[] = {AnimatedProperty::PositionX, AnimatedProperty::PositionY,
                                                     AnimatedProperty::PositionZ, AnimatedProperty::EulerX,
                                                     AnimatedProperty::EulerY, AnimatedProperty::EulerZ};
    for (int b = 0; b < kBones; ++b)
        for (int c = 0; c < 6; ++c) clip->addCurve(pathOf(b), kChannels[c], curveFor(b, c, layer));
    return clip;
}

// One mesh for every rig: a vertex on each bone, bound where the bone stands at rest.
std::shared_ptr<Mesh> skinMesh() {
    auto mesh = std::make_shared<Mesh>("Skin");
    std::vector<Vector3> vertices(kBones);
    std::vector<BoneWeight> weights(kBones);
    std::vector<Matrix4x4> bindposes(kBones);
    for (int b = 0; b < kBones; ++b) {
        weights[size_t(b)].bones[0] = uint16_t(b);
        weights[size_t(b)].weights[0] = 1;
    }
    mesh->setVertices(std::move(vertices));
    mesh->setBoneWeights(std::move(weights));
    mesh->setBindposes(std::move(bindposes));
    return mesh;
}

// A rig and its bones in creation order.
GameObject* makeSkeleton(Scene& scene, int i, std::vector<Transform*>& bones) {
    static const std::shared_ptr<Mesh> mesh = skinMesh();
    GameObject* root = GameObject::create(scene, "Rig" + std::to_string(i));
    bones.clear();
    for (int b = 0; b < kBones; ++b) {
        Transform* parent = parentOf(b) < 0 ? root->transform() : bones[size_t(parentOf(b))];
        GameObject* bone = GameObject::create(scene, "B" + std::to_string(b));
        bone->transform()->setParent(parent, false);
        bones.push_back(bone->transform());
    }
    auto* skin = root->addComponent<SkinnedMeshRenderer>();
    skin->setSharedMesh(mesh);
    skin->setBones(bones);
    skin->rootBone = bones[0];
    return root;
}

// Baseline: per bone, both layers' curves sampled, the second blended over the first at half
// weight (positions lerped, rotations nlerped), written into the bone.
void plainLoop(benchmark::State& state) {
    Engine engine;
    auto walk = clipFor(0), aim = clipFor(1);
    struct Bone {
        Transform* transform;
        const AnimationCurve* curves[2][6];
    };
    std::vector<Bone> bones;
    std::vector<Transform*> rig;
    for (int i = 0; i < kAnimators; ++i) {
        makeSkeleton(engine.scene(), i, rig);
        for (int b = 0; b < kBones; ++b) {
            Bone bone{rig[size_t(b)], {}};
            for (int c = 0; c < 6; ++c) {
                bone.curves[0][c] = &walk->curves()[b * 6 + c].curve;
                bone.curves[1][c] = &aim->curves()[b * 6 + c].curve;
            }
            bones.push_back(bone);
        }
    }
    float time = 0;
    allocationcounter::start();
    for (auto _ : state) {
        time += kFrame;
        float t = walk->wrapTime(time);
        for (Bone& bone : bones) {
            float v[2][6];
            for (int l = 0; l < 2; ++l)
                for (int c = 0; c < 6; ++c) v[l][c] = bone.curves[l][c]->evaluate(t);
            Quaternion a = Quaternion::euler({v[0][3], v[0][4], v[0][5]});
            Quaternion b = Quaternion::euler({v[1][3], v[1][4], v[1][5]});
            if (Quaternion::dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
            bone.transform->setLocalPosition(Vector3::lerp({v[0][0], v[0][1], v[0][2]}, {v[1][0], v[1][1], v[1][2]}, 0.5f));
            bone.transform->setLocalRotation(
                Quaternion{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, (a.w + b.w) * 0.5f}.normalized());
        }
        benchmark::DoNotOptimize(bones.data());
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationcounter::stop()) / static_cast<double>(state.iterations());
}
BENCHMARK(plainLoop)->Unit(benchmark::kMillisecond);

void animatorsFrame(benchmark::State& state) {
    Engine engine;
    auto controller = std::make_shared<AnimatorController>("rig");
    for (int l = 0; l < 2; ++l) {
        AnimatorLayer& layer = controller->layers.emplace_back();
        layer.name = l == 0 ? "Base" : "Aim";
        layer.weight = l == 0 ? 1 : 0.5f;
        AnimatorState& s = layer.states.emplace_back();
        s.name = l == 0 ? "Walk" : "Aim";
        s.hash = stringToHash(s.name);
        s.clip = clipFor(l);
    }
    std::vector<Transform*> rig;
    for (int i = 0; i < kAnimators; ++i) makeSkeleton(engine.scene(), i, rig)->addComponent<Animator>()->setController(controller);
    AnimationSystem::advance(false, kFrame);
    allocationcounter::start();
    for (auto _ : state) {
        AnimationSystem::advance(false, kFrame);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationcounter::stop()) / static_cast<double>(state.iterations());
}
BENCHMARK(animatorsFrame)->Unit(benchmark::kMillisecond);

}  // namespace

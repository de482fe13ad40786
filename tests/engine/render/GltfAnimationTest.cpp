// glTF animations and blend shapes: morph targets read into a mesh's blend shapes and applied by
// the skinned mesh renderer, the clips of a file sampled at key and mid times for each kind of
// interpolation, played by an Animator and by legacy Animation when named as "ENTRY#CLIP" from a
// loaded bundle, what is refused, and the demo's character switching between its two states.
#include "GltfFixture.h"

#include "engine/anim/AnimationAssets.h"
#include "engine/anim/AnimationBinding.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimationTypes.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/gltf/GltfLoader.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "support/AllocationCounter.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

#include "support/VectorAssertions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace engine;
using gltftest::Fixture;

namespace {

using testsupport::expectNear;

// Hips (at y 1) holding Arm; Face, a triangle with the blend shapes "Smile" (moves the first
// vertex up by 1) and "Blink" (moves the second along +z, its normal too), at rest 0.25 and 0.
// The animation "Walk" runs 2 s:
//   Hips translation, LINEAR: (0,0,0) at 0 s, (2,4,6) at 1 s, (0,0,0) at 2 s;
//   Arm rotation, LINEAR: identity at 0 s, 160 degrees about x at 2 s;
//   Arm scale, STEP: 1 at 0 s, 2 at 1 s;
//   Face weights, CUBICSPLINE: (0, 0) at 0 s with out-tangents (2, 0); (1, 0.5) at 2 s with
//   in-tangents (1, 0).
Fixture animatedModel() {
    Fixture f;
    int pos = f.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    int nor = f.floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
    int smile = f.floats({0, 1, 0, 0, 0, 0, 0, 0, 0}, "VEC3", 3);
    int blink = f.floats({0, 0, 0, 0, 0, 1, 0, 0, 0}, "VEC3", 3);
    int blinkNormals = f.floats({0, 0, 0, 1, 0, 0, 0, 0, 0}, "VEC3", 3);
    f.doc["meshes"] = {{{"name", "Face"},
                        {"weights", {0.25, 0}},
                        {"extras", {{"targetNames", {"Smile", "Blink"}}}},
                        {"primitives",
                         {{{"attributes", {{"POSITION", pos}, {"NORMAL", nor}}},
                           {"indices", f.indices({0, 1, 2})},
                           {"targets", {{{"POSITION", smile}}, {{"POSITION", blink}, {"NORMAL", blinkNormals}}}}}}}}};
    f.doc["nodes"] = {{{"name", "Hips"}, {"translation", {0, 1, 0}}, {"children", {1}}},
                      {{"name", "Arm"}},
                      {{"name", "Face"}, {"mesh", 0}}};
    f.doc["scenes"] = {{{"nodes", {0, 2}}}};
    f.doc["scene"] = 0;

    int t3 = f.floats({0, 1, 2}, "SCALAR", 1);
    int t2 = f.floats({0, 1}, "SCALAR", 1);
    int t02 = f.floats({0, 2}, "SCALAR", 1);
    int moves = f.floats({0, 0, 0, 2, 4, 6, 0, 0, 0}, "VEC3", 3);
    float s80 = std::sin(80 * 3.14159265f / 180), c80 = std::cos(80 * 3.14159265f / 180);
    int turns = f.floats({0, 0, 0, 1, s80, 0, 0, c80}, "VEC4", 4);
    int scales = f.floats({1, 1, 1, 2, 2, 2}, "VEC3", 3);
    // Per key: in-tangents, values, out-tangents, each a weight per target.
    int weights = f.floats({0, 0, 0, 0, 2, 0, 1, 0, 1, 0.5f, 0, 0}, "SCALAR", 1);
    f.doc["animations"] = {{{"name", "Walk"},
                            {"samplers",
                             {{{"input", t3}, {"output", moves}},
                              {{"input", t02}, {"output", turns}, {"interpolation", "LINEAR"}},
                              {{"input", t2}, {"output", scales}, {"interpolation", "STEP"}},
                              {{"input", t02}, {"output", weights}, {"interpolation", "CUBICSPLINE"}}}},
                            {"channels",
                             {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "translation"}}}},
                              {{"sampler", 1}, {"target", {{"node", 1}, {"path", "rotation"}}}},
                              {{"sampler", 2}, {"target", {{"node", 1}, {"path", "scale"}}}},
                              {{"sampler", 3}, {"target", {{"node", 2}, {"path", "weights"}}}}}}},
                           {{"samplers", {{{"input", t2}, {"output", scales}}}},
                            {"channels", {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "scale"}}}}}}}};
    return f;
}

// The weight of "Smile" at t seconds: the cubic segment p(u) = h10 * 2 s * 2 + h01 * 1 + h11 * 2 s * 1
// at u = t / 2, held at 1 from 2 s on.
float smile(float t) {
    if (t >= 2) return 1;
    float u = t / 2, u2 = u * u, u3 = u2 * u;
    return (u3 - 2 * u2 + u) * 4 + (-2 * u3 + 3 * u2) + (u3 - u2) * 2;
}

std::shared_ptr<GltfModel> loadAnimated(const std::string& bytes, std::string* error = nullptr) {
    std::string why;
    auto model = GltfLoader::load("hero", bytes, AssetSource{"hero.gltf", {}}, why);
    if (error) *error = why;
    return model;
}

// The model placed in a scene, with a binding of one of its clips to sample by hand.
struct Placed {
    Engine engine;
    std::shared_ptr<GltfModel> model;
    GameObject* root = nullptr;
    Transform* hips = nullptr;
    Transform* arm = nullptr;
    SkinnedMeshRenderer* face = nullptr;
    AnimationBinding binding;
    Pose pose;

    explicit Placed(const std::string& bytes) {
        registerRenderTypes();
        std::string error;
        model = loadAnimated(bytes, &error);
        EXPECT_TRUE(model) << error;
        if (!model) return;
        root = model->instantiate(engine.scene());
        hips = root->transform()->find("Hips");
        arm = root->transform()->find("Hips/Arm");
        face = root->transform()->find("Face")->gameObject()->getComponent<SkinnedMeshRenderer>();
        binding.bind(*root, {model->findClip("Walk").get()});
        pose = binding.makePose();
    }
    void at(float seconds) {
        binding.sample(0, seconds, pose);
        binding.apply(pose);
    }
    Vector3 faceVertex(size_t i) { return face->skinnedMesh()->vertices()[i]; }
};

}  // namespace

TEST(GltfBlendShapes, MorphTargetsBecomeTheMeshsBlendShapesWithTheirRestWeights) {
    std::string error;
    auto model = loadAnimated(animatedModel().gltf(), &error);
    ASSERT_TRUE(model) << error;
    const Mesh& mesh = *model->meshes()[0].mesh;
    ASSERT_EQ(mesh.blendShapeCount(), 2);
    EXPECT_EQ(mesh.blendShapes()[0].name, "Smile");
    EXPECT_EQ(mesh.blendShapeIndex("Blink"), 1);
    expectNear(mesh.blendShapes()[0].deltaVertices[0], {0, 1, 0});
    EXPECT_TRUE(mesh.blendShapes()[0].deltaNormals.empty());
    expectNear(mesh.blendShapes()[1].deltaVertices[1], {0, 0, -1});  // mirrored like the positions
    expectNear(mesh.blendShapes()[1].deltaNormals[1], {1, 0, 0});

    // Without names the targets are numbered; node weights win over the mesh's.
    Fixture f = animatedModel();
    f.doc["meshes"][0].erase("extras");
    f.doc["nodes"][2]["weights"] = {0.5, 1};
    model = loadAnimated(f.gltf(), &error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->meshes()[0].mesh->blendShapes()[1].name, "target 1");
    EXPECT_EQ(model->nodes()[2].blendShapeWeights, (std::vector<float>{0.5f, 1}));
}

TEST(GltfBlendShapes, TheRendererAddsTheWeightedShapesBeforeTheBones) {
    Placed placed(animatedModel().gltf());
    ASSERT_TRUE(placed.face) << "a mesh with blend shapes gets a skinned mesh renderer, bones or not";
    EXPECT_EQ(placed.face->blendShapeCount(), 2);
    EXPECT_FLOAT_EQ(placed.face->blendShapeWeight(0), 0.25f);  // the mesh's weight at rest
    expectNear(placed.faceVertex(0), {0, 0.25f, 0});

    EXPECT_TRUE(placed.face->setBlendShapeWeight(1, 0.5f));
    expectNear(placed.faceVertex(1), {1, 0, -0.5f});
    expectNear(placed.face->skinnedMesh()->normals()[1], Vector3{0.5f, 0, -1}.normalized());
    EXPECT_FALSE(placed.face->setBlendShapeWeight(2, 1));
    EXPECT_FALSE(placed.face->setBlendShapeWeight(-1, 1));
    EXPECT_FLOAT_EQ(placed.face->blendShapeWeight(2), 0);
    // Changing weights re-blends in place: nothing is allocated once the mesh has been built.
    allocationcounter::start();
    for (int frame = 1; frame <= 10; ++frame) {
        placed.face->setBlendShapeWeight(0, 0.1f * float(frame));
        placed.face->skinnedMesh();
    }
    EXPECT_EQ(allocationcounter::stop(), 0u);
    expectNear(placed.faceVertex(0), {0, 1, 0});
    placed.face->setBlendShapeWeights({});
    expectNear(placed.faceVertex(0), {0, 0, 0});
    expectNear(placed.faceVertex(1), {1, 0, 0});

    // With bones: the shape moves the vertex in the bind pose, the bone then carries it.
    Engine engine;
    GameObject* body = GameObject::create(engine.scene(), "Body");
    GameObject* bone = GameObject::create(engine.scene(), "Bone");
    auto mesh = placed.model->meshes()[0].mesh->clone();
    BoneWeight onBone;
    onBone.weights = {1, 0, 0, 0};
    mesh->setBoneWeights({onBone, onBone, onBone});
    mesh->setBindposes({Matrix4x4{}});
    auto* renderer = body->addComponent<SkinnedMeshRenderer>();
    renderer->setSharedMesh(mesh);
    renderer->setBones({bone->transform()});
    renderer->setBlendShapeWeight(0, 1);
    bone->transform()->setLocalRotation(Quaternion::angleAxis(90, {0, 0, 1}));
    expectNear(renderer->skinnedMesh()->vertices()[0], Quaternion::angleAxis(90, {0, 0, 1}) * Vector3{0, 1, 0});
}

TEST(GltfAnimations, SampledPosesAtKeyAndMidTimes) {
    Placed placed(animatedModel().gltf());
    ASSERT_TRUE(placed.model);
    ASSERT_EQ(placed.model->animations().size(), 2u);
    auto walk = placed.model->findClip("Walk");
    ASSERT_TRUE(walk);
    EXPECT_FLOAT_EQ(walk->length(), 2);
    EXPECT_EQ(walk->wrapMode, AnimationWrapMode::Once);
    EXPECT_TRUE(placed.model->findClip("animation 1")) << "an unnamed animation is numbered";
    EXPECT_FALSE(placed.model->findClip("Run"));

    struct Sample {
        float time;
        Vector3 hips;
        float armDegrees;  // about x, before mirroring
        float armScale;
        float smile;
    };
    const Sample samples[] = {
        {0, {0, 0, 0}, 0, 1, 0},
        {0.5f, {1, 2, -3}, 40, 1, smile(0.5f)},
        {0.99f, {1.98f, 3.96f, -5.94f}, 79.2f, 1, smile(0.99f)},
        {1, {2, 4, -6}, 80, 2, 0.75f},
        {1.5f, {1, 2, -3}, 120, 2, smile(1.5f)},
        {2, {0, 0, 0}, 160, 2, smile(2)},
        {3, {0, 0, 0}, 160, 2, smile(3)},  // held past the end
    };
    for (const Sample& s : samples) {
        placed.at(s.time);
        SCOPED_TRACE(s.time);
        expectNear(placed.hips->localPosition(), s.hips);
        // Linear rotations follow the arc (a straight blend of the components would lag behind
        // it between the keys); mirrored, a turn about x turns the other way.
        Quaternion expected = Quaternion::angleAxis(-s.armDegrees, {1, 0, 0});
        EXPECT_NEAR(std::fabs(Quaternion::dot(placed.arm->localRotation(), expected)), 1.0f, 2e-5f);
        expectNear(placed.arm->localScale(), {s.armScale, s.armScale, s.armScale});
        EXPECT_NEAR(placed.face->blendShapeWeight(0), s.smile, 1e-5f);
    }
    EXPECT_FLOAT_EQ(placed.face->blendShapeWeight(1), 0.5f);  // "Blink" at its last key
}

TEST(GltfAnimations, RefusesBrokenAnimationsWithTheReason) {
    auto edited = [](auto edit) {
        Fixture f = animatedModel();
        edit(f);
        return f.gltf();
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"a missing sampler", edited([](Fixture& f) { f.doc["animations"][0]["channels"][0]["sampler"] = 9; }),
         "no sampler 9"},
        {"a missing node", edited([](Fixture& f) { f.doc["animations"][0]["channels"][0]["target"]["node"] = 9; }),
         "no node 9"},
        {"weights of a node without a mesh",
         edited([](Fixture& f) { f.doc["animations"][0]["channels"][3]["target"]["node"] = 1; }),
         "weights of a node without blend shapes"},
        {"an unknown interpolation",
         edited([](Fixture& f) { f.doc["animations"][0]["samplers"][0]["interpolation"] = "BOUNCY"; }),
         "unknown interpolation \"BOUNCY\""},
        {"times going backwards",
         edited([](Fixture& f) { f.doc["animations"][0]["samplers"][0]["input"] = f.floats({0, 2, 1}, "SCALAR", 1); }),
         "key time 2 goes backwards"},
        {"a time that is not a number",
         edited([](Fixture& f) { f.doc["animations"][0]["samplers"][0]["input"] = f.floats({0, NAN, 1}, "SCALAR", 1); }),
         "not a finite number"},
        {"too few output values",
         edited([](Fixture& f) { f.doc["animations"][0]["samplers"][0]["input"] = f.floats({0, 1, 2, 3}, "SCALAR", 1); }),
         "3 output values for 4 keys"},
        {"rotations as three components",
         edited([](Fixture& f) { f.doc["animations"][0]["channels"][1]["sampler"] = 0; }), "4 components expected"},
        {"primitives with different numbers of targets",
         edited([](Fixture& f) {
             f.doc["meshes"][0]["primitives"].push_back(f.doc["meshes"][0]["primitives"][0]);
             f.doc["meshes"][0]["primitives"][1].erase("targets");
         }),
         "0 morph targets where primitive 0 has 2"},
        {"weights that do not match the targets", edited([](Fixture& f) { f.doc["nodes"][2]["weights"] = {1}; }),
         "1 weights for 2 morph targets"},
        {"target offsets of another length",
         edited([](Fixture& f) {
             f.doc["meshes"][0]["primitives"][0]["targets"][0]["POSITION"] = f.floats({0, 1, 0}, "VEC3", 3);
         }),
         "1 POSITION offsets for 3 positions"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(loadAnimated(c.bytes, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }

    GltfLimits saved = GltfLoader::limits();
    GltfLimits limits = saved;
    limits.maxAnimationKeys = 20;
    GltfLoader::setLimits(limits);
    std::string error;
    EXPECT_FALSE(loadAnimated(animatedModel().gltf(), &error));
    EXPECT_NE(error.find("beyond the limit of"), std::string::npos) << error;
    // The pieces of a long linear turn count too: the 160-degree turn takes seven more keys.
    limits = saved;
    limits.maxAnimationKeys = 40;
    GltfLoader::setLimits(limits);
    EXPECT_FALSE(loadAnimated(animatedModel().gltf(), &error));
    EXPECT_NE(error.find("channel 1 (sampler 1): key values beyond the limit of 40"), std::string::npos) << error;
    limits = saved;
    limits.maxBlendShapeVertices = 5;
    GltfLoader::setLimits(limits);
    EXPECT_FALSE(loadAnimated(animatedModel().gltf(), &error));
    EXPECT_NE(error.find("beyond the limit of 5 vertex offsets"), std::string::npos) << error;
    GltfLoader::setLimits(saved);
}

// The clips of a model in a loaded bundle, named "ENTRY#CLIP" by both components.
TEST(GltfAnimations, AnimatorsAndLegacyAnimationPlayAModelsClipsByName) {
    registerRenderAssetLoaders();
    registerRenderTypes();
    testsupport::TempDir dir;
    std::string path = (dir / "hero.zip").string();
    testsupport::writeZip(path, {{"hero.glb", animatedModel().glb()}});
    auto request = AssetBundle::loadFromFileAsync(path);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request->isDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto bundle = request->bundle();
    ASSERT_TRUE(bundle);
    auto model = bundle->loadAsset<GltfModel>("hero.glb");
    ASSERT_TRUE(model);
    EXPECT_EQ(AnimationAssets::clipFinder()("hero.glb#Walk"), model->findClip("Walk"));
    EXPECT_FALSE(AnimationAssets::clipFinder()("hero.glb#Run"));
    EXPECT_FALSE(AnimationAssets::clipFinder()("nothing.glb#Walk"));

    Engine engine;
    GameObject* withAnimator = model->instantiate(engine.scene());
    std::string error;
    auto controller = AnimatorController::fromJson(R"({"layers": [{"states": [
        {"name": "Walk", "clip": "hero.glb#Walk", "wrapMode": "loop"}]}]})", "hero", error);
    ASSERT_TRUE(controller) << error;
    auto* animator = withAnimator->addComponent<Animator>();
    animator->setController(controller);
    ASSERT_EQ(animator->currentClipInfo(0).size(), 1u);
    EXPECT_EQ(animator->currentClipInfo(0)[0].clip, model->findClip("Walk"));

    GameObject* withAnimation = model->instantiate(engine.scene());
    auto* animation = withAnimation->addComponent<Animation>();
    animation->setClipNames({"hero.glb#Walk"});
    ASSERT_TRUE(animation->play("hero.glb#Walk"));

    // 2.5 s: the animator's looping state is half a second into its second pass; the legacy
    // state plays the clip once and holds its end.
    for (int frame = 0; frame < 5; ++frame) AnimationSystem::advance(false, 0.5f);
    expectNear(withAnimator->transform()->find("Hips")->localPosition(), {1, 2, -3});
    expectNear(withAnimation->transform()->find("Hips")->localPosition(), {0, 0, 0});
    auto* face = withAnimator->transform()->find("Face")->gameObject()->getComponent<SkinnedMeshRenderer>();
    EXPECT_NEAR(face->blendShapeWeight(0), smile(0.5f), 1e-5f);
    bundle->unload();
}

// The demo's character (tools/make-character.py) in the scene bundle the build makes: its animator
// stands in Idle, walks when the demo's script sets "walking", and stands again when it clears it.
TEST(DemoCharacter, TheAnimatorSwitchesBetweenIdleAndWalkOnItsParameter) {
    registerRenderAssetLoaders();
    registerRenderTypes();
    registerAnimationTypes();
    auto request = AssetBundle::loadFromFileAsync(std::string(QM_DEMO_CONTENT) + "/bundles/demo_scene.bundle");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request->isDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto bundle = request->bundle();
    ASSERT_TRUE(bundle);
    auto model = bundle->loadAsset<GltfModel>("Character.glb");
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->findClip("Idle"));
    EXPECT_TRUE(model->findClip("Walk"));

    Engine engine;
    GameObject* figure = model->instantiate(engine.scene());
    auto* animator = figure->addComponent<Animator>();
    animator->setControllerName("Character.controller");
    ASSERT_TRUE(animator->controller());
    Transform* leg = figure->transform()->find("Hips/LegL");
    ASSERT_TRUE(leg);
    auto* skin = figure->transform()->find("Figure")->gameObject()->getComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(skin);
    auto frames = [](int count) {
        for (int i = 0; i < count; ++i) AnimationSystem::advance(false, 1.0f / 45);
    };
    auto legAngle = [&] { return 2 * std::acos(std::min(1.0f, std::fabs(leg->localRotation().w))) * 180 / 3.14159265f; };

    frames(45);  // half-way through the idle cycle: the head at its fullest
    EXPECT_TRUE(animator->currentStateInfo(0).isName("Idle"));
    EXPECT_NEAR(animator->currentStateInfo(0).normalizedTime, 0.5f, 0.01f);
    EXPECT_NEAR(skin->blendShapeWeight(0), 0.8f, 0.02f);
    EXPECT_LT(legAngle(), 0.5f);

    animator->setBool("walking", true);
    frames(1);
    EXPECT_TRUE(animator->isInTransition(0));
    EXPECT_TRUE(animator->nextStateInfo(0).isName("Walk"));
    frames(18);  // the quarter-second fade is over
    EXPECT_FALSE(animator->isInTransition(0));
    EXPECT_TRUE(animator->currentStateInfo(0).isName("Walk"));
    EXPECT_GT(legAngle(), 10.0f) << legAngle();  // the leg swings
    frames(45);  // a loop later the state carries on
    EXPECT_TRUE(animator->currentStateInfo(0).isName("Walk"));
    EXPECT_GT(animator->currentStateInfo(0).normalizedTime, 1.0f);

    animator->setBool("walking", false);
    frames(20);
    EXPECT_TRUE(animator->currentStateInfo(0).isName("Idle"));
    bundle->unload();
}

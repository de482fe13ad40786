// Skinned meshes: vertices following their bones through the bind poses, skinning only when the
// pose changed and without allocating, bounds, baking the pose into a plain mesh, and the
// bones of an object template given as paths below the root bone.
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/render/RenderTypes.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Transform.h"
#include "support/AllocationCounter.h"

#include "support/VectorAssertions.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

using testsupport::expectNear;

struct Draw {
    const Mesh* mesh;
    int subMesh;
    Matrix4x4 model;
};
class RecordingSink : public RenderSink {
public:
    void draw(const Mesh& mesh, int subMesh, Material&, const Matrix4x4& m) override { draws.push_back({&mesh, subMesh, m}); }
    std::vector<Draw> draws;
};
class CountingSink : public RenderSink {
public:
    void draw(const Mesh&, int, Material&, const Matrix4x4&) override { ++count; }
    int count = 0;
};

// Three vertices: the first halfway between bones A and B, the second on A, the third on B.
// B is bound at (0, 1, 0).
struct Rig {
    Engine engine;
    GameObject* body = GameObject::create(engine.scene(), "Body");
    GameObject* a = GameObject::create(engine.scene(), "A");
    GameObject* b = GameObject::create(engine.scene(), "B");
    SkinnedMeshRenderer* renderer = body->addComponent<SkinnedMeshRenderer>();
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>("Strip");

    Rig() {
        b->transform()->setParent(a->transform());
        b->transform()->setLocalPosition({0, 1, 0});
        mesh->setVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
        mesh->setNormals({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
        const uint32_t triangle[] = {0, 1, 2};
        mesh->setTriangles(triangle);
        BoneWeight half, onA, onB;
        half.bones = {0, 1, 0, 0};
        half.weights = {0.5f, 0.5f, 0, 0};
        onA.weights = {1, 0, 0, 0};
        onB.bones = {1, 0, 0, 0};
        onB.weights = {1, 0, 0, 0};
        mesh->setBoneWeights({half, onA, onB});
        mesh->setBindposes({Matrix4x4{}, Matrix4x4::trs({0, 1, 0}, Quaternion::identity(), {1, 1, 1}).inverse()});
        renderer->setSharedMesh(mesh);
        renderer->setBones({a->transform(), b->transform()});
        renderer->rootBone = a->transform();
        renderer->setSharedMaterial(std::make_shared<Material>("Standard"));
    }
    // Where the renderer draws vertex i in the world.
    Vector3 drawn(size_t i) {
        RecordingSink sink;
        renderer->render(sink, RenderView{});
        EXPECT_EQ(sink.draws.size(), 1u);
        if (sink.draws.empty()) return {};
        return sink.draws[0].model.multiplyPoint(sink.draws[0].mesh->vertices()[i]);
    }
};

}  // namespace

TEST(SkinnedMeshRenderer, MovesEachVertexByItsBonesThroughTheBindPoses) {
    Rig rig;
    // In the bind pose every vertex stays.
    expectNear(rig.drawn(0), {0, 0, 0});
    expectNear(rig.drawn(2), {1, 1, 0});

    // A moves everything; B turns about its own place as well, carrying the third vertex round it.
    rig.a->transform()->setPosition({2, 0, 0});
    Quaternion turn = Quaternion::angleAxis(90, {0, 0, 1});
    rig.b->transform()->setLocalRotation(turn);
    Vector3 onB = Vector3{2, 1, 0} + turn * Vector3{1, 0, 0};
    expectNear(rig.drawn(1), {3, 0, 0});
    expectNear(rig.drawn(2), onB);
    expectNear(rig.drawn(0), (Vector3{2, 0, 0} + (Vector3{2, 1, 0} + turn * Vector3{0, -1, 0})) * 0.5f);
    // The normal turns with the bone.
    expectNear(rig.renderer->skinnedMesh()->normals()[2], turn * Vector3{0, 0, 1});

    // The renderer's own object moving changes nothing in the world: vertices are skinned into
    // its space and drawn with its transform.
    rig.body->transform()->setPosition({10, -3, 4});
    rig.body->transform()->setLocalEulerAngles({0, 30, 0});
    expectNear(rig.drawn(2), onB);
}

TEST(SkinnedMeshRenderer, SkinsOnlyWhenThePoseChangedAndWithoutAllocating) {
    Rig rig;
    CountingSink sink;
    rig.renderer->render(sink, RenderView{});
    uint64_t version = rig.renderer->skinnedMesh()->version();
    rig.renderer->render(sink, RenderView{});
    EXPECT_EQ(rig.renderer->skinnedMesh()->version(), version);

    allocationcounter::start();
    for (int frame = 1; frame <= 10; ++frame) {
        rig.a->transform()->setPosition({0.1f * float(frame), 0, 0});
        rig.renderer->render(sink, RenderView{});
    }
    size_t allocations = allocationcounter::stop();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(rig.renderer->skinnedMesh()->version(), version + 10);
    EXPECT_EQ(sink.count, 12);

    // A changed shared mesh is picked up.
    rig.mesh->setVertices({{0, 0, 5}, {1, 0, 0}, {1, 1, 0}});
    expectNear(rig.drawn(0), {1, 0, 5});
}

TEST(SkinnedMeshRenderer, BoundsFollowTheSkinnedVerticesOrTheLocalBounds) {
    Rig rig;
    rig.a->transform()->setPosition({0, 5, 0});
    RecordingSink sink;
    rig.renderer->render(sink, RenderView{});
    Bounds box = rig.renderer->bounds();
    expectNear(box.min(), {0, 5, 0});
    expectNear(box.max(), {1, 6, 0});

    rig.renderer->setLocalBounds(Bounds({0, 0, 0}, {4, 4, 4}));
    expectNear(rig.renderer->bounds().center, {0, 5, 0});  // in the root bone's space
    expectNear(rig.renderer->bounds().size(), {4, 4, 4});
}

TEST(SkinnedMeshRenderer, BakesThePoseIntoAPlainMesh) {
    Rig rig;
    rig.a->transform()->setPosition({1, 2, 3});
    rig.b->transform()->setLocalRotation(Quaternion::angleAxis(45, {1, 0, 0}));
    Mesh baked("After-image");
    rig.renderer->bakeMesh(baked);
    const Mesh& skinned = *rig.renderer->skinnedMesh();
    ASSERT_EQ(baked.vertexCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        expectNear(baked.vertices()[i], skinned.vertices()[i]);
        expectNear(baked.normals()[i], skinned.normals()[i]);
    }
    EXPECT_EQ(baked.indices(0), rig.mesh->indices(0));
    EXPECT_TRUE(baked.boneWeights().empty());
    EXPECT_TRUE(baked.bindposes().empty());
    expectNear(baked.vertices()[1], {2, 2, 3});

    SkinnedMeshRenderer* empty = rig.a->addComponent<SkinnedMeshRenderer>();
    empty->bakeMesh(baked);
    EXPECT_EQ(baked.vertexCount(), 0u);
}

TEST(SkinnedMeshRenderer, AMissingBoneHoldsItsVerticesInTheBindPose) {
    Rig rig;
    rig.a->transform()->setPosition({0, 0, 7});
    rig.renderer->setBones({rig.a->transform()});  // B left out
    expectNear(rig.drawn(1), {1, 0, 7});
    expectNear(rig.drawn(2), {1, 1, 0});
}

TEST(SkinnedMeshRenderer, TemplatesGiveTheMeshByNameAndTheBonesBelowTheRootBone) {
    Engine engine;
    registerRenderTypes();
    auto parsed = ObjectTemplate::parse(R"({"name": "Unit", "children": [
        {"name": "Hips", "children": [{"name": "Spine"}]},
        {"name": "Skin", "components": [{"type": "SkinnedMeshRenderer", "fields":
            {"bones": ["", "Spine"], "rootBone": {"ref": "Hips"}, "sortingOrder": 3}}]}]})");
    ASSERT_TRUE(parsed.value) << parsed.error;
    GameObject* unit = parsed.value->instantiate(engine.scene());
    ASSERT_TRUE(unit);
    auto* renderer = unit->transform()->find("Skin")->gameObject()->getComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->sortingOrder(), 3);
    auto mesh = std::make_shared<Mesh>();
    mesh->setVertices({{0, 0, 0}});
    mesh->setBoneWeights({BoneWeight{}});
    mesh->setBindposes({Matrix4x4{}, Matrix4x4{}});
    renderer->setSharedMesh(mesh);
    renderer->skinnedMesh();
    Transform* hips = unit->transform()->find("Hips");
    EXPECT_EQ(renderer->bones(), (std::vector<Transform*>{hips, hips->find("Spine")}));
    EXPECT_EQ(renderer->bonePaths(), (std::vector<std::string>{"", "Spine"}));

    // A copy finds its own bones.
    GameObject* copy = engine.scene().instantiate(*unit);
    auto* copied = copy->transform()->find("Skin")->gameObject()->getComponent<SkinnedMeshRenderer>();
    copied->setSharedMesh(mesh);
    copied->skinnedMesh();
    EXPECT_EQ(copied->bones()[1], copy->transform()->find("Hips/Spine"));
}

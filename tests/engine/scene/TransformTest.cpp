/*
 * Checks the transform hierarchy: how local values combine into world values, how objects are
 * reparented and reordered, and how paths are walked from a given transform. Most tests use the
 * same small tree and compare against poses worked out by hand, with a tolerance where floating
 * point is involved. The last ones cover what reparenting does to active state and how an object
 * can carry a derived transform class.
 */
#include "Recorder.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

#include <gmock/gmock.h>
#include "support/VectorAssertions.h"

#include <gtest/gtest.h>

using engine::Engine;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using scenetest::Journal;
using scenetest::Recorder;
using ::testing::ElementsAre;

namespace {

using testsupport::expectNear;

// Builds Root with the children Arm and Leg, and Hand below Arm. The initialisers run in
// declaration order and make() uses the engine and the parent passed in, so a parent must be
// declared before its children. Arm before Leg also fixes their sibling indices as 0 and 1.
struct Tree {
    Engine engine;
    GameObject* root = GameObject::create(engine.scene(), "Root");
    GameObject* arm = make("Arm", root);
    GameObject* hand = make("Hand", arm);
    GameObject* leg = make("Leg", root);
    GameObject* make(const char* name, GameObject* parent) {
        GameObject* o = GameObject::create(engine.scene(), name);
        o->transform()->setParent(parent->transform());
        return o;
    }
};

TEST(Transform, WorldSpaceComposesParentTranslationRotationAndScale) {
    Tree t;
    Transform* root = t.root->transform();
    root->setLocalPosition({10, 0, 0});
    root->setLocalRotation(Quaternion::euler({0, 90, 0}));
    root->setLocalScale({2, 2, 2});
    Transform* arm = t.arm->transform();
    // Scale is applied first, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2),
    // turns into (2, 0, 0) and moves by the root's position to (12, 0, 0).
    arm->setLocalPosition({0, 0, 1});

    // Rotating +90 degrees about Y turns local +Z into world +X.
    expectNear(arm->position(), {12, 0, 0});
    expectNear(arm->lossyScale(), {2, 2, 2});
    expectNear(root->transformPoint({0, 0, 1}), {12, 0, 0});
    expectNear(root->inverseTransformPoint({12, 0, 0}), {0, 0, 1});
    // The matrix applied to the origin leaves just its translation, which must equal the world
    // position.
    expectNear(arm->localToWorldMatrix().multiplyPoint({}), arm->position());
    expectNear(arm->eulerAngles(), {0, 90, 0});

    // The way back undoes these steps in reverse. (10, 4, 0) minus the root's position is (0, 4,
    // 0), which a turn about Y does not change, and halving for the scale gives (0, 2, 0).
    arm->setPosition({10, 4, 0});
    expectNear(arm->localPosition(), {0, 2, 0});
    arm->setLocalEulerAngles({0, 0, 30});
    expectNear(arm->localEulerAngles(), {0, 0, 30});
}

TEST(Transform, SetParentKeepsWorldPoseOrLocalValues) {
    for (bool stays : {true, false}) {
        SCOPED_TRACE(stays);
        Tree t;
        t.root->transform()->setLocalPosition({5, 0, 0});
        t.root->transform()->setLocalScale({2, 2, 2});
        GameObject* loose = GameObject::create(t.engine.scene(), "Loose");
        loose->transform()->setLocalPosition({7, 0, 0});
        loose->transform()->setParent(t.root->transform(), stays);
        // The world pose is kept, so the local values absorb the parent: (7 - 5) / 2 = 1 for the
        // position and 1 / 2 = 0.5 for the scale.
        if (stays) {
            expectNear(loose->transform()->position(), {7, 0, 0});
            expectNear(loose->transform()->localPosition(), {1, 0, 0});
            expectNear(loose->transform()->localScale(), {0.5f, 0.5f, 0.5f});
        } else {
            // The local values are kept, so the object moves in the world: 5 + 2 * 7 = 19.
            expectNear(loose->transform()->localPosition(), {7, 0, 0});
            expectNear(loose->transform()->position(), {19, 0, 0});
        }
    }
}

TEST(Transform, HierarchyNavigationFindAndSiblingOrder) {
    Tree t;
    Transform* root = t.root->transform();
    EXPECT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0), t.arm->transform());
    // An index past the last child gives null rather than an error.
    EXPECT_EQ(root->child(2), nullptr);
    EXPECT_EQ(root->find("Arm/Hand"), t.hand->transform());
    // The empty path names the starting transform itself, but an empty step inside a path, as in
    // "Arm//Hand" below, matches nothing.
    EXPECT_EQ(root->find(""), root);
    EXPECT_EQ(root->find("Hand"), nullptr) << "find walks a path, it does not search";
    EXPECT_EQ(root->find("Arm//Hand"), nullptr);
    EXPECT_EQ(t.hand->transform()->root(), root);
    EXPECT_EQ(t.leg->transform()->siblingIndex(), 1);
    // Moving Leg to the front pushes Arm from index 0 to 1.
    t.leg->transform()->setSiblingIndex(0);
    EXPECT_EQ(root->child(0), t.leg->transform());
    EXPECT_EQ(t.arm->transform()->siblingIndex(), 1);
}

TEST(Transform, CyclesAreRefusedAndLeaveTheTreeAlone) {
    engine::LogCapture log;
    Tree t;
    // Covers both kinds of cycle: a parent that is a descendant two levels down, and a parent that
    // is the object itself. The refusal shows in the return value, and the checks below make sure
    // that no link was changed on the way.
    EXPECT_FALSE(t.root->transform()->setParent(t.hand->transform()));
    EXPECT_FALSE(t.arm->transform()->setParent(t.arm->transform()));
    EXPECT_EQ(t.root->transform()->parent(), nullptr);
    EXPECT_EQ(t.hand->transform()->parent(), t.arm->transform());
    EXPECT_EQ(t.engine.scene().roots().size(), 1u);
    EXPECT_TRUE(log.containsSubstring("is itself or one of its children"));
}

TEST(Transform, ReparentingAcrossTheActiveHierarchyDeliversEnableAndDisable) {
    Journal j;
    Engine engine;
    GameObject* off = GameObject::create(engine.scene(), "Off");
    off->setActive(false);
    GameObject* on = GameObject::create(engine.scene(), "On");
    GameObject* mover = GameObject::create(engine.scene(), "M");
    mover->addComponent<Recorder>(&j);
    j.clear();

    // The object's own flag stays on throughout; only its place in the tree changes. Moving below
    // the inactive parent delivers disable, and moving on to the active one delivers enable.
    mover->transform()->setParent(off->transform());
    EXPECT_FALSE(mover->activeInHierarchy());
    EXPECT_TRUE(mover->activeSelf());
    mover->transform()->setParent(on->transform());
    EXPECT_TRUE(mover->activeInHierarchy());
    EXPECT_THAT(j, ElementsAre("M.onDisable", "M.onEnable"));
}

// The added member makes this a distinct type with its own data, so the casts below prove that the
// object really holds the derived class.
class Wide : public Transform {
    QM_COMPONENT(Wide)
public:
    float width = 100;
};

TEST(Transform, ObjectsCanUseADerivedTransform) {
    Engine engine;
    GameObject* panel = GameObject::create<Wide>(engine.scene(), "Panel");
    ASSERT_NE(dynamic_cast<Wide*>(panel->transform()), nullptr);
    EXPECT_EQ(panel->transform()->typeName(), "Wide");

    GameObject* parent = GameObject::create(engine.scene(), "Parent");
    GameObject* child = GameObject::create(engine.scene(), "Child");
    child->transform()->setParent(parent->transform());
    parent->transform()->setLocalPosition({1, 2, 3});
    // Replaces the transform of an object that already has a child and a position. Both carry
    // over, and the child's parent link must lead to the new transform. Read parent->transform()
    // again after such a call, since it now returns a different object.
    Wide* swapped = parent->useTransform<Wide>();
    EXPECT_EQ(parent->transform(), swapped);
    EXPECT_EQ(child->transform()->parent(), swapped);
    EXPECT_EQ(swapped->gameObject(), parent);
    expectNear(swapped->localPosition(), {1, 2, 3});
    EXPECT_EQ(parent->getComponent<Transform>(), swapped);
}

}  // namespace

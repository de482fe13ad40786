// Queries against a row of colliders along +x: rays, sweeps and overlaps with layer masks and
// trigger interaction; mesh colliders (and a degenerate mesh refused); a transform set to NaN
// refused where the world picks it up.
#include "PhysicsTestSupport.h"

#include "engine/base/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

using namespace physicstest;

// Lines up four colliders along +x in a real engine and asks its physics world what rays, sweeps
// and overlaps find. Near spans x 1.5 to 2.5, Far 3.5 to 4.5 on layer 3, the trigger box 5.5 to
// 6.5 and the ball 7.5 to 8.5; the expected distances follow from these faces. The tests query the
// world directly and run frames where it has to step or pick up a changed transform. Overlap
// results pass through the sorting helper, so the checks do not depend on the order the world
// returns.
std::vector<std::string> names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> out;
    for (Collider* c : colliders) out.push_back(c->gameObject()->name());
    std::sort(out.begin(), out.end());
    return out;
}

class QueriesTest : public ::testing::Test {
protected:
    QueriesTest() {
        engine_.time().setFixedFrameDelta(0.02f);
        box(object(engine_, "Near", {2, 0, 0}), {1, 1, 1});
        GameObject* far = object(engine_, "Far", {4, 0, 0});
        far->setLayer(3);
        box(far, {1, 1, 1});
        box(object(engine_, "Trigger", {6, 0, 0}), {1, 1, 1}, true);
        sphere(object(engine_, "Ball", {8, 0, 0}), 0.5f);
        world_ = &PhysicsWorld::of(engine_);
    }

    // Members are destroyed in reverse order, so the capture declared first covers the engine's
    // construction and its teardown.
    LogCapture log_;
    Engine engine_;
    PhysicsWorld* world_;
};

TEST_F(QueriesTest, RaycastFindsTheNearestColliderInTheMask) {
    RaycastHit hit;
    // The direction has length 2, yet the distance comes back as 1.5 and not 0.75: it is in world
    // units, whatever the direction's length.
    ASSERT_TRUE(world_->raycast({0, 0, 0}, {2, 0, 0}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Near");
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3);
    EXPECT_NEAR(hit.point.x, 1.5f, 1e-3);
    EXPECT_NEAR(hit.normal.x, -1, 1e-3);

    // ~1 clears bit 0 and keeps the others, so Near is passed through and Far on layer 3 is the
    // first hit.
    ASSERT_TRUE(world_->raycast({0, 0, 0}, {1, 0, 0}, hit, 100, ~1));
    EXPECT_EQ(hit.gameObject()->name(), "Far") << "layer 0 is not in the mask";
    EXPECT_FALSE(world_->raycast({0, 0, 0}, {1, 0, 0}, hit, 1.4f)) << "too short";
    EXPECT_FALSE(world_->raycast({0, 0, 0}, {0, 0, 0}, hit)) << "no direction";
    // A NaN origin or a negative distance yields no hit instead of an error.
    EXPECT_FALSE(world_->raycast({std::nanf(""), 0, 0}, {1, 0, 0}, hit));
    EXPECT_FALSE(world_->raycast({0, 0, 0}, {1, 0, 0}, hit, -5));
}

TEST_F(QueriesTest, RaycastAllListsEveryHitNearestFirstAndTriggersAsAsked) {
    auto all = world_->raycastAll({0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(all.size(), 4u);
    std::vector<std::string> order;
    for (auto& h : all) order.push_back(h.gameObject()->name());
    EXPECT_EQ(order, (std::vector<std::string>{"Near", "Far", "Trigger", "Ball"}));
    EXPECT_NEAR(all[3].distance, 7.5f, 1e-3);

    EXPECT_EQ(world_->raycastAll({0, 0, 0}, {1, 0, 0}, 100, -1, QueryTriggerInteraction::Ignore).size(), 3u);
    // The world's switch decides for calls that leave the interaction out; an explicit Collide
    // still overrides it, as the last check shows.
    world_->setQueriesHitTriggers(false);
    EXPECT_EQ(world_->raycastAll({0, 0, 0}, {1, 0, 0}).size(), 3u);
    EXPECT_EQ(world_->raycastAll({0, 0, 0}, {1, 0, 0}, 100, -1, QueryTriggerInteraction::Collide).size(), 4u);
}

TEST_F(QueriesTest, SphereCastTouchesWhatARayWouldMiss) {
    RaycastHit hit;
    EXPECT_FALSE(world_->raycast({0, 0.9f, 0}, {1, 0, 0}, hit));
    ASSERT_TRUE(world_->sphereCast({0, 0.9f, 0}, 0.5f, {1, 0, 0}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Near");
    // The ball's rim meets the box's top edge (1.5, 0.5) when its centre is 0.3 short of it.
    EXPECT_NEAR(hit.distance, 1.2f, 0.01f);
    EXPECT_FALSE(world_->sphereCast({0, 0.9f, 0}, 0, {1, 0, 0}, hit)) << "no radius";
    // The sweep starts inside Near, which is skipped. Far's face is at 3.5 and the ball's front at
    // 2.2, which leaves 1.3 to travel.
    ASSERT_TRUE(world_->sphereCast({2, 0, 0}, 0.2f, {1, 0, 0}, hit, 100, -1, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.gameObject()->name(), "Far") << "not the box it starts in";
    EXPECT_NEAR(hit.distance, 1.3f, 0.01f);
}

TEST_F(QueriesTest, OverlapsListTheCollidersInsideWithTriggersAsAsked) {
    // The small sphere lies wholly within the box and touches none of its faces, so being inside
    // counts as overlapping.
    EXPECT_EQ(names(world_->overlapSphere({2, 0, 0}, 0.1f)), std::vector<std::string>{"Near"});
    // This sphere spans 2.6 to 3.4 and fits in the gap between Near and Far.
    EXPECT_EQ(names(world_->overlapSphere({3, 0, 0}, 0.4f)), std::vector<std::string>{});
    EXPECT_EQ(names(world_->overlapBox({5, 0, 0}, {1.2f, 0.5f, 0.5f})), (std::vector<std::string>{"Far", "Trigger"}));
    EXPECT_EQ(names(world_->overlapBox({5, 0, 0}, {1.2f, 0.5f, 0.5f}, {}, -1, QueryTriggerInteraction::Ignore)),
              std::vector<std::string>{"Far"});
    EXPECT_EQ(names(world_->overlapBox({5, 0, 0}, {1.2f, 0.5f, 0.5f}, {}, 1 << 3)), std::vector<std::string>{"Far"});
    // A box turned by 45 degrees about y reaches the near box's corner region.
    EXPECT_EQ(names(world_->overlapBox({0.9f, 0, 0}, {0.5f, 0.5f, 0.5f}, Quaternion::euler({0, 45, 0}))),
              std::vector<std::string>{"Near"});
    EXPECT_TRUE(world_->overlapBox({0.9f, 0, 0}, {0.5f, 0.5f, 0.5f}).empty());
}

TEST_F(QueriesTest, MeshCollidersHitAndADegenerateMeshIsRefusedWithOneLine) {
    // A floor of two triangles and a tetrahedron's hull.
    auto* floor = object(engine_, "Floor", {0, -3, 0})->addComponent<MeshCollider>();
    // The index order makes the cross product of each triangle's edges point to +y, towards the
    // ray that comes from above.
    floor->setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    auto* hull = object(engine_, "Hull", {0, 3, 0})->addComponent<MeshCollider>();
    hull->setConvex(true);
    hull->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    RaycastHit hit;
    ASSERT_TRUE(world_->raycast({0.5f, 0, 0.5f}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Floor");
    EXPECT_NEAR(hit.distance, 3, 1e-3);
    // The slanted face satisfies x + y + z = 1 in the hull's own space, so at x = z = 0.2 it is
    // 0.6 high, which the object's position lifts to 3.6.
    ASSERT_TRUE(world_->raycast({0.2f, 10, 0.2f}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Hull");
    EXPECT_NEAR(hit.point.y, 3.6f, 0.01f);

    GameObject* flat = object(engine_, "Flat", {0, 6, 0});
    auto* refused = flat->addComponent<MeshCollider>();
    refused->setConvex(true);
    refused->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    // Two frames with a count of exactly one show that the refusal is not logged again on each
    // frame.
    engine_.runFrame(0.02f);
    engine_.runFrame(0.02f);
    EXPECT_EQ(log_.count(LogLevel::Error, "MeshCollider of 'Flat' is refused: all vertices are in one plane; it takes "
                                          "no part in physics"),
              1u);
    // With a length of 4.5 the ray ends at y = 5.5: it crosses the flat mesh's plane at 6 but
    // stops above the hull, so a hit could come only from the refused collider.
    EXPECT_FALSE(world_->raycast({0.5f, 10, 0.5f}, {0, -1, 0}, hit, 4.5f));
    auto* noArea = object(engine_, "Sliver", {0, 6, 0})->addComponent<MeshCollider>();
    // Three points on one line enclose no area. The message is expected without running a frame,
    // so the mesh is checked as it is set.
    noArea->setMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2});
    EXPECT_TRUE(log_.containsSubstring("MeshCollider of 'Sliver' is refused: no triangle of the mesh has an area"));
    // The three vertices stay from before, so index 7 is out of range.
    noArea->setTriangles({0, 1, 7});
    EXPECT_TRUE(log_.containsSubstring("MeshCollider of 'Sliver' is refused: a triangle names a vertex"));
}

TEST_F(QueriesTest, ATransformSetToNaNIsRefusedWhereTheWorldTakesItOver) {
    GameObject* near = engine_.scene().find("Near");
    GameObject* ball = object(engine_, "Falling", {0, 5, 0});
    sphere(ball, 0.5f);
    body(ball, false);
    near->transform()->setPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    engine_.runFrame(0.02f);
    engine_.runFrame(0.02f);
    EXPECT_EQ(log_.count(LogLevel::Error,
                         "the transform of 'Near' is not finite: its BoxCollider stays where the physics world last "
                         "placed it"),
              1u);
    RaycastHit hit;
    // The query still works with the NaN in the transform, because the collider keeps its last
    // finite placement.
    ASSERT_TRUE(world_->raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Near") << "it stays where it was";
    // A NaN that leaked into the simulation would show up in the body falling beside it.
    EXPECT_TRUE(std::isfinite(ball->transform()->position().y));
    EXPECT_LT(ball->transform()->position().y, 5) << "the rest of the world goes on";

    // At x = 3 the box's face is at 2.5, so the hit distance proves that the new position was
    // taken over.
    near->transform()->setPosition({3, 0, 0});
    engine_.runFrame(0.02f);
    ASSERT_TRUE(world_->raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3) << "placed again once finite";
}

}  // namespace
}  // namespace engine

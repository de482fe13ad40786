// The colliders for scripts: the shared base, the four shapes and the 2-D outline.
#include "engine/lua/ClassBinder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/bindings/FiniteArguments.h"
#include "engine/physics/bindings/PhysicsBindings.h"

namespace engine {

using physicsbindings::finite;

// Called by registerPhysicsCore, which binds these two classes together with the contact records
// and Physics.
void registerColliderBase(LuaState& lua) {
    // attachedRigidbody and bounds have no setter, so scripts can only read them.
    ClassBinder<Collider>(lua, "Collider", "Engine")
        .base<Component>()
        .property("isTrigger", &Collider::isTrigger, &Collider::setIsTrigger)
        .property("attachedRigidbody", &Collider::attachedRigidbody)
        .property("bounds", &Collider::bounds);

    // Its script base is Component, not Collider, so isTrigger, attachedRigidbody and bounds are
    // not inherited from the binding above.
    ClassBinder<PolygonCollider2D>(lua, "PolygonCollider2D", "Engine")
        .base<Component>()
        .property("pathCount", &PolygonCollider2D::pathCount, &PolygonCollider2D::setPathCount)
        .function("getPath", [](PolygonCollider2D& c, int index) { return c.getPath(index); }, {"index"})
        .function("setPath", [](PolygonCollider2D& c, int index, std::vector<Vector2> points) {
            // Refuses negative numbers only, so -1 gives "no path -1"; how an index past the last
            // path is treated is up to setPath.
            if (index < 0) throw std::invalid_argument("no path " + std::to_string(index));
            c.setPath(index, std::move(points));
        }, {"index", "points"})
        .property("points", [](const PolygonCollider2D& c) { return c.points(); },
                  [](PolygonCollider2D& c, std::vector<Vector2> points) { c.setPoints(std::move(points)); })
        .property("offset", &PolygonCollider2D::offset, &PolygonCollider2D::setOffset);
}

// The check covers finiteness, not sign: a size of (1, -1, 1) reaches setSize, while one with a
// NaN component throws and leaves the old size in place.
void registerBoxCollider(LuaState& lua) {
    ClassBinder<BoxCollider>(lua, "BoxCollider", "Engine")
        .base<Collider>()
        .property("center", &BoxCollider::center, [](BoxCollider& c, Vector3 v) { c.setCenter(finite(v)); })
        .property("size", &BoxCollider::size, [](BoxCollider& c, Vector3 v) { c.setSize(finite(v)); });
}

// SphereCollider ignores a value equal to the current one, so a script may assign the same radius
// repeatedly without causing a shape change.
void registerSphereCollider(LuaState& lua) {
    ClassBinder<SphereCollider>(lua, "SphereCollider", "Engine")
        .base<Collider>()
        .property("center", &SphereCollider::center, [](SphereCollider& c, Vector3 v) { c.setCenter(finite(v)); })
        .property("radius", &SphereCollider::radius, [](SphereCollider& c, float v) { c.setRadius(finite(v)); });
}

void registerCapsuleCollider(LuaState& lua) {
    ClassBinder<CapsuleCollider>(lua, "CapsuleCollider", "Engine")
        .base<Collider>()
        .property("center", &CapsuleCollider::center, [](CapsuleCollider& c, Vector3 v) { c.setCenter(finite(v)); })
        .property("radius", &CapsuleCollider::radius, [](CapsuleCollider& c, float v) { c.setRadius(finite(v)); })
        .property("height", &CapsuleCollider::height, [](CapsuleCollider& c, float v) { c.setHeight(finite(v)); })
        .property("direction", &CapsuleCollider::direction, [](CapsuleCollider& c, int direction) {
            // Checked before the call, so a direction of 3 raises the error and the capsule keeps
            // its axis.
            if (direction < 0 || direction > 2)
                throw std::invalid_argument("the direction is 0 (x), 1 (y) or 2 (z), got " + std::to_string(direction));
            c.setDirection(direction);
        });
}

void registerMeshCollider(LuaState& lua) {
    // Takes the list by value and gives it back, so callers can move a large list through without
    // copying it. The setters below capture this lambda by copy because they run long after this
    // function has returned; a reference would dangle.
    auto checked = [](std::vector<Vector3> vertices) {
        // Called only for its exception: one bad vertex refuses the whole list before the collider
        // is changed.
        for (const Vector3& v : vertices) finite(v);
        return vertices;
    };
    // The getters for vertices and triangles return copies. To change the mesh, a script has to
    // assign a list back or call setMesh.
    ClassBinder<MeshCollider>(lua, "MeshCollider", "Engine")
        .base<Collider>()
        .property("convex", &MeshCollider::convex, &MeshCollider::setConvex)
        .property("vertices", [](const MeshCollider& c) { return c.vertices(); },
                  [checked](MeshCollider& c, std::vector<Vector3> v) { c.setVertices(checked(std::move(v))); })
        .property("triangles", [](const MeshCollider& c) { return c.triangles(); },
                  [](MeshCollider& c, std::vector<int> t) { c.setTriangles(std::move(t)); })
        .function("setMesh", [checked](MeshCollider& c, std::vector<Vector3> vertices, std::vector<int> triangles) {
            // Replaces the vertices and the triangles that index them in one call. Set one after
            // the other, the new vertices would for a while be paired with the old indices.
            c.setMesh(checked(std::move(vertices)), std::move(triangles));
        }, {"vertices", "triangles"});
}

}  // namespace engine

/*
 * Gives the component registry a name for each physics component and, for each listed field, a
 * name with the getter and setter behind it. A value set by name thus runs through the same setter
 * as a call from code. addCollider() starts a collider's entry with the trigger switch and returns
 * the builder, to which the caller adds the fields of its own shape.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

namespace {

template <class C>
ComponentTypeBuilder<C> addCollider(ComponentRegistry& r, const char* name) {
    auto builder = r.add<C>(name);
    // isTrigger() comes from the base class Collider, so a member pointer to it would belong to
    // Collider rather than C; the lambdas give the builder functions on C itself. The word
    // template is needed because the builder's type depends on C.
    builder.template field<bool>("isTrigger", std::function<bool(const C&)>([](const C& c) { return c.isTrigger(); }),
                                 std::function<void(C&, bool)>([](C& c, bool on) { c.setIsTrigger(on); }));
    return builder;
}

}  // namespace

void registerPhysicsTypes() {
    static bool done = false;
    // The flag goes up before anything is registered, so a second call returns at once, even one
    // made while the first is still running.
    if (done) return;
    done = true;
    auto& r = ComponentRegistry::instance();
    // Templates give the outline's first path; scripts reach every path.
    r.add<PolygonCollider2D>("PolygonCollider2D")
        .field("points", &PolygonCollider2D::points, &PolygonCollider2D::setPoints)
        .field("offset", &PolygonCollider2D::offset, &PolygonCollider2D::setOffset);
    addCollider<BoxCollider>(r, "BoxCollider")
        .field("center", &BoxCollider::center, &BoxCollider::setCenter)
        .field("size", &BoxCollider::size, &BoxCollider::setSize);
    addCollider<SphereCollider>(r, "SphereCollider")
        .field("center", &SphereCollider::center, &SphereCollider::setCenter)
        .field("radius", &SphereCollider::radius, &SphereCollider::setRadius);
    addCollider<CapsuleCollider>(r, "CapsuleCollider")
        .field("center", &CapsuleCollider::center, &CapsuleCollider::setCenter)
        .field("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius)
        .field("height", &CapsuleCollider::height, &CapsuleCollider::setHeight)
        .field("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
    addCollider<MeshCollider>(r, "MeshCollider")
        .field("convex", &MeshCollider::convex, &MeshCollider::setConvex)
        .field("vertices", &MeshCollider::vertices, &MeshCollider::setVertices)
        .field("triangles", &MeshCollider::triangles, &MeshCollider::setTriangles);
    // Registered without addCollider(): a controller is a Collider too, but its trigger switch is
    // not offered by name.
    r.add<CharacterController>("CharacterController")
        .field("center", &CharacterController::center, &CharacterController::setCenter)
        .field("height", &CharacterController::height, &CharacterController::setHeight)
        .field("radius", &CharacterController::radius, &CharacterController::setRadius)
        .field("slopeLimit", &CharacterController::slopeLimit, &CharacterController::setSlopeLimit)
        .field("stepOffset", &CharacterController::stepOffset, &CharacterController::setStepOffset)
        .field("skinWidth", &CharacterController::skinWidth, &CharacterController::setSkinWidth)
        .field("minMoveDistance", &CharacterController::minMoveDistance, &CharacterController::setMinMoveDistance);
    r.add<Rigidbody>("Rigidbody")
        .field("mass", &Rigidbody::mass, &Rigidbody::setMass)
        .field("drag", &Rigidbody::drag, &Rigidbody::setDrag)
        .field("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag)
        .field("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity)
        .field("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setIsKinematic)
        .field("constraints", &Rigidbody::constraints, &Rigidbody::setConstraints);
}

}  // namespace engine

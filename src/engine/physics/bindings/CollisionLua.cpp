// The records contact events and queries give scripts: copies whose references to colliders and
// bodies read nil once those are gone.
#include "engine/lua/ClassBinder.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/bindings/PhysicsBindings.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// The references give null once their collider is gone, so a record that a script has kept must
// not be followed without this test. RaycastHit makes the same test in its own methods.
GameObject* objectOf(Collider* c) { return c ? c->gameObject() : nullptr; }
Transform* transformOf(Collider* c) { return c ? c->transform() : nullptr; }

}  // namespace

void registerContactRecords(LuaState& lua) {
    // The point, normal and separation are plain values and stay readable for as long as the
    // record lives. The two colliders are looked up on each read, and may turn nil between two
    // reads.
    ClassBinder<ContactPoint>(lua, "ContactPoint", "Engine")
        .property("point", &ContactPoint::point)
        .property("normal", &ContactPoint::normal)
        .property("separation", &ContactPoint::separation)
        .property("thisCollider", [](const ContactPoint& p) { return p.thisColliderRef.get(); })
        .property("otherCollider", [](const ContactPoint& p) { return p.otherColliderRef.get(); });

    // The body has a reference of its own here, so it can still be read when only the collider is
    // gone; gameObject and transform go through the collider and turn nil with it. The contacts
    // property returns a copy of the whole list, which contactCount and getContact avoid when a
    // script needs one number or one point.
    ClassBinder<Collision>(lua, "Collision", "Engine")
        .property("collider", [](const Collision& c) { return c.colliderRef.get(); })
        .property("rigidbody", [](const Collision& c) { return c.rigidbodyRef.get(); })
        .property("gameObject", [](const Collision& c) { return objectOf(c.colliderRef.get()); })
        .property("transform", [](const Collision& c) { return transformOf(c.colliderRef.get()); })
        .property("contacts", [](const Collision& c) { return c.contacts; })
        .property("contactCount", [](const Collision& c) { return static_cast<int>(c.contacts.size()); })
        .function("getContact", [](const Collision& c, int index) {
            // Indices start at 0: with two contacts 0 and 1 pass, and 2 gives "no contact 2 of 2".
            // An empty list refuses every index.
            if (index < 0 || static_cast<size_t>(index) >= c.contacts.size())
                throw std::out_of_range("no contact " + std::to_string(index) + " of " + std::to_string(c.contacts.size()));
            return c.contacts[static_cast<size_t>(index)];
        }, {"index"})
        .property("relativeVelocity", &Collision::relativeVelocity)
        .property("impulse", &Collision::impulse);

    using Hit = ControllerColliderHit;
    // Scripts know this type as ControllerHit, which is also the name the registry lists; the C++
    // name differs.
    ClassBinder<Hit>(lua, "ControllerHit", "Engine")
        .property("controller", [](const Hit& h) { return h.controllerRef.get(); })
        .property("collider", [](const Hit& h) { return h.colliderRef.get(); })
        .property("gameObject", [](const Hit& h) { return objectOf(h.colliderRef.get()); })
        .property("transform", [](const Hit& h) { return transformOf(h.colliderRef.get()); })
        .property("rigidbody", [](const Hit& h) {
            // Unlike Collision, this record holds no reference to a body. The result is the body
            // the collider is attached to at the time of reading, which need not be the one it had
            // when it was hit.
            Collider* c = h.colliderRef.get();
            return c ? c->attachedRigidbody() : nullptr;
        })
        .property("point", &Hit::point)
        .property("normal", &Hit::normal)
        .property("moveDirection", &Hit::moveDirection)
        .property("moveLength", &Hit::moveLength);

    // The last four properties call the C++ methods directly, since those already return null for
    // a collider that is gone.
    ClassBinder<RaycastHit>(lua, "RaycastHit", "Engine")
        .property("point", &RaycastHit::point)
        .property("normal", &RaycastHit::normal)
        .property("distance", &RaycastHit::distance)
        .property("collider", &RaycastHit::collider)
        .property("gameObject", &RaycastHit::gameObject)
        .property("transform", &RaycastHit::transform)
        .property("rigidbody", &RaycastHit::rigidbody);
}

}  // namespace engine

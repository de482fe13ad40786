#pragma once
// Puts the colliders of its object under the simulation: dynamic (moved by gravity, forces and
// contacts) or kinematic (moved by its transform, or by movePosition/moveRotation in the next
// physics step, and pushing dynamic bodies aside). The first enabled collider on the body's own
// object is the simulated shape; further colliders on the object or below it follow the body as
// kinematic shapes, placed at their transforms before each step. A body without a collider does
// not move. Values set while the body is outside the world are kept and used when it joins.
#include "engine/base/Math.h"
#include "engine/scene/Component.h"

#include <optional>

class btRigidBody;

namespace engine {

class Collider;

// How addForce applies its vector.
enum class ForceMode {
    Force = 0,           // mass x distance / s^2, over the step
    Impulse = 1,         // mass x distance / s, at once
    VelocityChange = 2,  // distance / s, at once, whatever the mass
    Acceleration = 5,    // distance / s^2, over the step, whatever the mass
};

// Axes the simulation may not move or turn the body along (bit flags).
enum RigidbodyConstraints : int {
    FreezeNone = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

class Rigidbody : public Component {
    QM_COMPONENT(Rigidbody)
public:
    float mass() const { return mass_; }
    void setMass(float mass);  // at least 1e-7
    // The velocity falls by the factor e^-drag each second (0: no drag).
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool use);
    bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool kinematic);
    int constraints() const { return constraints_; }
    void setConstraints(int constraints);

    Vector3 velocity() const;
    void setVelocity(Vector3 velocity);
    Vector3 angularVelocity() const;  // radians per second
    void setAngularVelocity(Vector3 velocity);

    // Forces act on a simulated dynamic body only (one outside the world or kinematic ignores them).
    void addForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void addTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    // Where the body is in the simulation (its transform catches up after each step).
    Vector3 position() const;
    Quaternion rotation() const;
    // Moves the body there in the next physics step: a kinematic body sweeps there, pushing
    // dynamic bodies; a dynamic body is placed there.
    void movePosition(Vector3 position);
    void moveRotation(Quaternion rotation);

    bool isSleeping() const;
    void wakeUp();
    void sleep();

    // Between its enabling and disabling: the colliders below it are moved by it.
    bool inSimulation() const { return inSimulation_; }

protected:
    void onEnable() override;
    void onDisable() override;
    unsigned frameHooks() const override { return 0; }

private:
    friend struct PhysicsWorldImpl;
    void changed();        // a setting the simulated body copies
    void refreshColliders();  // the colliders it moves are rebuilt

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int constraints_ = FreezeNone;
    Vector3 velocity_{};         // kept while there is no simulated body
    Vector3 angularVelocity_{};
    bool inSimulation_ = false;  // between onEnable and onDisable
    std::optional<Vector3> targetPosition_;
    std::optional<Quaternion> targetRotation_;
    btRigidBody* body_ = nullptr;
    Collider* bodyCollider_ = nullptr;
};

}  // namespace engine

#pragma once
// A capsule that moves only when told to: move() sweeps it through the world, sliding along what
// it touches, climbing steps up to stepOffset and standing on slopes up to slopeLimit, and
// reports every collider it touched (once per collider and move) to the components of its object
// as a controller hit. It is not pushed by anything; triggers see it like a kinematic body. The
// capsule stands upright around `center` whichever way its object turns; the skin is a margin
// kept free around it.
#include "engine/physics/Collider.h"

namespace engine {

// Which sides of the capsule touched something during the last move (bit flags).
enum CollisionFlags : int { CollidedNone = 0, CollidedSides = 1, CollidedAbove = 2, CollidedBelow = 4 };

class CharacterController : public Collider {
    QM_COMPONENT(CharacterController)
public:
    Vector3 center() const { return center_; }
    void setCenter(Vector3 center);
    float height() const { return height_; }
    void setHeight(float height);
    float radius() const { return radius_; }
    void setRadius(float radius);
    float slopeLimit() const { return slopeLimit_; }  // degrees
    void setSlopeLimit(float degrees);
    float stepOffset() const { return stepOffset_; }
    void setStepOffset(float offset);
    float skinWidth() const { return skinWidth_; }
    void setSkinWidth(float width);
    float minMoveDistance() const { return minMoveDistance_; }
    void setMinMoveDistance(float distance);

    // Moves by `motion` (world space) at once and returns the sides that touched something. A
    // motion shorter than minMoveDistance does nothing. Out of the world (disabled, inactive) the
    // controller does not move and answers CollidedNone.
    int move(Vector3 motion);
    // Moves horizontally at `speed` (units per second; its y is ignored) for this frame's delta
    // time, with the world's gravity building up while in the air; returns isGrounded().
    bool simpleMove(Vector3 speed);

    // Touched something below during the last move.
    bool isGrounded() const { return (flags_ & CollidedBelow) != 0; }
    int collisionFlags() const { return flags_; }
    // What the last move achieved, per second of the frame it ran in.
    Vector3 velocity() const { return velocity_; }

    ColliderShape shape() const override;

private:
    friend struct PhysicsWorldImpl;
    Vector3 center_{0, 0, 0};
    float height_ = 2;
    float radius_ = 0.5f;
    float slopeLimit_ = 45;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.08f;
    float minMoveDistance_ = 0.001f;
    int flags_ = CollidedNone;
    Vector3 velocity_{};
    float fallSpeed_ = 0;  // simpleMove's speed along gravity
};

}  // namespace engine

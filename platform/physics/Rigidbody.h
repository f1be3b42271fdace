#pragma once
// A physics body: the colliders on its object and below it (up to a nearer Rigidbody) move
// with it as one. A dynamic body falls under gravity, is pushed by solid colliders and writes
// its pose back to its transform after each fixed step; a kinematic one follows its
// transform and pushes dynamic bodies. Moving a dynamic body's transform from game code
// teleports it at the next fixed step, keeping its velocity. Nested dynamic bodies are each
// simulated on their own; a child body does not ride on its parent body.

#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

namespace platform {

class Rigidbody : public Component {
    TB_CLASS(Rigidbody, Component)

    float Mass() const { return mass; }
    void Mass(float value);
    bool UseGravity() const { return useGravity; }
    void UseGravity(bool value) { useGravity = value; }
    bool IsKinematic() const { return isKinematic; }
    void IsKinematic(bool value) { isKinematic = value; }

    // A force (newtons, world axes) acting during the next fixed step: it changes the
    // velocity by force / mass x step. Forces added before the step add up. Called before
    // the body takes part in a step (say from OnEnable of a fresh copy) it waits for it.
    // A kinematic body ignores forces.
    void AddForce(Vector3 force) { pendingForce_ += force; }
    // Linear velocity in world units per second.
    Vector3 Velocity() const;
    void Velocity(Vector3 value);
    Vector3 AngularVelocity() const;
    void AngularVelocity(Vector3 radiansPerSecond);
    // A dynamic body that has rested (below 0.3 m/s and 0.3 rad/s) for two seconds sleeps: it
    // is not simulated until game code moves it, sets its velocity or adds a force, a body
    // that is awake or a kinematic one touches it, or a solid it rests on changes. Its
    // trigger overlaps go on as before (a stay every fixed step).
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;

    // Scene fields.
    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;
    float drag = 0.0f;          // linear damping per second, 0..1
    float angularDrag = 0.05f;  // angular damping per second, 0..1
    bool freezeRotation = false;

private:
    friend class PhysicsWorld;
    void RefreshColliders() const;

    Vector3 pendingForce_;
    Vector3 velocity_;  // mirrors the simulated body; the value it starts with
    Vector3 angularVelocity_;
    bool velocityDirty_ = false;  // game code set a velocity the body has not taken yet
    bool angularVelocityDirty_ = false;
    uint32_t physicsId_ = 0;
    int32_t physicsSlot_ = -1;
};

}  // namespace platform

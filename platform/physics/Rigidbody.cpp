/*
 * Connects a body component to its world's physics and holds the velocities game code sets until a
 * step takes them up. Enabling adds the body to the PhysicsWorld and disabling removes it; both
 * then refresh the colliders below. The setters only store a value and raise a flag, so nothing
 * moves at the time of the call. A world without physics is allowed: joining and leaving are
 * skipped.
 */
#include "platform/physics/Rigidbody.h"

#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

void Rigidbody::Reflect(ClassBuilder<Rigidbody>& b) {
    b.Field<&Rigidbody::mass>("mass")
        .Field<&Rigidbody::useGravity>("useGravity")
        .Field<&Rigidbody::isKinematic>("isKinematic")
        .Field<&Rigidbody::drag>("drag")
        .Field<&Rigidbody::angularDrag>("angularDrag")
        .Field<&Rigidbody::freezeRotation>("freezeRotation")
        .Method<static_cast<void (Rigidbody::*)(float)>(&Rigidbody::Mass)>("Mass")
        .Method<static_cast<void (Rigidbody::*)(bool)>(&Rigidbody::UseGravity)>("UseGravity")
        .Method<static_cast<void (Rigidbody::*)(bool)>(&Rigidbody::IsKinematic)>("IsKinematic");
}
TB_REGISTER_CLASS(Rigidbody)

void Rigidbody::Mass(float value) {
    // Keeps mass above zero so force / mass stays finite; 0, negative values and NaN (which fails
    // the comparison) all become 1e-6.
    mass = value > 1e-6f ? value : 1e-6f;
}

Vector3 Rigidbody::Velocity() const {
    return velocity_;
}

void Rigidbody::Velocity(Vector3 value) {
    velocity_ = value;
    velocityDirty_ = true;
}

Vector3 Rigidbody::AngularVelocity() const {
    return angularVelocity_;
}

bool Rigidbody::IsSleeping() const {
    const PhysicsWorld* physics = PhysicsWorld::Of(GetWorld());
    return physics && physics->IsSleeping(*this);
}

void Rigidbody::AngularVelocity(Vector3 radiansPerSecond) {
    angularVelocity_ = radiansPerSecond;
    angularVelocityDirty_ = true;
}

// Colliders already enabled below a body switched on or off at run time change between
// obstacle and moving; a fresh copy's colliders never counted as obstacles.
void Rigidbody::RefreshColliders() const {
    // Shared by all bodies to reuse its capacity, so RefreshNavigation must not lead back here
    // during the loop.
    static std::vector<Collider*> colliders;
    colliders.clear();
    GameObject().GetComponentsInChildren(colliders);
    for (Collider* c : colliders) c->RefreshNavigation();
    colliders.clear();
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* physics = PhysicsWorld::Of(GetWorld())) physics->Add(*this);
    RefreshColliders();
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* physics = PhysicsWorld::Of(GetWorld())) physics->Remove(*this);
    RefreshColliders();
}

}  // namespace platform

#pragma once
// The physics of one World: a Bullet simulation stepped in the world's fixed steps (after
// FixedUpdate), with trigger notifications after each step. InstallPhysics(world) creates it
// and hooks it into the frame; colliders and bodies enabled before or after join it.
//
// One fixed step, in order:
//   1. take up changes from game code: colliders and bodies moved, resized, re-parented,
//      made triggers or kinematic; forces and velocities set;
//   2. step the simulation by the fixed step;
//   3. write dynamic bodies' poses back to their transforms;
//   4. compare this step's overlaps with the last step's and notify exits, then enters, then
//      stays, to the components of both objects (and of the body's object when a collider
//      belongs to a body on an ancestor). Only enabled components are called. The step an
//      overlap begins is its enter; each later step it lasts is a stay.
// Destroyed objects go at the end of the frame, so they still take part in that frame's
// steps. Handlers may do anything (switch objects off, destroy, create, move); a collider
// switched off in a handler gets nothing more from that step. A steady step (nothing created
// or removed) allocates nothing. Resting dynamic bodies sleep (see Rigidbody::IsSleeping);
// static solids are only tested against bodies that are awake.

#include <memory>

#include "platform/core/World.h"

namespace platform {

class Collider;
class Rigidbody;
struct RaycastHit;

class PhysicsWorld final : public FrameSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    // The physics installed in that world, or null.
    static PhysicsWorld* Of(const World& world);

    void FixedStep(World& world, float step) override;

    // Called by the components as they are enabled and disabled.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);

    // See Physics::Raycast.
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                 int layerMask, bool hitTriggers) const;

    // See Rigidbody::IsSleeping.
    bool IsSleeping(const Rigidbody& body) const;

    // Colliders and bodies taking part, and overlaps held (tests and benchmarks).
    size_t ColliderCount() const;
    size_t BodyCount() const;
    size_t OverlapCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Creates the world's physics (replacing an earlier one) and adds it to the frame.
void InstallPhysics(World& world);

}  // namespace platform

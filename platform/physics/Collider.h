#pragma once
// Base of the collision shapes. A collider is solid (bodies collide with it) or a trigger
// (overlaps are reported, nothing is pushed). It belongs to the nearest enabled Rigidbody on
// its object or an ancestor and moves with it; without one it is static, follows its
// transform and reports overlaps only with colliders that do belong to a body.
//
// `walkable` marks navigation ground: the navigation mesh is built on the surfaces of the
// walkable colliders, with every other solid collider without a body carved out of it.
//
// A collider that is disabled or deactivated while it overlaps another leaves that overlap
// silently (no exit on either side) and gets a fresh enter when it comes back.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

class Rigidbody;

// A collider's shape in world space: its object's position, rotation and scale applied.
struct ColliderGeometry {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vector3 center;        // world position of the shape's centre
    Quaternion rotation;   // world rotation of the shape
    Vector3 halfExtents;   // Box: half the scaled size along its own axes
    float radius = 0;      // Sphere, Capsule: scaled radius
    float halfHeight = 0;  // Capsule: half the distance between the two cap centres
    int axis = 1;          // Capsule: 0 X, 1 Y, 2 Z in the shape's own axes

    friend bool operator==(const ColliderGeometry&, const ColliderGeometry&) = default;
};

class Collider : public Component {
    TB_CLASS(Collider, Component)

    bool IsTrigger() const { return isTrigger; }
    void IsTrigger(bool value);
    Vector3 Center() const { return center; }
    void Center(Vector3 value) { center = value; }
    bool Walkable() const { return walkable; }
    void Walkable(bool value);

    // The body this collider moves with, or null for a static collider.
    Rigidbody* AttachedRigidbody() const;
    // The shape as it stands now in the world.
    ColliderGeometry WorldGeometry() const;
    // Axis-aligned world bounds of WorldGeometry().
    void WorldBounds(Vector3& min, Vector3& max) const;

    // Moves on whenever a collider that matters to navigation (walkable, or solid without a
    // body) is enabled or disabled, or a walkable or trigger flag is switched through its
    // setter; the navigation mesh compares it to the value it was built at.
    static uint64_t NavigationVersion() { return navigationVersion_; }
    static void TouchNavigation() { ++navigationVersion_; }

    void OnEnable() override;
    void OnDisable() override;

    // Scene fields.
    bool isTrigger = false;
    Vector3 center;         // local to the object, before scale
    bool walkable = false;  // navigation ground

protected:
    // The shape in the object's own space, unscaled: kind and sizes (a capsule's halfHeight
    // here is half its whole length, caps included); the caller places and scales it.
    virtual void LocalShape(ColliderGeometry& shape) const = 0;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    // Whether it counts for the navigation mesh now (walkable, or solid without a body); moves
    // the navigation version when that changes while it is enabled.
    void RefreshNavigation();

    bool navigationCounted_ = false;
    uint32_t physicsId_ = 0;    // registration serial in the physics world; 0 = not registered
    int32_t physicsSlot_ = -1;  // index of its entry there
    static inline uint64_t navigationVersion_ = 1;
};

}  // namespace platform

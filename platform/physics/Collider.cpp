/*
 * Turns a collider's local shape and its object's transform into world geometry and bounds, and
 * keeps physics and navigation told of its state. A derived class fills in LocalShape,
 * WorldGeometry places and scales it, and WorldBounds builds on that, both computed afresh on each
 * call. Enabling, disabling and the flag setters end in RefreshNavigation, which compares with
 * navigationCounted_.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

void Collider::Reflect(ClassBuilder<Collider>& b) {
    b.Field<&Collider::isTrigger>("isTrigger")
        .Field<&Collider::center>("center")
        .Field<&Collider::walkable>("walkable")
        .Method<static_cast<void (Collider::*)(bool)>(&Collider::IsTrigger)>("IsTrigger")
        .Method<static_cast<void (Collider::*)(bool)>(&Collider::Walkable)>("Walkable");
}
TB_REGISTER_CLASS(Collider)

namespace {
// A collider without a body is part of the navigation mesh's input when it is ground or an
// obstacle.
bool MattersToNavigation(const Collider& c) {
    // Walkable wins over the other tests: a walkable trigger, or walkable ground on a body, still
    // counts.
    return c.walkable || (!c.isTrigger && !c.AttachedRigidbody());
}
}  // namespace

void Collider::IsTrigger(bool value) {
    isTrigger = value;
    RefreshNavigation();
}

void Collider::Walkable(bool value) {
    walkable = value;
    RefreshNavigation();
}

void Collider::RefreshNavigation() {
    const bool counts = IsActiveAndEnabled() && MattersToNavigation(*this);
    // Only a flip is reported: making a walkable collider a trigger leaves the answer as it was.
    if (counts == navigationCounted_) return;
    navigationCounted_ = counts;
    TouchNavigation();
}

// The nearest enabled body, from this object up through its parents; a disabled one is passed
// over.
Rigidbody* Collider::AttachedRigidbody() const {
    for (const SceneObject* o = &GameObject(); o; o = o->Parent())
        if (Rigidbody* rb = o->GetComponent<Rigidbody>(); rb && rb->IsEnabled()) return rb;
    return nullptr;
}

ColliderGeometry Collider::WorldGeometry() const {
    const Transform& t = GetTransform();
    const Matrix4 m = t.LocalToWorld();
    ColliderGeometry g;
    LocalShape(g);
    g.center = m.MultiplyPoint(center);
    g.rotation = t.Rotation();
    // Lossy scale: the lengths of the matrix's axes.
    const Vector3 s{Vector3{m(0, 0), m(1, 0), m(2, 0)}.Magnitude(),
                    Vector3{m(0, 1), m(1, 1), m(2, 1)}.Magnitude(),
                    Vector3{m(0, 2), m(1, 2), m(2, 2)}.Magnitude()};
    // Floor for radii and half extents, so that a zero scale still leaves some thickness.
    constexpr float kMin = 1e-3f;
    switch (g.kind) {
        case ColliderGeometry::Kind::Box:
            g.halfExtents = {std::max(std::fabs(g.halfExtents.x) * s.x, kMin),
                             std::max(std::fabs(g.halfExtents.y) * s.y, kMin),
                             std::max(std::fabs(g.halfExtents.z) * s.z, kMin)};
            break;
        case ColliderGeometry::Kind::Sphere:
            // The largest scale keeps it a sphere: scale 1, 2, 3 turns radius 0.5 into 1.5.
            g.radius = std::max(std::fabs(g.radius) * std::max({s.x, s.y, s.z}), kMin);
            break;
        case ColliderGeometry::Kind::Capsule: {
            const int axis = std::clamp(g.axis, 0, 2);
            const float along[3] = {s.x, s.y, s.z};
            const float across = std::max(along[(axis + 1) % 3], along[(axis + 2) % 3]);
            g.axis = axis;
            g.radius = std::max(std::fabs(g.radius) * across, kMin);
            // The local shape gives half the whole length, caps included.
            const float halfLength = std::fabs(g.halfHeight) * along[axis];
            // From here on, half the straight part without caps: radius 0.5 and height 2 at scale
            // 1 give 1 - 0.5 = 0.5. When the radius outgrows the half length, 0 leaves a sphere.
            g.halfHeight = std::max(halfLength - g.radius, 0.0f);
            break;
        }
    }
    return g;
}

void Collider::WorldBounds(Vector3& min, Vector3& max) const {
    const ColliderGeometry g = WorldGeometry();
    Vector3 extent;
    switch (g.kind) {
        case ColliderGeometry::Kind::Box: {
            // Each world extent sums the absolute parts of the three rotated half axes: half
            // extents of 1 turned 45 degrees about Z reach about 0.71 + 0.71 = 1.41 along x.
            const Vector3 ax = g.rotation * Vector3{g.halfExtents.x, 0, 0};
            const Vector3 ay = g.rotation * Vector3{0, g.halfExtents.y, 0};
            const Vector3 az = g.rotation * Vector3{0, 0, g.halfExtents.z};
            extent = {std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x),
                      std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                      std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
            break;
        }
        case ColliderGeometry::Kind::Sphere:
            extent = {g.radius, g.radius, g.radius};
            break;
        case ColliderGeometry::Kind::Capsule: {
            Vector3 axis;
            (g.axis == 0 ? axis.x : g.axis == 1 ? axis.y : axis.z) = g.halfHeight;
            // Only the segment turns; the caps add one radius each way at any rotation.
            const Vector3 a = g.rotation * axis;
            extent = {std::fabs(a.x) + g.radius, std::fabs(a.y) + g.radius,
                      std::fabs(a.z) + g.radius};
            break;
        }
    }
    min = g.center - extent;
    max = g.center + extent;
}

void Collider::OnEnable() {
    if (PhysicsWorld* physics = PhysicsWorld::Of(GetWorld())) physics->Add(*this);
    RefreshNavigation();
}

void Collider::OnDisable() {
    if (PhysicsWorld* physics = PhysicsWorld::Of(GetWorld())) physics->Remove(*this);
    RefreshNavigation();
}

}  // namespace platform

#pragma once
// Placement of a scene object: local position, rotation and scale relative to its parent.
// Every scene object has exactly one, its first component. World values are derived from
// the parent chain when asked, so they are never stale. Every change of the local values or of
// the parent takes a new stamp from one clock, so a system that caches something derived from
// a world placement (the physics world's collider shapes) can tell cheaply whether it moved.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Matrix4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

class Transform final : public Component {
    TB_CLASS(Transform, Component)

    Vector3 LocalPosition() const { return localPosition_; }
    void LocalPosition(Vector3 p) {
        localPosition_ = p;
        MarkChanged();
    }
    Quaternion LocalRotation() const { return localRotation_; }
    void LocalRotation(Quaternion q) {
        localRotation_ = q;
        MarkChanged();
    }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void LocalEulerAngles(Vector3 degrees) { LocalRotation(Quaternion::Euler(degrees)); }
    Vector3 LocalScale() const { return localScale_; }
    void LocalScale(Vector3 s) {
        localScale_ = s;
        MarkChanged();
    }

    Vector3 Position() const;
    void Position(Vector3 world);
    Quaternion Rotation() const;
    void Rotation(Quaternion world);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void EulerAngles(Vector3 degrees) { Rotation(Quaternion::Euler(degrees)); }
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }

    Matrix4 LocalToWorld() const;
    Matrix4 WorldToLocal() const { return LocalToWorld().Inverse(); }
    Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const {
        return WorldToLocal().MultiplyPoint(world);
    }

    // Hierarchy, through the owning object.
    Transform* Parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t ChildCount() const;
    Transform* GetChild(size_t index) const;
    // Child by path of names ("Wheels/FrontLeft"); null when absent.
    Transform* Find(std::string_view path) const;

    // When the local values or the parent last changed, on a clock shared by all transforms.
    uint64_t Stamp() const { return stamp_; }
    // The latest stamp of this transform and its ancestors: it moves on whenever the world
    // placement may have changed.
    uint64_t ChainStamp() const;
    // Called by the object when it changes parent.
    void MarkChanged() { stamp_ = ++clock_; }

private:
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::One();
    uint64_t stamp_ = ++clock_;
    // ChainStamp as of clock value chainAt_: siblings under one parent share its walk.
    mutable uint64_t chain_ = 0;
    mutable uint64_t chainAt_ = 0;
    static inline uint64_t clock_ = 0;
};

}  // namespace platform

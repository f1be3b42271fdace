/*
 * Derives world placement by recursing up the parent chain, and turns world-space writes back into
 * local values before storing them. The hierarchy itself belongs to the scene object, and the
 * calls here forward to it. A placement write ends in MarkChanged, which moves the shared clock
 * and so outdates every cached ChainStamp at once.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace platform {

void Transform::Reflect(ClassBuilder<Transform>&) {}
TB_REGISTER_CLASS(Transform)

Transform* Transform::Parent() const {
    SceneObject* p = GameObject().Parent();
    return p ? &p->GetTransform() : nullptr;
}

Matrix4 Transform::LocalToWorld() const {
    const Matrix4 local = Matrix4::TRS(localPosition_, localRotation_, localScale_);
    const Transform* parent = Parent();
    return parent ? parent->LocalToWorld() * local : local;
}

uint64_t Transform::ChainStamp() const {
    // Any change anywhere moves the clock on, so an answer taken at this clock still holds.
    if (chainAt_ == clock_) return chain_;
    const Transform* parent = Parent();
    // With an own stamp of 5 under a parent whose chain gives 9, the answer is 9. The parent
    // caches its part too, so a sibling asking at the same clock value stops there.
    chain_ = parent ? std::max(stamp_, parent->ChainStamp()) : stamp_;
    chainAt_ = clock_;
    return chain_;
}

Vector3 Transform::Position() const {
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(localPosition_) : localPosition_;
}

void Transform::Position(Vector3 world) {
    const Transform* parent = Parent();
    localPosition_ = parent ? parent->InverseTransformPoint(world) : world;
    MarkChanged();
}

Quaternion Transform::Rotation() const {
    const Transform* parent = Parent();
    // Composes rotations alone; scale takes no part here, while Position goes through the parent's
    // full matrix.
    return parent ? parent->Rotation() * localRotation_ : localRotation_;
}

void Transform::Rotation(Quaternion world) {
    const Transform* parent = Parent();
    localRotation_ = parent ? Quaternion::Inverse(parent->Rotation()) * world : world;
    MarkChanged();
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    Position(position);
    Rotation(rotation);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject().SetParent(parent ? &parent->GameObject() : nullptr, worldPositionStays);
}

size_t Transform::ChildCount() const {
    return GameObject().ChildCount();
}

Transform* Transform::GetChild(size_t index) const {
    return &GameObject().Child(index)->GetTransform();
}

Transform* Transform::Find(std::string_view path) const {
    SceneObject* o = GameObject().FindChild(path);
    return o ? &o->GetTransform() : nullptr;
}

}  // namespace platform

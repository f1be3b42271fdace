/*
 * Hands the capsule's fields on as they are; Collider::WorldGeometry then clamps the axis, applies
 * the scale and takes the caps off the half length.
 */
#include "platform/physics/CapsuleCollider.h"

namespace platform {

void CapsuleCollider::Reflect(ClassBuilder<CapsuleCollider>& b) {
    b.Field<&CapsuleCollider::radius>("radius")
        .Field<&CapsuleCollider::height>("height")
        .Field<&CapsuleCollider::direction>("direction");
}
TB_REGISTER_CLASS(CapsuleCollider)

void CapsuleCollider::LocalShape(ColliderGeometry& shape) const {
    shape.kind = ColliderGeometry::Kind::Capsule;
    shape.radius = radius;
    shape.halfHeight = height * 0.5f;
    shape.axis = direction;
}

}  // namespace platform

/*
 * Reports the collider's shape as a sphere with the radius field as it stands, applying no object
 * scale.
 */
#include "platform/physics/SphereCollider.h"

namespace platform {

void SphereCollider::Reflect(ClassBuilder<SphereCollider>& b) {
    b.Field<&SphereCollider::radius>("radius");
}
TB_REGISTER_CLASS(SphereCollider)

void SphereCollider::LocalShape(ColliderGeometry& shape) const {
    shape.kind = ColliderGeometry::Kind::Sphere;
    shape.radius = radius;
}

}  // namespace platform

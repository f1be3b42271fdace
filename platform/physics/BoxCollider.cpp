/*
 * Halves the box's full edge lengths into the local half extents that Collider::WorldGeometry
 * scales: 1 becomes 0.5.
 */
#include "platform/physics/BoxCollider.h"

namespace platform {

void BoxCollider::Reflect(ClassBuilder<BoxCollider>& b) {
    b.Field<&BoxCollider::size>("size");
}
TB_REGISTER_CLASS(BoxCollider)

void BoxCollider::LocalShape(ColliderGeometry& shape) const {
    shape.kind = ColliderGeometry::Kind::Box;
    shape.halfExtents = size * 0.5f;
}

}  // namespace platform

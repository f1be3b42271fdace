#pragma once
// A box of `size` (local, before scale) around the collider's centre.

#include "platform/physics/Collider.h"

namespace platform {

class BoxCollider : public Collider {
    TB_CLASS(BoxCollider, Collider)

    Vector3 Size() const { return size; }
    void Size(Vector3 value) { size = value; }

    Vector3 size = Vector3::One();

protected:
    void LocalShape(ColliderGeometry& shape) const override;
};

}  // namespace platform

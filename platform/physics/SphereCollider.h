#pragma once
// A sphere of `radius` around the collider's centre; scaled by the largest axis of the
// object's scale, so it stays a sphere.

#include "platform/physics/Collider.h"

namespace platform {

class SphereCollider : public Collider {
    TB_CLASS(SphereCollider, Collider)

    float Radius() const { return radius; }
    void Radius(float value) { radius = value; }

    float radius = 0.5f;

protected:
    void LocalShape(ColliderGeometry& shape) const override;
};

}  // namespace platform

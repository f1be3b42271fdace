#pragma once
// A capsule along one local axis (`direction` 0 X, 1 Y, 2 Z): `height` is its whole length
// including both caps (never less than the diameter), `radius` the caps' radius.

#include "platform/physics/Collider.h"

namespace platform {

class CapsuleCollider : public Collider {
    TB_CLASS(CapsuleCollider, Collider)

    float Radius() const { return radius; }
    void Radius(float value) { radius = value; }
    float Height() const { return height; }
    void Height(float value) { height = value; }
    int Direction() const { return direction; }
    void Direction(int value) { direction = value; }

    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

protected:
    void LocalShape(ColliderGeometry& shape) const override;
};

}  // namespace platform

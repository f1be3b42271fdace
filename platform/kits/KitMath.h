#pragma once
// Small ground-plane helpers the kits share (internal to platform/kits).

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform::kits::detail {

// The heading of a rotation in degrees, (-180, 180]: 0 along +z, 90 along +x. A rotation
// looking straight down or up takes the heading of the top of its view.
inline float Heading(Quaternion rotation) {
    Vector3 f = rotation * Vector3::Forward();
    if (f.x * f.x + f.z * f.z < 1e-10f) {
        const Vector3 up = rotation * Vector3::Up();
        f = f.y < 0 ? up : -up;
    }
    return std::atan2(f.x, f.z) * Rad2Deg;
}

inline Quaternion Yaw(float degrees) {
    return Quaternion::AngleAxis(degrees, Vector3::Up());
}

}  // namespace platform::kits::detail

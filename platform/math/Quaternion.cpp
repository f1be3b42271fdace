#include "platform/math/Quaternion.h"

#include <algorithm>

namespace platform {

namespace {

// degrees about an axis already of unit length.
Quaternion TurnAbout(Vector3 unitAxis, float degrees) {
    const float half = degrees * Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(half)};
}

// The rotation whose matrix has the columns right, up and forward (an orthonormal,
// left-handed basis). Shepperd's method: divide by the largest of the four candidates for
// 4w^2, 4x^2, 4y^2, 4z^2 so that no root is taken of a value near zero.
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
    const float m00 = right.x, m01 = up.x, m02 = forward.x;
    const float m10 = right.y, m11 = up.y, m12 = forward.y;
    const float m20 = right.z, m21 = up.z, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    if (trace > 0) {
        const float s = 2 * std::sqrt(1 + trace);
        return {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, s / 4};
    }
    if (m00 > m11 && m00 > m22) {
        const float s = 2 * std::sqrt(1 + m00 - m11 - m22);
        return {s / 4, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    if (m11 > m22) {
        const float s = 2 * std::sqrt(1 + m11 - m00 - m22);
        return {(m01 + m10) / s, s / 4, (m12 + m21) / s, (m02 - m20) / s};
    }
    const float s = 2 * std::sqrt(1 + m22 - m00 - m11);
    return {(m02 + m20) / s, (m12 + m21) / s, s / 4, (m10 - m01) / s};
}

// Past this sine of the pitch the heading and roll can no longer be told apart in floats
// (about 89.2 degrees).
constexpr float kGimbalLockSine = 0.9999f;

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    // Z first, then X, then Y: the rightmost factor acts first.
    return TurnAbout(Vector3::Up(), y) * TurnAbout(Vector3::Right(), x) *
           TurnAbout(Vector3::Forward(), z);
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const Vector3 unit = axis.Normalized();
    if (unit == Vector3::Zero()) return Identity();
    return TurnAbout(unit, degrees);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.Normalized();
    if (f == Vector3::Zero()) return Identity();
    Vector3 right = Vector3::Cross(up, f).Normalized();
    if (right == Vector3::Zero()) {
        // up gives no plane to stand in: use world up, or for a vertical forward the axis
        // that makes this the smallest turn from Forward().
        const bool vertical = std::fabs(f.y) > kGimbalLockSine;
        const Vector3 fallbackUp = !vertical ? Vector3::Up()
                                   : f.y > 0 ? Vector3::Back()
                                             : Vector3::Forward();
        right = Vector3::Cross(fallbackUp, f).Normalized();
    }
    return FromBasis(right, Vector3::Cross(f, right), f);
}

Vector3 Quaternion::EulerAngles() const {
    // Read the angles off where the rotation sends the axes. With q = Y * X * Z, forward is
    // pitched by x and then headed by y; roll z is what tilts right up out of the horizontal.
    const Quaternion q = Normalized();
    const Vector3 right = q * Vector3::Right();
    const Vector3 up = q * Vector3::Up();
    const Vector3 forward = q * Vector3::Forward();
    const float sinPitch = Clamp(-forward.y, -1.0f, 1.0f);
    const float pitch = std::asin(sinPitch);
    float heading = 0, roll = 0;
    if (std::fabs(sinPitch) < kGimbalLockSine) {
        heading = std::atan2(forward.x, forward.z);
        roll = std::atan2(right.y, up.y);
    } else {
        // Looking straight up or down, heading and roll turn about the same axis: all of it
        // goes to heading, read from where right points.
        heading = std::atan2(-right.z, right.x);
    }
    return {Repeat(pitch * Rad2Deg, 360), Repeat(heading * Rad2Deg, 360),
            Repeat(roll * Rad2Deg, 360)};
}

Quaternion Quaternion::Normalized() const {
    const float length = std::sqrt(Dot(*this, *this));
    if (length < 1e-8f) return Identity();
    return {x / length, y / length, z / length, w / length};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // atan2 of the turn's half sine and half cosine stays accurate for small angles, where
    // acos of a dot product near 1 does not.
    const Quaternion turn = Inverse(a) * b;
    const float halfSine = Vector3{turn.x, turn.y, turn.z}.Magnitude();
    return 2 * std::atan2(halfSine, std::fabs(turn.w)) * Rad2Deg;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Clamp01(t);
    float cosTheta = Dot(a, b);
    if (cosTheta < 0) {  // the short way round is towards -b
        b = {-b.x, -b.y, -b.z, -b.w};
        cosTheta = -cosTheta;
    }
    float wa = 1 - t, wb = t;
    // Nearly equal rotations: sin(theta) is too small to divide by, and a normalized lerp
    // is indistinguishable.
    if (cosTheta < 0.9995f) {
        const float theta = std::acos(cosTheta);
        const float sinTheta = std::sin(theta);
        wa = std::sin((1 - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Quaternion{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z,
                      wa * a.w + wb * b.w}
        .Normalized();
}

}  // namespace platform

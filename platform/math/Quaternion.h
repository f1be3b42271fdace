#pragma once
// A rotation as a unit quaternion. Euler angles are in degrees and apply Z first, then X,
// then Y (roll, pitch, heading): Euler(x, y, z) == AngleAxis(y, Up) * AngleAxis(x, Right) *
// AngleAxis(z, Forward). Positive angles turn clockwise as seen from the axis's tip (the
// left-hand rule): Euler(0, 90, 0) * Forward() == Right(), Euler(90, 0, 0) * Forward() == Down().
// q and -q are the same rotation. Composition and rotating a vector are inline; the rest
// lives in Quaternion.cpp. Nothing allocates.

#include <cmath>

#include "platform/math/Vector3.h"

namespace platform {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    // Building rotations.
    static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    static Quaternion Euler(float x, float y, float z);
    // degrees about axis (any length); a zero axis gives Identity().
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // The rotation that turns Forward() onto forward and keeps Up() as near up as it can (no
    // roll). A zero forward gives Identity(). When up is zero or along forward, world up is
    // used instead, and for a vertical forward the smallest turn from Forward(): looking
    // straight up, the top of the view faces Back().
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());

    // Reading rotations.
    // Degrees, each in [0, 360), with x in [0, 90] or [270, 360): Euler(EulerAngles()) is the
    // same rotation. Away from x = +-90 it returns the angles Euler was given (wrapped); at
    // +-90 the y and z turns share an axis and all of it is reported in y.
    Vector3 EulerAngles() const;
    // The same rotation at unit length, to undo rounding drift; a zero quaternion gives Identity().
    Quaternion Normalized() const;
    // The turn, in degrees [0, 180], that takes a to b.
    static float Angle(Quaternion a, Quaternion b);
    static constexpr float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    // Combining rotations.
    // The opposite turn of a unit quaternion (its conjugate).
    static constexpr Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
    // From a at t = 0 to b at t = 1 at constant angular speed, the short way round; t is
    // clamped to [0, 1]. The result is a unit quaternion (at t = 1 possibly -b: the same rotation).
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    // a * b turns by b first, then by a.
    friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // v rotated by q (q unit).
    friend constexpr Vector3 operator*(Quaternion q, Vector3 v) {
        // v + 2w (u x v) + 2 u x (u x v), with u the vector part: q v q^-1 without building it.
        const Vector3 u{q.x, q.y, q.z};
        const Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * q.w + Vector3::Cross(u, t);
    }

    // Exact, component by component: Identity() and {0, 0, 0, -1} differ, though neither turns.
    friend constexpr bool operator==(const Quaternion&, const Quaternion&) = default;
    // True when a and b are the same rotation within eps per component (q and -q match).
    static bool ApproxEqual(Quaternion a, Quaternion b, float eps = 1e-5f) {
        const auto near = [eps](Quaternion p, Quaternion q) {
            return std::fabs(p.x - q.x) <= eps && std::fabs(p.y - q.y) <= eps &&
                   std::fabs(p.z - q.z) <= eps && std::fabs(p.w - q.w) <= eps;
        };
        return near(a, b) || near(a, {-b.x, -b.y, -b.z, -b.w});
    }
};

}  // namespace platform

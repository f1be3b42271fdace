#pragma once
// A point or direction in world space. The world is left-handed: X right, Y up, Z forward, so
// Cross(Up(), Forward()) == Right(). A plain aggregate (Vector3{1, 2, 3}); everything inline,
// no allocation.

#include <cmath>

#include "platform/math/Mathf.h"

namespace platform {

struct Vector3 {
    float x = 0, y = 0, z = 0;

    // The world axes.
    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Down() { return {0, -1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Back() { return {0, 0, -1}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Left() { return {-1, 0, 0}; }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit vector in the same direction; a vector shorter than 1e-5 becomes Zero().
    Vector3 Normalized() const {
        const float m = Magnitude();
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Zero();
    }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    // a at t = 0, b at t = 1; t is clamped to [0, 1].
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        return a + (b - a) * Clamp01(t);
    }
    // current moved towards target by at most maxDistanceDelta, never past it.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
        const Vector3 toTarget = target - current;
        const float distance = toTarget.Magnitude();
        if (distance <= maxDistanceDelta || distance == 0) return target;
        return current + toTarget * (maxDistanceDelta / distance);
    }
    // Component-wise product.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    // True when every component of a is within eps of b's. For tests and tolerant checks.
    static bool ApproxEqual(Vector3 a, Vector3 b, float eps = 1e-5f) {
        return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps &&
               std::fabs(a.z - b.z) <= eps;
    }

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr Vector3 operator-(Vector3 v) { return {-v.x, -v.y, -v.z}; }
    friend constexpr Vector3 operator*(Vector3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
    friend constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }
    friend constexpr Vector3 operator/(Vector3 v, float s) { return {v.x / s, v.y / s, v.z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    constexpr Vector3& operator*=(float s) { return *this = *this * s; }
    // Exact, component by component; use ApproxEqual for computed values.
    friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
};

}  // namespace platform

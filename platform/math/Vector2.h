#pragma once
// A 2D point or direction: screen and UI positions, touch and stick axes. A plain aggregate
// (Vector2{1, 2}); everything inline, no allocation.

#include <cmath>

namespace platform {

struct Vector2 {
    float x = 0, y = 0;

    float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit vector in the same direction; a vector shorter than 1e-5 becomes (0, 0).
    Vector2 Normalized() const {
        const float m = Magnitude();
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator-(Vector2 v) { return {-v.x, -v.y}; }
    friend constexpr Vector2 operator*(Vector2 v, float s) { return {v.x * s, v.y * s}; }
    friend constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }
    friend constexpr Vector2 operator/(Vector2 v, float s) { return {v.x / s, v.y / s}; }
    // Exact, component by component.
    friend constexpr bool operator==(const Vector2&, const Vector2&) = default;
};

}  // namespace platform

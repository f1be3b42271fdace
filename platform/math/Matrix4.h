#pragma once
// A 4x4 float matrix for transforms and cameras, stored column-major as OpenGL wants it:
// glUniformMatrix4fv(location, 1, GL_FALSE, matrix.Data()). Element (row, col) is m[col * 4 + row];
// points are columns, so A * B applies B first.
//
// View and projection keep the world's left-handed convention: the view matrix of a camera is
// Inverse(TRS(position, rotation, One())), in which the camera looks along +Z, and the
// projections map that into OpenGL clip space (x, y, z all in [-1, 1] after the divide, near
// plane at z = -1). Nothing allocates.

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // identity

    static constexpr Matrix4 Identity() { return {}; }
    static constexpr Matrix4 Zero() { return {{0}}; }

    // Scales, then rotates, then moves: the local-to-parent matrix of a transform.
    static Matrix4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    // fovYDegrees is the full vertical field of view; aspect is width / height. Depth in
    // [near, far] maps to [-1, 1].
    static Matrix4 Perspective(float fovYDegrees, float aspect, float near, float far);
    // The box [left, right] x [bottom, top] x [near, far] of view space onto [-1, 1] cubed.
    static Matrix4 Orthographic(float left, float right, float bottom, float top, float near,
                                float far);

    // The inverse of any invertible matrix (transforms and projections alike). A singular
    // one, such as a TRS with a zero scale, gives Zero().
    Matrix4 Inverse() const;
    static Matrix4 Inverse(const Matrix4& matrix) { return matrix.Inverse(); }

    // p as a point (w = 1), divided by the resulting w, so it serves projections too.
    Vector3 MultiplyPoint(Vector3 p) const;
    // v as a direction (w = 0): rotation and scale, no translation.
    Vector3 MultiplyVector(Vector3 v) const;
    friend Matrix4 operator*(const Matrix4& a, const Matrix4& b);

    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    const float* Data() const { return m; }

    // Exact, element by element.
    friend constexpr bool operator==(const Matrix4&, const Matrix4&) = default;
    // True when every element of a is within eps of b's.
    static bool ApproxEqual(const Matrix4& a, const Matrix4& b, float eps = 1e-5f);
};

}  // namespace platform

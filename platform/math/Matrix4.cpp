/*
 * Builds transform and projection matrices, multiplies and inverts them, and applies them to
 * points and directions. Points are columns, so translation sits in column 3 and the divisor w
 * comes from row 3. TRS and Orthographic start from the identity and overwrite only what differs,
 * while Perspective and the product start from zero.
 */
#include "platform/math/Matrix4.h"

#include <cmath>

namespace platform {

Matrix4 Matrix4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    // The columns are where the rotation sends the axes, each stretched by its scale.
    const Vector3 columns[3] = {rotation * Vector3::Right() * scale.x,
                                rotation * Vector3::Up() * scale.y,
                                rotation * Vector3::Forward() * scale.z};
    Matrix4 r;
    for (int c = 0; c < 3; ++c) {
        r(0, c) = columns[c].x;
        r(1, c) = columns[c].y;
        r(2, c) = columns[c].z;
    }
    r(0, 3) = position.x;
    r(1, 3) = position.y;
    r(2, 3) = position.z;
    return r;
}

Matrix4 Matrix4::Perspective(float fovYDegrees, float aspect, float near, float far) {
    // A 90 degree field of view gives focal 1, so a point as high as it is deep lands on the top
    // edge.
    const float focal = 1.0f / std::tan(fovYDegrees * Deg2Rad * 0.5f);
    Matrix4 r = Zero();
    r(0, 0) = focal / aspect;
    r(1, 1) = focal;
    // With near 1 and far 3 this row is 2z - 3: depth 1 gives -1 / 1 = -1, and depth 3 gives 3 / 3
    // = 1. Near and far must differ.
    r(2, 2) = (far + near) / (far - near);
    r(2, 3) = -2.0f * far * near / (far - near);
    r(3, 2) = 1.0f;  // w = view depth: the camera looks along +Z
    return r;
}

Matrix4 Matrix4::Orthographic(float left, float right, float bottom, float top, float near,
                              float far) {
    Matrix4 r;
    // Each axis is scaled to length 2 and then shifted: left 0 and right 10 give 0.2x - 1, so 0
    // maps to -1 and 10 to 1. Opposite bounds must differ, or this divides by zero.
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = 2.0f / (far - near);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(far + near) / (far - near);
    return r;
}

Matrix4 Matrix4::Inverse() const {
    // Laplace expansion by the 2x2 minors of the top two rows (s) and the bottom two (c):
    // the determinant and every cofactor are sums of products of one s and one c.
    const Matrix4& a = *this;
    // The indices 0 to 5 stand for the column pairs 01, 02, 03, 12, 13 and 23 in both sets, so s0
    // is matched with c5, which covers the other two columns.
    const float s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    const float s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    const float s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    const float s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    const float s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    const float s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    const float c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    const float c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    const float c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    const float c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    const float c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    const float c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact zero counts as singular, so a tiny determinant is still inverted; the finite
    // check catches overflow and NaN.
    if (det == 0.0f || !std::isfinite(det)) return Zero();
    const float k = 1.0f / det;

    Matrix4 r;
    // These are the cofactors, transposed and divided by the determinant: result columns 0 and 1
    // use the c minors, columns 2 and 3 the s minors. For the diagonal 2, 3, 4, 1, s0 is 6, c5 is
    // 4 and det is 24, so this element is 3 * 4 / 24 = 0.5.
    r(0, 0) = (a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3) * k;
    r(0, 1) = (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3) * k;
    r(0, 2) = (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3) * k;
    r(0, 3) = (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3) * k;
    r(1, 0) = (-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1) * k;
    r(1, 1) = (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1) * k;
    r(1, 2) = (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1) * k;
    r(1, 3) = (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1) * k;
    r(2, 0) = (a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0) * k;
    r(2, 1) = (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0) * k;
    r(2, 2) = (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0) * k;
    r(2, 3) = (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0) * k;
    r(3, 0) = (-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0) * k;
    r(3, 1) = (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0) * k;
    r(3, 2) = (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0) * k;
    r(3, 3) = (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0) * k;
    return r;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
    const Matrix4& a = *this;
    // For a TRS matrix w is 1 and the divide changes nothing; for Perspective it equals p.z, so a
    // point at depth 0 has no finite image.
    const float w = a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3);
    return Vector3{a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
                   a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
                   a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)} /
           w;
}

// Row 3 is ignored and nothing is divided, so this does not suit a perspective projection.
Vector3 Matrix4::MultiplyVector(Vector3 v) const {
    const Matrix4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 r = Matrix4::Zero();
    // With row innermost, the loop walks both r and a along their stored columns. The sums go into
    // a separate r, so assigning the product back to an operand works.
    for (int col = 0; col < 4; ++col)
        for (int k = 0; k < 4; ++k)
            for (int row = 0; row < 4; ++row) r(row, col) += a(row, k) * b(k, col);
    return r;
}

// The tolerance is absolute, so large translations may need a larger eps than rotation elements
// do.
bool Matrix4::ApproxEqual(const Matrix4& a, const Matrix4& b, float eps) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > eps) return false;
    return true;
}

}  // namespace platform

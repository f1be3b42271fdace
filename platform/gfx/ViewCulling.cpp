/*
 * Carries a mesh's box into clip space and decides whether one plane has the whole box beyond it.
 * Instead of eight matrix products it transforms the centre once, scales three matrix columns by
 * the half sizes, and reaches each corner by adding or subtracting those. The corners' plane bits
 * are then ANDed.
 */
#include "platform/gfx/ViewCulling.h"

namespace platform::gfx {

namespace {

struct Clip {
    float x, y, z, w;
};

Clip Column(const Matrix4& m, int col, float s) {
    return {m(0, col) * s, m(1, col) * s, m(2, col) * s, m(3, col) * s};
}

// One bit per clip plane the point lies beyond.
unsigned Outcode(const Clip& p) {
    return (p.x < -p.w ? 1u : 0u) | (p.x > p.w ? 2u : 0u) | (p.y < -p.w ? 4u : 0u) |
           (p.y > p.w ? 8u : 0u) | (p.z < -p.w ? 16u : 0u) | (p.z > p.w ? 32u : 0u);
}

}  // namespace

bool OutsideClipVolume(const Matrix4& m, const MeshBounds& bounds) {
    const Vector3 c = bounds.Center(), h = bounds.Size() * 0.5f;
    const Clip centre{m(0, 0) * c.x + m(0, 1) * c.y + m(0, 2) * c.z + m(0, 3),
                      m(1, 0) * c.x + m(1, 1) * c.y + m(1, 2) * c.z + m(1, 3),
                      m(2, 0) * c.x + m(2, 1) * c.y + m(2, 2) * c.z + m(2, 3),
                      m(3, 0) * c.x + m(3, 1) * c.y + m(3, 2) * c.z + m(3, 3)};
    const Clip ax = Column(m, 0, h.x), ay = Column(m, 1, h.y), az = Column(m, 2, h.z);
    // Starts as the neutral value for AND: codes 2 and 10 leave 2, a plane still shared, while 2
    // and 1 leave 0 and end the loop early.
    unsigned common = ~0u;
    for (int corner = 0; corner < 8 && common; ++corner) {
        const float sx = corner & 1 ? 1.0f : -1.0f, sy = corner & 2 ? 1.0f : -1.0f,
                    sz = corner & 4 ? 1.0f : -1.0f;
        const Clip p{centre.x + sx * ax.x + sy * ay.x + sz * az.x,
                     centre.y + sx * ax.y + sy * ay.y + sz * az.y,
                     centre.z + sx * ax.z + sy * ay.z + sz * az.z,
                     centre.w + sx * ax.w + sy * ay.w + sz * az.w};
        common &= Outcode(p);
    }
    return common != 0;
}

}  // namespace platform::gfx

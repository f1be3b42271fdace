// The primitives' triangle meshes keep the documented unit shapes, with unit normals that
// point outwards and whole triangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/gfx/PrimitiveGeometry.h"

using platform::PrimitiveType;
using platform::gfx::BuildPrimitive;

TEST(PrimitiveGeometry, UnitShapesWithOutwardNormals) {
    struct Case {
        PrimitiveType type;
        float min[3], max[3];
        float axisHalf;  // half the straight part along Y (normals point away from it)
    };
    // The bounds are those of the unscaled shape. The capsule reaches 1 along Y with round ends of
    // radius 0.5, which leaves 0.5 for the half of its straight part.
    const Case cases[] = {
        {PrimitiveType::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.5f},
        {PrimitiveType::Plane, {-5, 0, -5}, {5, 0, 5}, 0},
        {PrimitiveType::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 1},
        {PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0},
        {PrimitiveType::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 0.5f},
        {PrimitiveType::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::PrimitiveName(c.type));
        const auto g = BuildPrimitive(c.type);
        ASSERT_FALSE(g.vertices.empty());
        ASSERT_EQ(g.indices.size() % 3, 0u);
        // The largest index must name an existing vertex; the last valid one is size - 1.
        EXPECT_LT(*std::max_element(g.indices.begin(), g.indices.end()), g.vertices.size());
        // Starts far outside the shapes, so the first vertex replaces both bounds on each axis.
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (const auto& v : g.vertices) {
            const float* p = v.position;
            const float* n = v.normal;
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], p[a]);
                hi[a] = std::max(hi[a], p[a]);
            }
            // The squared length is 1 exactly when the length is, so no root is needed.
            EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-4f);
            // Outwards: away from the nearest point of the shape's core segment on Y.
            const float coreY = std::clamp(p[1], -c.axisHalf, c.axisHalf);
            // At the capsule's top, p = (0, 1, 0) gives coreY = 0.5 and out = 0.5. On a cylinder's
            // flat cap coreY equals p[1], so out is 0; that is why the check below allows zero and
            // a little rounding.
            const float out = n[0] * p[0] + n[1] * (p[1] - coreY) + n[2] * p[2];
            // The plane lies at y = 0, where an upward normal gives a product of 0 with the
            // position, so its direction is checked directly. A box is measured from its centre:
            // each face normal gives 0.5.
            if (c.type == PrimitiveType::Plane) {
                EXPECT_FLOAT_EQ(n[1], 1);
            } else if (c.type == PrimitiveType::Box) {
                EXPECT_GT(n[0] * p[0] + n[1] * p[1] + n[2] * p[2], 0);
            } else {
                EXPECT_GE(out, -1e-4f);
            }
        }
        for (int a = 0; a < 3; ++a) {
            // Checked from both sides, so a shape that is too small fails as well as one that is
            // too large.
            EXPECT_NEAR(lo[a], c.min[a], 1e-4f) << "axis " << a;
            EXPECT_NEAR(hi[a], c.max[a], 1e-4f) << "axis " << a;
        }
    }
}

// A box is culled only when nothing of it can reach the picture.

#include <gtest/gtest.h>

#include "platform/gfx/ViewCulling.h"
#include "platform/math/Matrix4.h"

using namespace platform;

namespace {

// A camera at the origin looking along +Z (the world's view convention), 60 degrees tall, 16:9.
Matrix4 ViewProjection() {
    const Matrix4 view = Matrix4::TRS({0, 0, 0}, Quaternion::Identity(), Vector3::One()).Inverse();
    return Matrix4::Perspective(60, 16.0f / 9.0f, 0.3f, 100) * view;
}

MeshBounds Box(Vector3 centre, Vector3 size) {
    return {centre - size * 0.5f, centre + size * 0.5f};
}

}  // namespace

TEST(ViewCulling, BoxesOutsideOnePlaneGoAndAnyThatReachesInStays) {
    struct Case {
        const char* name;
        MeshBounds bounds;
        bool outside;
    };
    const Case cases[] = {
        {"straight ahead", Box({0, 0, 10}, {1, 1, 1}), false},
        {"far to the left", Box({-40, 0, 10}, {1, 1, 1}), true},
        {"far to the right", Box({40, 0, 10}, {1, 1, 1}), true},
        {"high above", Box({0, 30, 10}, {1, 1, 1}), true},
        {"below", Box({0, -30, 10}, {1, 1, 1}), true},
        {"behind the camera", Box({0, 0, -10}, {1, 1, 1}), true},
        {"beyond the far clip", Box({0, 0, 150}, {1, 1, 1}), true},
        {"off to the left but long enough to reach the middle", Box({-40, 0, 10}, {82, 1, 1}),
         false},
        {"behind the camera reaching forward into view", Box({0, 0, -10}, {1, 1, 30}), false},
        {"around the camera", Box({0, 0, 0}, {50, 50, 50}), false},
        {"across the far clip", Box({0, 0, 100}, {2, 2, 10}), false},
    };
    const Matrix4 viewProjection = ViewProjection();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gfx::OutsideClipVolume(viewProjection, c.bounds), c.outside);
    }
}

TEST(ViewCulling, TheObjectsTransformMovesAndTurnsTheBounds) {
    const Matrix4 viewProjection = ViewProjection();
    const MeshBounds unit = Box({0, 0, 0}, {1, 1, 1});
    // Moved out of view to the right, then turned back into it about the camera.
    const Matrix4 right = Matrix4::TRS({40, 0, 10}, Quaternion::Identity(), Vector3::One());
    EXPECT_TRUE(gfx::OutsideClipVolume(viewProjection * right, unit));
    const Matrix4 turned =
        Matrix4::TRS({0, 0, 0}, Quaternion::Euler(0, -76, 0), Vector3::One()) * right;
    EXPECT_FALSE(gfx::OutsideClipVolume(viewProjection * turned, unit));
    // Scaled long enough to reach the middle from where it stands.
    const Matrix4 stretched = Matrix4::TRS({40, 0, 10}, Quaternion::Identity(), {82, 1, 1});
    EXPECT_FALSE(gfx::OutsideClipVolume(viewProjection * stretched, unit));
}

TEST(ViewCulling, TheSunsOrthographicFrameCutsAtItsBoxOnly) {
    const Matrix4 box = Matrix4::Orthographic(-10, 10, -10, 10, -20, 20);
    EXPECT_FALSE(gfx::OutsideClipVolume(box, Box({9, 9, 0}, {3, 3, 3})));
    EXPECT_TRUE(gfx::OutsideClipVolume(box, Box({12, 0, 0}, {3, 3, 3})));
    EXPECT_TRUE(gfx::OutsideClipVolume(box, Box({0, 0, 25}, {3, 3, 3})));
}

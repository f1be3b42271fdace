// The math library's conventions (left-handed, Y up, Z forward, Euler order Z-X-Y, OpenGL
// clip space) checked against values worked out by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "platform/math/Color.h"
#include "platform/math/Mathf.h"
#include "platform/math/Matrix4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

// Found by GoogleTest through the type's namespace, so failures print (x, y, z).
void PrintTo(Vector3 v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

namespace {

// Each table row holds a result already computed, so one loop can judge scalars and vector lengths
// alike. Rules that need exact or boolean answers, such as the limits of Approximately, follow the
// table as separate checks.
TEST(MathTest, ScalarAndVectorHelpers) {
    struct Case {
        const char* what;
        float actual, expected;
    };
    float velocity = 0;
    float smoothed = 0, highest = 0;
    // The peak is kept as well as the last value, because a curve that swung past 10 and settled
    // back would still end at 10. The 3 s run is ten smoothing times, long enough to arrive within
    // the 1e-4 tolerance.
    for (int frame = 0; frame < 180; ++frame) {  // 3 s at 60 fps towards 10, over about 0.3 s
        smoothed = SmoothDamp(smoothed, 10, velocity, 0.3f, 1.0f / 60);
        highest = std::max(highest, smoothed);
    }
    // The rows copy smoothed, highest and velocity as the table is built, so the loop above has to
    // run first. Repeat of -1e-6 is the awkward row: 360 - 1e-6 rounds to exactly 360 in float,
    // which lies outside the half-open range, so the answer has to be 0. InverseLerp(1, 1, 5)
    // would divide by a zero range without a case of its own.
    const Case cases[] = {
        {"Clamp", Clamp(5.0f, 0, 3), 3},
        {"Clamp int", static_cast<float>(Clamp(-2, 0, 3)), 0},
        {"Clamp01", Clamp01(1.5f), 1},
        {"Lerp clamps t", Lerp(0, 10, 1.5f), 10},
        {"InverseLerp", InverseLerp(10, 20, 15), 0.5f},
        {"InverseLerp of an empty range", InverseLerp(1, 1, 5), 0},
        {"MoveTowards", MoveTowards(0, 10, 3), 3},
        {"MoveTowards stops on target", MoveTowards(9, 10, 3), 10},
        {"MoveTowards downwards", MoveTowards(10, 0, 3), 7},
        {"Repeat negative", Repeat(-30, 360), 330},
        {"Repeat at length", Repeat(720, 360), 0},
        {"Repeat below zero by a hair", Repeat(-1e-6f, 360), 0},
        {"DeltaAngle across 0", DeltaAngle(350, 10), 20},
        {"DeltaAngle backwards", DeltaAngle(10, 350), -20},
        {"SmoothDamp arrives", smoothed, 10},
        {"SmoothDamp never overshoots", highest, 10},
        {"SmoothDamp comes to rest", velocity, 0},
        {"Vector3 Magnitude", Vector3{3, 4, 12}.Magnitude(), 13},
        {"Vector3 Distance", Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5},
        {"Vector2 Magnitude", Vector2{3, 4}.Magnitude(), 5},
        {"Vector2 Dot", Vector2::Dot({1, 2}, {3, -4}), -5},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.actual, c.expected, 1e-4f) << c.what;

    // 1 + 1e-7 rounds to the next float above 1, the smallest difference that can exist there.
    // With the next check, which differs by 5e-7 of its value, this sets how much error must be
    // accepted.
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));  // relative, not absolute
    // A relative tolerance shrinks with its operands, so next to 0 even 1e-7 counts as different.
    // Code that compares against zero needs a tolerance of its own.
    EXPECT_FALSE(Approximately(0.0f, 1e-7f));
    EXPECT_FALSE(Approximately(1.0f, 1.0001f));

    // Handedness and the few vector rules callers rely on.
    EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
    // A zero vector has no direction, and dividing by its length would give NaN, which compares
    // equal to nothing. Both vector types hand back zero, so callers can normalize without testing
    // first.
    EXPECT_EQ(Vector3::Zero().Normalized(), Vector3::Zero());
    EXPECT_EQ(Vector2{}.Normalized(), Vector2{});
    // t is clamped to 1; without that, t = 2 would run on to (4, 8, 12).
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 2), (Vector3{2, 4, 6}));
    // (0, 3, 4) is 5 long, so a step of 2.5 covers exactly half of it. The step of 6 below is
    // longer than the whole way and has to land on the target, not beyond it.
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {0, 3, 4}, 2.5f), (Vector3{0, 1.5f, 2}));
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {0, 3, 4}, 6), (Vector3{0, 3, 4}));
}

// Many angle triples name the same rotation, so the test fixes which one EulerAngles picks: each
// angle in [0, 360) and pitch within 90 degrees of level. It then checks that the chosen triple
// still builds the rotation it came from.
TEST(MathTest, EulerAnglesRoundTrip) {
    struct Case {
        Vector3 given, expected;  // expected: what EulerAngles reports back
    };
    // A pitch of 120 folds to 180 - 120 = 60, with heading and roll each turned by 180, so 10
    // becomes 190. Looking straight down only heading minus roll can be told, 30 - 40 = -10,
    // reported as 350; straight up it is the sum, 30 + 40 = 70. The 89 degree row is close to that
    // case but must still report its roll of 5 separately.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{10, 200, 350}, {10, 200, 350}},
        {{-60, 120, 45}, {300, 120, 45}},
        {{80, -10, 20}, {80, 350, 20}},
        {{0, 0, 270}, {0, 0, 270}},
        {{45, 720, -720}, {45, 0, 0}},
        {{89, 10, 5}, {89, 10, 5}},
        // Pitch past vertical is reported as the same rotation with x back in range.
        {{120, 10, 10}, {60, 190, 190}},
        // Straight up or down, roll and heading share an axis; it all goes to heading.
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 40}, {90, 350, 0}},
        {{-90, 30, 40}, {270, 70, 0}},
    };
    for (const Case& c : cases) {
        const std::string given = testing::PrintToString(c.given);
        const Quaternion q = Quaternion::Euler(c.given);
        const Vector3 angles = q.EulerAngles();
        // The upper bound is exclusive, so a full turn has to come back as 0. A tiny negative
        // angle is the risk, since adding 360 to it can round to 360 itself.
        for (float a : {angles.x, angles.y, angles.z}) {
            EXPECT_GE(a, 0) << given;
            EXPECT_LT(a, 360) << given;
        }
        // DeltaAngle measures round the circle, so 359.999 against an expected 0 is an error of
        // 0.001 and not of almost 360.
        EXPECT_NEAR(DeltaAngle(angles.x, c.expected.x), 0, 2e-3f) << given;
        EXPECT_NEAR(DeltaAngle(angles.y, c.expected.y), 0, 2e-3f) << given;
        EXPECT_NEAR(DeltaAngle(angles.z, c.expected.z), 0, 2e-3f) << given;
        // Comparing rotations shows that the folded rows are equivalent and not merely as listed.
        // The pitch of -60 read back as 300 has half angles of -30 and 150, which give quaternions
        // of opposite sign, so ApproxEqual has to accept q and -q as equal.
        EXPECT_TRUE(Quaternion::ApproxEqual(Quaternion::Euler(angles), q, 1e-5f)) << given;
    }
}

// The signs of the turns and the order they combine in are pinned here by sending axis vectors
// through them. A flipped sign or a swapped product sends an axis somewhere plainly different.
TEST(MathTest, RotationsTurnVectorsTheWorldsWay) {
    struct Case {
        const char* what;
        Quaternion rotation;
        Vector3 v, expected;
    };
    const Quaternion heading90 = Quaternion::Euler(0, 90, 0);
    // Euler(90, 90, 90) on Right shows the order: roll lifts it to Up, pitch tips Up to Forward,
    // heading swings Forward to Right. In the composition row pitch takes Up to Forward and
    // heading takes that to Right; the other way round, heading would leave Up alone and the
    // result would be Forward. The axis {0, 5, 0} shows that an axis need not be of unit length.
    const Case cases[] = {
        {"heading 90 turns forward to the right", heading90, Vector3::Forward(), Vector3::Right()},
        {"pitch 90 turns forward down", Quaternion::Euler(90, 0, 0), Vector3::Forward(),
         Vector3::Down()},
        {"roll 90 turns right up", Quaternion::Euler(0, 0, 90), Vector3::Right(), Vector3::Up()},
        {"Euler vector overload", Quaternion::Euler(Vector3{0, 180, 0}), Vector3::Right(),
         Vector3::Left()},
        {"AngleAxis matches Euler", Quaternion::AngleAxis(90, {0, 5, 0}), Vector3::Forward(),
         Vector3::Right()},
        {"AngleAxis about a zero axis", Quaternion::AngleAxis(90, {}), Vector3::Forward(),
         Vector3::Forward()},
        {"roll acts before pitch before heading", Quaternion::Euler(90, 90, 90), Vector3::Right(),
         Vector3::Right()},
        {"composition turns by the right factor first", heading90 * Quaternion::Euler(90, 0, 0),
         Vector3::Up(), Vector3::Right()},
        {"Inverse turns back", Quaternion::Inverse(heading90), Vector3::Right(),
         Vector3::Forward()},
        {"Identity", Quaternion::Identity(), Vector3{1, 2, 3}, Vector3{1, 2, 3}},
    };
    // EXPECT_PRED3 prints its arguments when the predicate fails, so the vector reached shows up
    // beside the expected one. A plain EXPECT_TRUE would only say false.
    for (const Case& c : cases)
        EXPECT_PRED3(Vector3::ApproxEqual, c.rotation * c.v, c.expected, 1e-5f) << c.what;

    // Together with roll acting first, this fixes Euler(x, y, z) as heading * pitch * roll.
    EXPECT_TRUE(Quaternion::ApproxEqual(heading90 * Quaternion::Euler(90, 0, 0),
                                        Quaternion::Euler(90, 90, 0)));
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), heading90), 90, 1e-4f);
    // Small angles are hard to get from an arccosine. The half angle of 0.05 degrees has a cosine
    // only about six float steps below 1, and one step there shifts the result by nearly 0.008
    // degrees, far more than the 1e-4 allowed.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 10.1f, 0)),
                0.1f, 1e-4f);
    // The half angles are 175 and 5, so the quaternions' dot product is cos 170, a negative
    // number. Its sign has to be dropped, or the answer would be the long way round, 340.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0)), 20,
                1e-4f);
}

TEST(MathTest, LookRotationFacesTheDirectionWithoutRoll) {
    struct Case {
        Vector3 forward, up, expectedUp;  // expectedUp: where the rotation sends Up()
    };
    // Where forward and up are not at right angles, up gives way: for (1, 1, 1) the part of Up()
    // along forward is removed, leaving (-1, 2, -1) / 3. The last row has a vertical forward but a
    // usable up at right angles to it, so that up is followed and Up() goes to Forward(), not to
    // Back() as in the row where both are vertical.
    const Case cases[] = {
        {Vector3::Forward(), Vector3::Up(), Vector3::Up()},
        {Vector3::Right(), Vector3::Up(), Vector3::Up()},
        {Vector3::Back(), Vector3::Up(), Vector3::Up()},
        {{1, 1, 1}, Vector3::Up(), Vector3{-1, 2, -1}.Normalized()},
        {{0, -1, 2}, Vector3::Up(), Vector3{0, 2, 1}.Normalized()},
        {Vector3::Forward(), Vector3::Right(), Vector3::Right()},
        {{3, 0, 0}, {0, 7, 7}, Vector3{0, 1, 1}.Normalized()},
        // An up along forward, or a vertical forward: the smallest turn from Forward().
        {Vector3::Up(), Vector3::Up(), Vector3::Back()},
        {Vector3::Down(), Vector3::Up(), Vector3::Forward()},
        {Vector3::Right(), Vector3::Left(), Vector3::Up()},
        {Vector3::Up(), Vector3::Forward(), Vector3::Forward()},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        const std::string label =
            testing::PrintToString(c.forward) + " up " + testing::PrintToString(c.up);
        EXPECT_PRED3(Vector3::ApproxEqual, q * Vector3::Forward(), c.forward.Normalized(), 1e-5f)
            << label;
        EXPECT_PRED3(Vector3::ApproxEqual, q * Vector3::Up(), c.expectedUp, 1e-5f) << label;
        // The dot product of q with itself is its squared length. Inputs such as (3, 0, 0) and (0,
        // 7, 7) must not leak their lengths into the rotation.
        EXPECT_NEAR(Quaternion::Dot(q, q), 1, 1e-5f) << label;
    }
    // A zero direction gives nothing to face, so the result is no turn at all.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
}

// Blends are checked as rotations and for unit length, because a blend can point the right way and
// still have drifted off unit length.
TEST(MathTest, SlerpEndsMidpointsAndTheShortWay) {
    struct Case {
        const char* what;
        Quaternion a, b;
        float t;
        Quaternion expected;
    };
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = Quaternion::Euler(-40, 100, 5);
    const Quaternion heading90 = Quaternion::Euler(0, 90, 0);
    // Changing the sign of all four components leaves the rotation the same but puts the
    // quaternion on the far side of Identity: their dot product is about -0.71. Slerp has to
    // notice this, or halfway would not be a heading of 45.
    const Quaternion negated90{-heading90.x, -heading90.y, -heading90.z, -heading90.w};
    // A heading of 270 is 90 the other way, so halfway there is -45 and not 135. With equal ends
    // the angle between them is 0, where the usual sine weights would come to 0 / 0.
    const Case cases[] = {
        {"start", a, b, 0, a},
        {"end", a, b, 1, b},
        {"t below 0 clamps", a, b, -1, a},
        {"t above 1 clamps", a, b, 2, b},
        {"midpoint", Quaternion::Identity(), heading90, 0.5f, Quaternion::Euler(0, 45, 0)},
        {"quarter", Quaternion::Identity(), heading90, 0.25f, Quaternion::Euler(0, 22.5f, 0)},
        {"-q is the same rotation", Quaternion::Identity(), negated90, 0.5f,
         Quaternion::Euler(0, 45, 0)},
        {"the short way round", Quaternion::Identity(), Quaternion::Euler(0, 270, 0), 0.5f,
         Quaternion::Euler(0, -45, 0)},
        {"equal ends", a, a, 0.3f, a},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::Slerp(c.a, c.b, c.t);
        EXPECT_TRUE(Quaternion::ApproxEqual(q, c.expected, 1e-5f)) << c.what;
        EXPECT_NEAR(Quaternion::Dot(q, q), 1, 1e-5f) << c.what;
    }
    // Constant angular speed: a third of the way is a third of the angle.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 1.0f / 3)),
                Quaternion::Angle(a, b) / 3, 1e-3f);
}

// The matrix is held against the same steps done with vectors and a quaternion, then undone again.
// The uneven scales matter, because for them the transpose of the upper 3x3 is not its inverse.
TEST(MathTest, TrsMatchesRotateScaleTranslateAndInverts) {
    struct Case {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    const Case cases[] = {
        {{0, 0, 0}, Quaternion::Identity(), {1, 1, 1}},
        {{1, 2, 3}, Quaternion::Euler(30, 45, 60), {1, 1, 1}},
        {{-5, 0, 10}, Quaternion::Euler(0, 90, 0), {2, 3, 0.5f}},
        {{100, -20, 7}, Quaternion::Euler(-80, 200, 15), {0.1f, 4, 1}},
    };
    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0.5f, -2, 3}, {-7, 8, 9}};
    for (const Case& c : cases) {
        const Matrix4 trs = Matrix4::TRS(c.position, c.rotation, c.scale);
        const Matrix4 inverse = Matrix4::Inverse(trs);
        const std::string label =
            testing::PrintToString(c.position) + " scale " + testing::PrintToString(c.scale);
        // Both products are checked, as the inverse has to undo the matrix from either side.
        EXPECT_TRUE(Matrix4::ApproxEqual(trs * inverse, Matrix4::Identity(), 1e-4f)) << label;
        EXPECT_TRUE(Matrix4::ApproxEqual(inverse * trs, Matrix4::Identity(), 1e-4f)) << label;
        for (Vector3 p : points) {
            // The order is scale, rotate, translate. In the third case (1, 0, 0) scales to (2, 0,
            // 0), heading 90 turns that to (0, 0, -2), and the position brings it to (-5, 0, 8).
            const Vector3 byHand = c.position + c.rotation * Vector3::Scale(c.scale, p);
            EXPECT_PRED3(Vector3::ApproxEqual, trs.MultiplyPoint(p), byHand, 1e-4f) << label;
            // A direction takes rotation and scale but no translation, so the same input gives (0,
            // 0, -2) here.
            EXPECT_PRED3(Vector3::ApproxEqual, trs.MultiplyVector(p),
                         c.rotation * Vector3::Scale(c.scale, p), 1e-4f)
                << label;
            // Undoing a 0.1 scale of a point 100 m out loses about four digits of float.
            EXPECT_PRED3(Vector3::ApproxEqual, inverse.MultiplyPoint(byHand), p, 1e-3f) << label;
        }
    }
    // Column-major, translation in elements 12 to 14, as glUniformMatrix4fv reads it untransposed.
    const Matrix4 moved = Matrix4::TRS({4, 5, 6}, Quaternion::Identity(), Vector3::One());
    EXPECT_EQ(moved.Data()[12], 4);
    EXPECT_EQ(moved.Data()[13], 5);
    EXPECT_EQ(moved.Data()[14], 6);
    // A zero scale on one axis flattens space and cannot be undone. The result is the zero matrix,
    // which callers can test for, instead of infinities from dividing by a zero determinant.
    EXPECT_EQ(Matrix4::TRS({1, 2, 3}, Quaternion::Identity(), {0, 1, 1}).Inverse(),
              Matrix4::Zero());
}

TEST(MathTest, ViewAndProjectionMapPointsIntoClipSpace) {
    struct Case {
        const char* what;
        Matrix4 matrix;
        Vector3 point, expected;
    };
    // A camera 10 m west of the origin, facing east (+X): its right is south (-Z).
    const Matrix4 view =
        Matrix4::Inverse(Matrix4::TRS({-10, 0, 0}, Quaternion::Euler(0, 90, 0), Vector3::One()));
    // With 90 degrees from top to bottom, half the view's height equals the depth, and an aspect
    // of 2 doubles that across: at depth 10 the corner is (20, 10). Its clip depth is 101/99 -
    // 200/(99 * 10) = 9/11, so most of the depth range is used up close to the near plane.
    const Matrix4 perspective = Matrix4::Perspective(90, 2, 1, 100);
    const Matrix4 ortho = Matrix4::Orthographic(-4, 4, -2, 2, 0.5f, 10.5f);
    // The camera sits at x = -10 facing east, so (0, 5, -3) is 10 ahead, 5 up and 3 to its right,
    // which view space writes as (3, 5, 10) with depth positive. Perspective then divides by the
    // half extents at that depth: 3/20 = 0.15 and 5/10 = 0.5.
    const Case cases[] = {
        {"view: ahead of the camera", view, {0, 0, 0}, {0, 0, 10}},
        {"view: up and to the right", view, {0, 5, -3}, {3, 5, 10}},
        {"perspective: near plane centre", perspective, {0, 0, 1}, {0, 0, -1}},
        {"perspective: far plane centre", perspective, {0, 0, 100}, {0, 0, 1}},
        {"perspective: top right corner at depth 10", perspective, {20, 10, 10}, {1, 1, 9.0f / 11}},
        {"orthographic: far top right", ortho, {4, 2, 10.5f}, {1, 1, 1}},
        {"orthographic: near bottom left", ortho, {-4, -2, 0.5f}, {-1, -1, -1}},
        {"orthographic: centre", ortho, {0, 0, 5.5f}, {0, 0, 0}},
        {"view then perspective", perspective * view, {0, 5, -3}, {0.15f, 0.5f, 9.0f / 11}},
    };
    for (const Case& c : cases) {
        EXPECT_PRED3(Vector3::ApproxEqual, c.matrix.MultiplyPoint(c.point), c.expected, 1e-5f)
            << c.what;
        // The way back is allowed a hundred times more error. At the far plane clip depth changes
        // by only about 0.0002 per metre, so a rounding error there grows about 5000 times in the
        // recovered point.
        EXPECT_PRED3(Vector3::ApproxEqual, c.matrix.Inverse().MultiplyPoint(c.expected), c.point,
                     1e-3f)
            << c.what;
    }
}

TEST(MathTest, ColorFromHex) {
    struct Case {
        std::string_view text;
        std::optional<Color> expected;
    };
    // Six digits mean opaque and eight end in alpha, so 80 is 128/255 and 33, 66, 99 are 51, 102
    // and 153 out of 255. The rows with a space, a minus sign and 0x have the right length on
    // purpose: the C number parsers accept all three, so each character has to be checked as a hex
    // digit.
    const Case cases[] = {
        {"#FF0000", Color{1, 0, 0, 1}},
        {"#00ff0080", Color{0, 1, 0, 128 / 255.0f}},
        {"#FFFFFF", Color::White()},
        {"#000000", Color::Black()},
        {"#00000000", Color::Clear()},
        {"#33669900", Color{0.2f, 0.4f, 0.6f, 0}},
        {"FF0000", std::nullopt},
        {"#FF000", std::nullopt},
        {"#FF00000", std::nullopt},
        {"#FF0000000", std::nullopt},
        {"#GG0000", std::nullopt},
        {"#FF 000", std::nullopt},
        {"#-F0000", std::nullopt},
        {"#0x0000", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Color::FromHex(c.text), c.expected) << c.text;
    EXPECT_EQ(Color{}, Color::White());
}

}  // namespace
}  // namespace platform

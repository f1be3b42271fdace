/*
 * Computes the geometry of partly filled and nine-sliced images without touching GL. Fills are
 * point fans in a unit square with y up, which the caller scales to its area. Slicing takes two
 * steps: each axis is first split into four lines pairing a screen position with a texture
 * coordinate, then the two axes are crossed into quads and cut to a clip rectangle.
 */
#include "platform/gfx/UiFill.h"

#include <algorithm>
#include <cmath>

namespace platform::gfx {

namespace {

constexpr float kPi = 3.14159265358979f;

FillFan Rectangle(float x0, float y0, float x1, float y1) {
    FillFan fan;
    fan.points[0] = {x0, y0};
    fan.points[1] = {x1, y0};
    fan.points[2] = {x1, y1};
    fan.points[3] = {x0, y1};
    fan.count = 4;
    return fan;
}

// Where the ray from the centre at `angle` (radians, counter-clockwise from +x) leaves the
// unit square.
Vector2 Edge(float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // Scaling by the larger component puts the point on the nearest side: 45 degrees gives (1, 1)
    // and 0 gives (1, 0.5). That component is never below about 0.7, so the division is sound.
    const float reach = 0.5f / std::max(std::abs(c), std::abs(s));
    return {0.5f + c * reach, 0.5f + s * reach};
}

// Sweeps clockwise and inserts the corners it passes, since joining start and end directly would
// slice them off. From the bottom with amount 0.25 the points are the centre, (0.5, 0), the corner
// (0, 0) and (0, 0.5).
FillFan Radial(int origin, float amount) {
    // Start directions: bottom, right, top, left.
    static constexpr float kStart[4] = {-kPi / 2, 0, kPi / 2, kPi};
    const float start = kStart[std::clamp(origin, 0, 3)];
    const float sweep = amount * 2 * kPi;
    // Clockwise offsets from the start at which the sweep passes a corner, in order.
    float corners[4];
    int cornerCount = 0;
    for (int k = 0; k < 4; ++k) {
        const float cornerAngle = kPi / 4 + float(k) * kPi / 2;
        // fmod keeps the sign of its first argument, so negative results are lifted into 0 to one
        // full turn.
        float offset = std::fmod(start - cornerAngle, 2 * kPi);
        if (offset < 0) offset += 2 * kPi;
        if (offset <= 0 || offset >= sweep) continue;
        // Insertion sort by offset: corners are visited counter-clockwise from a fixed one, so
        // they do not arrive in sweep order, and an unsorted fan would fold over itself.
        int at = cornerCount++;  // kept in order as they come
        for (; at > 0 && corners[at - 1] > offset; --at) corners[at] = corners[at - 1];
        corners[at] = offset;
    }
    FillFan fan;
    fan.points[fan.count++] = {0.5f, 0.5f};
    fan.points[fan.count++] = Edge(start);
    for (int k = 0; k < cornerCount; ++k) fan.points[fan.count++] = Edge(start - corners[k]);
    fan.points[fan.count++] = Edge(start - sweep);
    return fan;
}

}  // namespace

FillFan FillShape(ImageFillMethod method, int origin, float amount) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (method == ImageFillMethod::None || amount >= 1.0f) return Rectangle(0, 0, 1, 1);
    if (amount <= 0.0f) return {};
    switch (method) {
        case ImageFillMethod::Horizontal:
            return origin == 1 ? Rectangle(1 - amount, 0, 1, 1) : Rectangle(0, 0, amount, 1);
        case ImageFillMethod::Vertical:
            return origin == 1 ? Rectangle(0, 1 - amount, 1, 1) : Rectangle(0, 0, 1, amount);
        case ImageFillMethod::Radial360:
            return Radial(origin, amount);
        case ImageFillMethod::None:
            break;
    }
    return Rectangle(0, 0, 1, 1);
}

SliceAxis SliceLines(float start, float length, float low, float high, float t0, float t1,
                     float tLow, float tHigh) {
    low = std::max(low, 0.0f);
    high = std::max(high, 0.0f);
    // Borders too large for the area shrink in proportion: 30 and 30 in a length of 40 become 20
    // and 20, leaving an empty middle. The texture lines stay put, so the borders are squeezed,
    // not cropped.
    if (low + high > length && low + high > 0) {
        const float shrink = std::max(length, 0.0f) / (low + high);
        low *= shrink;
        high *= shrink;
    }
    return {{start, start + low, start + length - high, start + length}, {t0, tLow, tHigh, t1}};
}

SliceGrid SliceShape(const SliceAxis& x, const SliceAxis& y, float clipX0, float clipY0,
                     float clipX1, float clipY1) {
    // Where `at` lies between two lines of an axis, as a texture coordinate.
    auto texture = [](const SliceAxis& axis, int i, float at) {
        const float span = axis.position[i + 1] - axis.position[i];
        // A cut through a cell moves its texture coordinate by the same fraction: a cell from 0 to
        // 10 with texture 0 to 0.2, cut at 5, starts at 0.1.
        const float k = span > 0 ? (at - axis.position[i]) / span : 0.0f;
        return axis.texture[i] + (axis.texture[i + 1] - axis.texture[i]) * k;
    };
    SliceGrid grid;
    for (int row = 0; row < 3; ++row) {
        const float y0 = std::max(y.position[row], clipY0);
        const float y1 = std::min(y.position[row + 1], clipY1);
        // Drops rows that are empty or wholly clipped, so the grid holds between zero and nine
        // quads.
        if (y1 <= y0) continue;
        for (int column = 0; column < 3; ++column) {
            const float x0 = std::max(x.position[column], clipX0);
            const float x1 = std::min(x.position[column + 1], clipX1);
            if (x1 <= x0) continue;
            grid.quads[grid.count++] = {x0,
                                        y0,
                                        x1,
                                        y1,
                                        texture(x, column, x0),
                                        texture(y, row, y0),
                                        texture(x, column, x1),
                                        texture(y, row, y1)};
        }
    }
    return grid;
}

}  // namespace platform::gfx

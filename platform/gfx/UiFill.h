#pragma once
// The part of a rectangle an Image fill shows, as a convex fan in the rectangle's unit square
// (0..1 on both axes, y up): triangles (0, i, i + 1). Horizontal and vertical fills are a
// rectangle grown from the origin side; a radial fill sweeps clockwise from the origin side's
// middle (0 bottom, 1 right, 2 top, 3 left) around the centre, keeping the square's corners
// exact. Pure geometry, no GL.
//
// A sliced image is a 3 x 3 grid of quads: per axis four lines (the two edges and the two
// border lines) in screen pixels with their texture coordinates. Borders wider than the
// rect shrink alike so they meet in the middle and nothing is drawn outside the rect.

#include "platform/math/Vector2.h"
#include "platform/ui/Image.h"

namespace platform::gfx {

struct FillFan {
    Vector2 points[8];
    int count = 0;  // 0 when nothing shows
};

FillFan FillShape(ImageFillMethod method, int origin, float amount);

struct SliceAxis {
    float position[4];  // edge, border line, border line, edge; increasing
    float texture[4];   // the texture coordinate at each
};
// One axis of a sliced image from `start` over `length`, with borders `low` and `high`
// (pixels) taken from texture coordinates t0..t1 of which tLow and tHigh are the borders.
SliceAxis SliceLines(float start, float length, float low, float high, float t0, float t1,
                     float tLow, float tHigh);

struct SliceQuad {
    float x0, y0, x1, y1;  // screen corners, x0 <= x1, y0 <= y1
    float u0, v0, u1, v1;  // texture coordinates at (x0, y0) and (x1, y1)
};
struct SliceGrid {
    SliceQuad quads[9];
    int count = 0;
};
// The grid's quads that lie inside [clipX0, clipX1] x [clipY0, clipY1] (screen pixels), cut
// to it with their texture coordinates cut alike; empty quads are left out.
SliceGrid SliceShape(const SliceAxis& x, const SliceAxis& y, float clipX0, float clipY0,
                     float clipX1, float clipY1);

}  // namespace platform::gfx

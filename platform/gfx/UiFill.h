#pragma once
// The part of a rectangle an Image fill shows, as a convex fan in the rectangle's unit square
// (0..1 on both axes, y up): triangles (0, i, i + 1). Horizontal and vertical fills are a
// rectangle grown from the origin side; a radial fill sweeps clockwise from the origin side's
// middle (0 bottom, 1 right, 2 top, 3 left) around the centre, keeping the square's corners
// exact. Pure geometry, no GL.

#include "platform/math/Vector2.h"
#include "platform/ui/Image.h"

namespace platform::gfx {

struct FillFan {
    Vector2 points[8];
    int count = 0;  // 0 when nothing shows
};

FillFan FillShape(ImageFillMethod method, int origin, float amount);

}  // namespace platform::gfx

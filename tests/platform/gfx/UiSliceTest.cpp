// The nine quads of a sliced image: corners keep their size, borders wider than the rect
// shrink alike, and a fill cuts the grid with its texture coordinates cut alike.

#include <gtest/gtest.h>

#include "platform/gfx/UiFill.h"

using platform::gfx::SliceAxis;
using platform::gfx::SliceGrid;
using platform::gfx::SliceLines;
using platform::gfx::SliceShape;

TEST(UiSlice, AxisLinesKeepTheBordersOrShrinkThemAlike) {
    struct Case {
        const char* name;
        float length, low, high;
        float expect[4];
    };
    const Case cases[] = {
        {"room for both borders", 100, 20, 30, {10, 30, 80, 110}},
        {"borders meet in the middle", 40, 30, 10, {10, 40, 40, 50}},
        {"no borders", 50, 0, 0, {10, 10, 60, 60}},
        {"a negative border counts as none", 50, -5, 10, {10, 10, 50, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SliceAxis axis = SliceLines(10, c.length, c.low, c.high, 0, 1, 0.25f, 0.75f);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(axis.position[i], c.expect[i]) << i;
        EXPECT_FLOAT_EQ(axis.texture[0], 0);
        EXPECT_FLOAT_EQ(axis.texture[1], 0.25f);
        EXPECT_FLOAT_EQ(axis.texture[2], 0.75f);
        EXPECT_FLOAT_EQ(axis.texture[3], 1);
    }
}

TEST(UiSlice, GridCoversTheRectWithCornersUnstretched) {
    const SliceAxis x = SliceLines(0, 200, 20, 20, 0, 1, 0.25f, 0.75f);
    const SliceAxis y = SliceLines(0, 60, 20, 20, 1, 0, 0.75f, 0.25f);  // v runs down
    const SliceGrid grid = SliceShape(x, y, 0, 0, 200, 60);
    ASSERT_EQ(grid.count, 9);
    float area = 0;
    for (int i = 0; i < grid.count; ++i)
        area += (grid.quads[i].x1 - grid.quads[i].x0) * (grid.quads[i].y1 - grid.quads[i].y0);
    EXPECT_FLOAT_EQ(area, 200 * 60);
    // The lower left corner: 20 x 20 pixels showing the texture's corner quarter.
    const auto& corner = grid.quads[0];
    EXPECT_FLOAT_EQ(corner.x1 - corner.x0, 20);
    EXPECT_FLOAT_EQ(corner.y1 - corner.y0, 20);
    EXPECT_FLOAT_EQ(corner.u0, 0);
    EXPECT_FLOAT_EQ(corner.u1, 0.25f);
    EXPECT_FLOAT_EQ(corner.v0, 1);
    EXPECT_FLOAT_EQ(corner.v1, 0.75f);
    // The middle stretches.
    EXPECT_FLOAT_EQ(grid.quads[4].x1 - grid.quads[4].x0, 160);
}

TEST(UiSlice, FillCutsTheGridAndItsTextureAlike) {
    const SliceAxis x = SliceLines(0, 200, 20, 20, 0, 1, 0.25f, 0.75f);
    const SliceAxis y = SliceLines(0, 60, 20, 20, 1, 0, 0.75f, 0.25f);
    // A horizontal fill to 10 pixels: only the left column shows, half its border.
    SliceGrid grid = SliceShape(x, y, 0, 0, 10, 60);
    ASSERT_EQ(grid.count, 3);
    for (int i = 0; i < grid.count; ++i) {
        EXPECT_FLOAT_EQ(grid.quads[i].x1, 10);
        EXPECT_FLOAT_EQ(grid.quads[i].u1, 0.125f);
    }
    // Cut inside the middle column: the middle's texture is cut in proportion.
    grid = SliceShape(x, y, 0, 0, 100, 60);
    ASSERT_EQ(grid.count, 6);
    EXPECT_FLOAT_EQ(grid.quads[1].u1, 0.25f + 0.5f * 80 / 160);
    // Nothing of the rect inside the cut: nothing drawn.
    EXPECT_EQ(SliceShape(x, y, 0, 0, 0, 60).count, 0);
}

// Overlay drawing after a frame (FillRect, DrawText), the read-back's row order and the
// renderer's start-up failure.

#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/GlRenderer.h"
#include "platform/gfx/OffscreenContext.h"
#include "tests/platform/gfx/GfxTestKit.h"

using namespace platform;
using gfxtest::GfxFixture;
using gfxtest::Near;

namespace {
const Color kPanel{0.1f, 0.6f, 0.3f, 1};
const Color kInk{1, 1, 0.2f, 1};
}  // namespace

class OverlayDraw : public GfxFixture {};

TEST_F(OverlayDraw, FillRectCoversItsAreaOverTheFrame) {
    renderer->RenderFrame(world, kWidth, kHeight);
    const UIArea area{30, 20, 100, 50};
    renderer->FillRect(area, kPanel);
    // Lies clear of `area`, so it cannot disturb the counts. Blending gives 0.5 * 1 + 0.5 * 0 =
    // 0.5 red, and (220, 120) below is its middle.
    renderer->FillRect({200, 100, 40, 40}, {1, 0, 0, 0.5f});
    ReadBack();
    EXPECT_EQ(CountInside(area, kPanel, 2), 100 * 50);
    EXPECT_EQ(CountOutside(area, kPanel, 2), 0);
    EXPECT_TRUE(Near(At(220, 120), {0.5f, 0, 0, 1}, 2)) << "half red over black";
}

TEST_F(OverlayDraw, DrawTextStaysInItsAreaWithItsAlignment) {
    struct Case {
        platform::gfx::TextAlign align;
        float minX, maxX;  // where the ink's middle must lie
    };
    // The area spans x 10 to 310, and the cases cut it into thirds of 100 pixels. The middle of
    // the ink must fall in the third its alignment names, which leaves room for the exact glyph
    // widths.
    const UIArea area{10, 60, 300, 60};
    const Case cases[] = {{platform::gfx::TextAlign::Left, 10, 110},
                          {platform::gfx::TextAlign::Center, 110, 210},
                          {platform::gfx::TextAlign::Right, 210, 310}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        renderer->RenderFrame(world, kWidth, kHeight);
        renderer->DrawText(area, "CLOSE AD", 28, kInk, c.align);
        ReadBack();
        EXPECT_GT(CountInside(area, kInk, 40), 100);
        // The tolerance is wider than the one inside, which makes this check stricter: paler edge
        // pixels that strayed out of the area count too.
        EXPECT_EQ(CountOutside(area, kInk, 60), 0);
        // These starting values give way to the first inked pixel. With no ink at all the middle
        // would be (320 - 1) / 2 = 159.5, which the Center case accepts, so it is the ink count
        // above that catches text not drawn.
        int minX = kWidth, maxX = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Near(At(x, y), kInk, 40)) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        const float middle = (minX + maxX) * 0.5f;
        EXPECT_GE(middle, c.minX);
        EXPECT_LE(middle, c.maxX);
    }
}

TEST_F(OverlayDraw, ReadPixelsPutsTheTopRowFirst) {
    renderer->RenderFrame(world, kWidth, kHeight);
    renderer->FillRect({0, kHeight - 1, kWidth, 1}, {1, 0, 0, 1});  // the top row, y up
    const std::vector<uint8_t> rgba = renderer->ReadPixels(kWidth, kHeight);
    ASSERT_EQ(rgba.size(), size_t(kWidth) * kHeight * 4);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[3], 255);
    // Byte 320 * 4 = 1280 is the red of the second row's first pixel; were the rows bottom first,
    // rgba[0] would be black instead.
    EXPECT_EQ(rgba[size_t(kWidth) * 4], 0) << "the second row is black";
}

TEST_F(OverlayDraw, RendererWithoutEntryPointsSaysWhichIsMissing) {
    std::string error;
    // Each lookup yields null, so the name in the error is that of the entry point reported first.
    auto none =
        platform::gfx::GlRenderer::Create([](const char*) -> void* { return nullptr; }, &error);
    EXPECT_FALSE(none);
    EXPECT_EQ(error, "renderer: the GL context lacks the entry point glGetError");
}

TEST_F(OverlayDraw, SecondContextOutlivesTheFirst) {
    std::string error;
    auto other = platform::gfx::OffscreenContext::Create(64, 32, &error);
    ASSERT_TRUE(other) << error;
    auto otherRenderer =
        platform::gfx::GlRenderer::Create(&platform::gfx::OffscreenContext::GetProc, &error);
    ASSERT_TRUE(otherRenderer) << error;
    // The fixture's context goes first (its renderer with it current); the other keeps drawing.
    context->MakeCurrent();
    // GL calls act on the current context, so the fixture's own must be current while its renderer
    // is destroyed. Both pointers are then null, and TearDown's resets do nothing.
    renderer.reset();
    context.reset();
    other->MakeCurrent();
    otherRenderer->RenderFrame(world, 64, 32);
    otherRenderer->FillRect({0, 0, 64, 32}, kPanel);
    const std::vector<uint8_t> rgba = otherRenderer->ReadPixels(64, 32);
    ASSERT_EQ(rgba.size(), 64u * 32u * 4u);
    EXPECT_EQ(rgba[1], 153);  // 0.6 green
    otherRenderer.reset();
}

#pragma once
// An offscreen GL context and a renderer for drawing tests, and pixel helpers. A machine
// that cannot make the context fails the test with the context's one-line reason.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/gfx/GlRenderer.h"
#include "platform/gfx/OffscreenContext.h"
#include "platform/math/Color.h"
#include "platform/ui/UIRect.h"

namespace gfxtest {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

class GfxFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;

    void SetUp() override;
    void TearDown() override;

    // Renders a frame of `world` and reads it back.
    void Render();
    // Pixel (x, y) of the last read-back, y counted from the BOTTOM (the UI's convention).
    Rgba At(int x, int y) const;
    // How many pixels inside `area` (screen pixels, y up) match `color` within `tolerance`
    // per channel; and how many outside it do.
    int CountInside(const platform::UIArea& area, platform::Color color, int tolerance = 8) const;
    int CountOutside(const platform::UIArea& area, platform::Color color, int tolerance = 8) const;
    void ReadBack() { pixels = renderer->ReadPixels(kWidth, kHeight); }

    std::unique_ptr<platform::gfx::OffscreenContext> context;
    std::unique_ptr<platform::gfx::GlRenderer> renderer;
    platform::World world;
    std::vector<uint8_t> pixels;  // row 0 at the top
};

bool Near(Rgba pixel, platform::Color color, int tolerance = 8);

}  // namespace gfxtest

/*
 * Sets up GL drawing for a test, renders its world and compares the pixels that come back with
 * wanted colours. SetUp makes the context first, since the renderer takes its entry points from
 * it. The At and Count helpers read only the copy in `pixels`, so a test that draws more after
 * Render must call ReadBack before looking.
 */
#include "tests/platform/gfx/GfxTestKit.h"

#include <cmath>
#include <cstdlib>

#include "platform/render/RenderSettings.h"

namespace gfxtest {

using platform::Color;
using platform::UIArea;

// The wanted channel is rounded to a byte first, so 0.6 is compared as 153; alpha is ignored.
bool Near(Rgba p, Color c, int tolerance) {
    auto channel = [&](int value, float wanted) {
        return std::abs(value - int(std::lround(wanted * 255))) <= tolerance;
    };
    return channel(p.r, c.r) && channel(p.g, c.g) && channel(p.b, c.b);
}

void GfxFixture::SetUp() {
    // The plain look, so colours come out as the light arithmetic says; the quality tests
    // choose their own.
    platform::RenderSettings::Quality(platform::RenderQuality::Low);
    std::string error;
    context = platform::gfx::OffscreenContext::Create(kWidth, kHeight, &error);
    ASSERT_TRUE(context) << error;
    renderer = platform::gfx::GlRenderer::Create(&platform::gfx::OffscreenContext::GetProc, &error);
    ASSERT_TRUE(renderer) << error;
}

void GfxFixture::TearDown() {
    platform::RenderSettings::Quality(platform::RenderSettings::kDefaultQuality);
    // The renderer goes first, while the context it was made with still exists.
    renderer.reset();
    context.reset();
}

void GfxFixture::Render() {
    renderer->RenderFrame(world, kWidth, kHeight);
    ReadBack();
}

Rgba GfxFixture::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || pixels.empty()) return {};
    // Rows are stored top first, so y is flipped: pixel (0, 0) lies in row 179 and starts at byte
    // 179 * 320 * 4 = 229120.
    const size_t i = (size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

int GfxFixture::CountInside(const UIArea& area, Color color, int tolerance) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (area.Contains({x + 0.5f, y + 0.5f}) && Near(At(x, y), color, tolerance)) ++n;
    return n;
}

int GfxFixture::CountOutside(const UIArea& area, Color color, int tolerance) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!area.Contains({x + 0.5f, y + 0.5f}) && Near(At(x, y), color, tolerance)) ++n;
    return n;
}

}  // namespace gfxtest

/*
 * Draws a whole frame of the world through one shared GL device and reads finished pixels back. A
 * frame runs the 3D scene between the antialias target's begin and end, then the UI, then the
 * device's texture sweep. The frame size is remembered, and the single-rectangle and single-text
 * calls lay out against it, so they belong after a frame has been rendered. Reading back works on
 * the currently bound framebuffer, bottom row first, with an optional flip.
 */
#include "platform/gfx/GlRenderer.h"

#include <algorithm>

#include "platform/gfx/AntialiasTarget.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/SceneDrawer.h"
#include "platform/gfx/UiDrawer.h"
#include "platform/render/RenderSettings.h"

namespace platform::gfx {

// The device is declared first because the other members are constructed from it; it is also
// destroyed last.
struct GlRenderer::Impl {
    GlDevice device;
    SceneDrawer scene{device};
    AntialiasTarget antialias{device};
    UiDrawer ui{device};
    int width = 0, height = 0;
    std::vector<uint8_t> rows;  // one row of the read-back, for turning it upside down
};

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(GlProcLoader getProc, std::string* error) {
    auto impl = std::make_unique<Impl>();
    std::string why;
    // The UI is initialised only once the device has succeeded, so `why` holds the reason of
    // whichever step failed.
    if (!impl->device.Init(getProc, &why) || !impl->ui.Init(&why)) {
        if (error) *error = "renderer: " + why;
        return nullptr;
    }
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

void GlRenderer::RenderFrame(World& world, int width, int height) {
    Impl& s = *impl_;
    s.width = width;
    s.height = height;
    // Read every frame: the settings screen changes it while the game runs.
    const RenderFeatures features = RenderSettings::Features();
    // Only the 3D view is smoothed: the UI's text and edges are drawn sharp on top.
    s.antialias.Begin(width, height, features.antialiasing);
    s.scene.Draw(world, width, height, features);
    s.antialias.End();
    s.ui.Draw(world, width, height);
    s.device.SweepTextures();
}

void GlRenderer::FillRect(const UIArea& area, Color color) {
    Impl& s = *impl_;
    s.ui.Begin(s.width, s.height);
    s.ui.FillRect(area, color);
    // Streamed triangles wait in the device until flushed; this puts the rectangle on screen
    // before returning.
    s.device.Flush();
}

void GlRenderer::DrawText(const UIArea& area, std::string_view utf8, float pixelSize, Color color,
                          TextAlign align) {
    Impl& s = *impl_;
    s.ui.Begin(s.width, s.height);
    s.ui.DrawText(area, utf8, pixelSize, color, align);
    s.device.Flush();
}

void GlRenderer::SetSun(Vector3 towardSun, float ambient) {
    const Vector3 direction = towardSun.Normalized();
    // A direction without length leaves both the old sun and the old ambient in place.
    if (direction == Vector3::Zero()) return;
    impl_->scene.toSun = direction;
    impl_->scene.ambient = ambient < 0 ? 0 : (ambient > 1 ? 1 : ambient);
}

std::vector<uint8_t> GlRenderer::ReadPixels(int width, int height) {
    std::vector<uint8_t> out;
    ReadPixels(width, height, out);
    return out;
}

void GlRenderer::ReadPixelsBottomUp(int width, int height, std::vector<uint8_t>& out) {
    Impl& s = *impl_;
    if (width <= 0 || height <= 0) {
        out.clear();
        return;
    }
    const GlApi& gl = s.device.Gl();
    // Triangles still pending would otherwise be absent from the image.
    s.device.Flush();
    // Widening before multiplying keeps large sizes from overflowing int.
    out.resize(size_t(width) * 4u * size_t(height));
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
}

void GlRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& out) {
    Impl& s = *impl_;
    ReadPixelsBottomUp(width, height, out);
    // Empty means a non-positive width or height, so there are no rows to swap.
    if (out.empty()) return;
    const size_t stride = size_t(width) * 4u;
    // GL reads from the bottom row up; callers want the top row first.
    s.rows.resize(stride);
    // Swaps rows inwards from both ends: with height 5, 0 and 4, then 1 and 3, while row 2 stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = out.data() + size_t(top) * stride;
        uint8_t* b = out.data() + size_t(bottom) * stride;
        std::copy(a, a + stride, s.rows.data());
        std::copy(b, b + stride, a);
        std::copy(s.rows.data(), s.rows.data() + stride, b);
    }
}

}  // namespace platform::gfx

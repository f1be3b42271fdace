#pragma once
// A GL context without a window or display: EGL on Mesa's software renderer (the surfaceless
// platform, falling back to the default display with a pbuffer), rendering into a framebuffer
// object of the given size that stays bound. Used for screenshots and tests; nothing needs a
// display or any environment variable set by the caller.

#include <memory>
#include <string>

namespace platform::gfx {

class OffscreenContext {
public:
    // A GL context made current on this thread, rendering into a width x height framebuffer.
    // Null with a one-line reason (e.g. "offscreen rendering: no EGL display: ...") on failure.
    static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string* error);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Pass to GlRenderer::Create.
    static void* GetProc(const char* name);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Makes this context current again and binds its framebuffer.
    void MakeCurrent();

    struct Impl;

private:
    OffscreenContext(std::unique_ptr<Impl> impl, int width, int height);
    std::unique_ptr<Impl> impl_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace platform::gfx

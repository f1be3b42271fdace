#pragma once
// A GL context without a window or display: EGL on Mesa's software renderer (the surfaceless
// platform, falling back to the default display with a pbuffer), rendering into a framebuffer
// object of the given size that stays bound. Used for screenshots and tests; nothing needs a
// display or any environment variable set by the caller. Creating one asks Mesa for its
// software rasteriser for the rest of the process (LIBGL_ALWAYS_SOFTWARE, unless the caller
// set it), so pictures are the same on every machine. Several may live at once; each call
// must come from the thread it is current on; Release hands it to another thread. Destroying one
// leaves no context current: call MakeCurrent on another before drawing with it again.

#include <memory>
#include <string>

namespace platform::gfx {

class OffscreenContext {
public:
    // A GL context made current on this thread, rendering into a width x height framebuffer.
    // Null with a one-line reason (e.g. "offscreen rendering: no EGL display: ...") on failure.
    static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string* error);
    // Starts loading EGL and Mesa's driver and opening the display on a thread of its own, for
    // a caller with other work to do before Create (loading a scene): the driver's load and
    // relocation are most of what Create costs. Create waits for it and reports its failures
    // as its own. Optional; a second call does nothing.
    static void Prepare();
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Pass to GlRenderer::Create.
    static void* GetProc(const char* name);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Makes this context current again and binds its framebuffer.
    void MakeCurrent();
    // Leaves no context current on this thread, so that another thread may MakeCurrent it.
    void Release();
    // The framebuffer at a new size (this context must be current). False with a one-line
    // reason, the old size kept, when that size cannot be had.
    bool Resize(int width, int height, std::string* error);

    struct Impl;

private:
    OffscreenContext(std::unique_ptr<Impl> impl, int width, int height);
    std::unique_ptr<Impl> impl_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace platform::gfx

#pragma once
// Where the 3D view draws when anti-aliasing is on: a texture that an edge-smoothing pass
// copies into the caller's framebuffer. One full-screen pass of nine lookups a pixel costs
// the same on every GPU and in every context, where multisampling's cost depends on the
// driver (one that shades each sample doubles the whole 3D frame at 2x) and a browser's
// context may offer none. Off, the view draws straight into the caller's framebuffer. The
// buffers are made when the size first asks for them, so a steady frame allocates nothing.

#include "platform/gfx/GlDevice.h"

namespace platform::gfx {

class AntialiasTarget {
public:
    enum class Way { Off, EdgeSmoothing };

    explicit AntialiasTarget(GlDevice& device) : device_(device) {}
    ~AntialiasTarget();
    AntialiasTarget(const AntialiasTarget&) = delete;
    AntialiasTarget& operator=(const AntialiasTarget&) = delete;

    // Remembers the bound framebuffer and, when `antialias`, binds the target to draw into.
    void Begin(int width, int height, bool antialias);
    // Puts the drawn view into the remembered framebuffer and binds that again.
    void End();

    // How the last frame was smoothed.
    Way LastWay() const { return way_; }

private:
    bool MakeTexture(int width, int height);
    void Release();

    GlDevice& device_;
    GLuint framebuffer_ = 0, depth_ = 0, texture_ = 0;
    GLint caller_ = 0;
    bool made_ = false;
    Way way_ = Way::Off;
    int width_ = 0, height_ = 0;
};

}  // namespace platform::gfx

#pragma once
// Where the 3D view draws when anti-aliasing is on: a multisampled framebuffer resolved
// into the caller's framebuffer, or, where the context cannot multisample (or cannot resolve
// into that framebuffer), a plain texture that an edge-smoothing pass copies over. Off, the
// view draws straight into the caller's framebuffer. The buffers are made when the size or
// the way changes, so a steady frame allocates nothing.

#include "platform/gfx/GlDevice.h"

namespace platform::gfx {

class AntialiasTarget {
public:
    enum class Way { Off, Multisample, EdgeSmoothing };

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
    int Samples() const { return samples_; }

private:
    bool MakeMultisample(int width, int height);
    bool MakeTexture(int width, int height);
    void Release();

    GlDevice& device_;
    GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0, texture_ = 0;
    GLint caller_ = 0;
    Way made_ = Way::Off, way_ = Way::Off;
    int width_ = 0, height_ = 0, samples_ = 0;
    bool multisampleFails_ = false;  // the resolve was refused once: smooth edges instead
};

}  // namespace platform::gfx

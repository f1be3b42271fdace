/*
 * Redirects a view's drawing into an off-screen texture, then draws that texture, smoothed, into
 * the framebuffer that was bound before. Begin and End bracket one frame: Begin records the
 * caller's framebuffer and whether the redirection is active, and End relies on both.
 */
#include "platform/gfx/AntialiasTarget.h"

namespace platform::gfx {

AntialiasTarget::~AntialiasTarget() {
    Release();
}

// Also clears up after a failed MakeTexture; with made_ false the next Begin that asks for
// smoothing builds everything anew.
void AntialiasTarget::Release() {
    const GlApi& gl = device_.Gl();
    if (framebuffer_) gl.DeleteFramebuffers(1, &framebuffer_);
    if (depth_) gl.DeleteRenderbuffers(1, &depth_);
    if (texture_) gl.DeleteTextures(1, &texture_);
    framebuffer_ = depth_ = texture_ = 0;
    made_ = false;
}

// Leaves the new framebuffer bound, whether or not it is complete.
bool AntialiasTarget::MakeTexture(int width, int height) {
    const GlApi& gl = device_.Gl();
    gl.GenFramebuffers(1, &framebuffer_);
    gl.GenTextures(1, &texture_);
    gl.GenRenderbuffers(1, &depth_);
    gl.BindTexture(GL_TEXTURE_2D, texture_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               depth_);
    made_ = true;
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void AntialiasTarget::Begin(int width, int height, bool antialias) {
    const GlApi& gl = device_.Gl();
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &caller_);
    // Reset first, so that after each early return below End does nothing.
    way_ = Way::Off;
    if (!antialias || width <= 0 || height <= 0) return;
    if (!made_ || width != width_ || height != height_) {
        Release();
        width_ = width;
        height_ = height;
        if (!MakeTexture(width, height)) {
            Release();
            gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(caller_));
            return;  // the view draws without smoothing
        }
    }
    way_ = Way::EdgeSmoothing;
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.Viewport(0, 0, width, height);
}

void AntialiasTarget::End() {
    if (way_ == Way::Off) return;
    const GlApi& gl = device_.Gl();
    // Triangles still pending belong to the view and must be drawn before the caller's framebuffer
    // is bound.
    device_.Flush();
    gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(caller_));
    gl.Viewport(0, 0, width_, height_);
    // The pass must replace each pixel, untouched by the depth test or blending. Depth writes and
    // blending are turned on again afterwards; the depth test stays off.
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);
    gl.DepthMask(GL_FALSE);
    device_.DrawEdgeSmoothed(texture_, width_, height_);
    gl.DepthMask(GL_TRUE);
    gl.Enable(GL_BLEND);
}

}  // namespace platform::gfx

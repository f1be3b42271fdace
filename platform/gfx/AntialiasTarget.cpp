#include "platform/gfx/AntialiasTarget.h"

#include <algorithm>

namespace platform::gfx {

namespace {
constexpr GLint kWantedSamples = 4;
}

AntialiasTarget::~AntialiasTarget() {
    Release();
}

void AntialiasTarget::Release() {
    const GlApi& gl = device_.Gl();
    if (framebuffer_) gl.DeleteFramebuffers(1, &framebuffer_);
    if (colour_) gl.DeleteRenderbuffers(1, &colour_);
    if (depth_) gl.DeleteRenderbuffers(1, &depth_);
    if (texture_) gl.DeleteTextures(1, &texture_);
    framebuffer_ = colour_ = depth_ = texture_ = 0;
    made_ = Way::Off;
    samples_ = 0;
}

bool AntialiasTarget::MakeMultisample(int width, int height) {
    const GlApi& gl = device_.Gl();
    GLint most = 0;
    gl.GetIntegerv(GL_MAX_SAMPLES, &most);
    if (most < 2) return false;
    samples_ = std::min(most, kWantedSamples);
    gl.GenFramebuffers(1, &framebuffer_);
    gl.GenRenderbuffers(1, &colour_);
    gl.GenRenderbuffers(1, &depth_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, colour_);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width,
                                      height);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               depth_);
    made_ = Way::Multisample;
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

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
    made_ = Way::EdgeSmoothing;
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void AntialiasTarget::Begin(int width, int height, bool antialias) {
    const GlApi& gl = device_.Gl();
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &caller_);
    way_ = Way::Off;
    if (!antialias || width <= 0 || height <= 0) return;
    const Way wanted = multisampleFails_ ? Way::EdgeSmoothing : Way::Multisample;
    if (made_ != wanted || width != width_ || height != height_) {
        Release();
        width_ = width;
        height_ = height;
        bool ok = wanted == Way::Multisample && MakeMultisample(width, height);
        if (!ok) {
            Release();
            ok = MakeTexture(width, height);
        }
        if (!ok) {
            Release();
            gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(caller_));
            return;  // the view draws without smoothing
        }
    }
    way_ = made_;
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.Viewport(0, 0, width, height);
}

void AntialiasTarget::End() {
    if (way_ == Way::Off) return;
    const GlApi& gl = device_.Gl();
    device_.Flush();
    if (way_ == Way::Multisample) {
        while (gl.GetError() != GL_NO_ERROR) {
        }
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(caller_));
        gl.BlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                           GL_NEAREST);
        // A window's framebuffer of another colour format cannot take a multisample resolve:
        // smooth by the post pass from the next frame on.
        if (gl.GetError() != GL_NO_ERROR) multisampleFails_ = true;
        gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(caller_));
        return;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, GLuint(caller_));
    gl.Viewport(0, 0, width_, height_);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);
    gl.DepthMask(GL_FALSE);
    device_.DrawEdgeSmoothed(texture_, width_, height_);
    gl.DepthMask(GL_TRUE);
    gl.Enable(GL_BLEND);
}

}  // namespace platform::gfx

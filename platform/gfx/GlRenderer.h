#pragma once
// Draws a World with OpenGL 3.3 core, using only what OpenGL ES 3.0 also has (no fixed
// function, no GL 4 features), so the same code can later run on phones.
//
// A frame: the clear (the first camera's background colour), every enabled camera's 3D view
// in depth order (mesh, sprite, line and particle renderers, culled per object by the
// camera's mask, clip planes and per-layer distances; one sun, simple diffuse light), then
// the UI canvases over it (sortingOrder first, then hierarchy order). Geometry of the
// primitives, textures and text labels are uploaded once and cached, so a steady frame of an
// unchanged scene allocates nothing.
//
// Every call, the destructor included, needs the GL context Create ran on to be current on
// the calling thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/World.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/ui/UIRect.h"

namespace platform::gfx {

// Looks up a GL entry point by name (SDL_GL_GetProcAddress, eglGetProcAddress).
using GlProcLoader = void* (*)(const char* name);

enum class TextAlign : int { Left, Center, Right };

class GlRenderer {
public:
    // A renderer on the GL context current on this thread (OpenGL 3.3 core, using only what
    // OpenGL ES 3.0 also has). Null, with a one-line reason in *error, when it cannot start
    // (missing entry points, a shader that does not compile, no font).
    static std::unique_ptr<GlRenderer> Create(GlProcLoader getProc, std::string* error);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // One frame of `world` into the bound framebuffer of width x height pixels: the clear
    // (camera background), every camera's 3D view, then the UI canvases over it.
    void RenderFrame(World& world, int width, int height);
    // 2D drawing after RenderFrame, for overlays (the simulated ads): screen pixels, origin
    // at the lower-left corner, y up (the UIArea convention of platform/ui/UIRect.h).
    void FillRect(const UIArea& area, Color color);
    void DrawText(const UIArea& area, std::string_view utf8, float pixelSize, Color color,
                  TextAlign align = TextAlign::Center);
    // The bound framebuffer read back: RGBA8, width * height * 4 bytes, row 0 at the TOP.
    std::vector<uint8_t> ReadPixels(int width, int height);
    // The same into `out` (resized to fit), for callers that read back every frame.
    void ReadPixels(int width, int height, std::vector<uint8_t>& out);
    // The same in GL's order, row 0 at the BOTTOM: no flipped copy, for a writer that takes
    // rows that way.
    void ReadPixelsBottomUp(int width, int height, std::vector<uint8_t>& out);

    // The light of the 3D view: the direction towards the sun (normalised here) and the share
    // of light a face turned away from it keeps (0..1). A face turned straight to the sun
    // shows exactly its colour.
    void SetSun(Vector3 towardSun, float ambient);

    struct Impl;

private:
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::gfx

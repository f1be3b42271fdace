#pragma once
// The game's window: SDL2, landscape, resizable, an OpenGL 3.3 core context made current on
// the opening thread, vsync on when the driver allows it. Only the window run (and its test,
// on SDL's offscreen driver) opens one; headless runs never touch SDL's video subsystem.
//
// Failure: Open returns null with one line in *error, e.g. "no display (DISPLAY and
// WAYLAND_DISPLAY are unset)", "cannot reach the display (DISPLAY=:5)" when SDL finds only a
// driver that shows nothing, or "cannot open the video subsystem: <SDL's reason>".
// Main thread only; one window at a time.

#include <memory>
#include <string>

namespace platform::window {

class SdlWindow {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    // A window of width x height (window units; a portrait size is turned to landscape).
    static std::unique_ptr<SdlWindow> Open(int width, int height, std::string* error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // True when the environment names a display server (DISPLAY or WAYLAND_DISPLAY).
    static bool DisplayNamed();
    // SDL_GL_GetProcAddress, for gfx::GlRenderer::Create.
    static void* GetProc(const char* name);

    // The client area in window units (what mouse events report) ...
    int Width() const;
    int Height() const;
    // ... and in framebuffer pixels (what is rendered; larger on a high-density screen).
    int DrawableWidth() const;
    int DrawableHeight() const;
    // Reads the sizes again after a resize event and hands the drawable size to
    // platform::Device::ScreenSize, so the UI lays out for the new screen. A window resized
    // taller than wide is set back to a square first: it stays landscape.
    void UpdateSize();

    void Swap();
    // False when the driver refused vsync: the caller paces its frames itself.
    bool VSync() const;
    void Title(const std::string& title);

private:
    SdlWindow() = default;
    // Device::NeverSleep turns SDL's screen saver off; checked each swap.
    void ApplyScreenSaver();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::window

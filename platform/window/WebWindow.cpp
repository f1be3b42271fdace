// The web build's SdlWindow (cmake/Web.cmake builds this instead of SdlWindow.cpp): SDL2's
// emscripten backend on the page's canvas, a WebGL 2 (OpenGL ES 3.0) context, the canvas
// following the page's size. The browser paces the frames (requestAnimationFrame), so vsync
// is always on; the screen is kept awake through the page's wake lock where it has one.
#ifdef __EMSCRIPTEN__

#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <utility>

#include "platform/device/Device.h"
#include "platform/window/SdlWindow.h"

extern "C" {
// web/library.js
void tillbrook_web_keep_awake(int on);
}

namespace platform::window {

struct SdlWindow::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int width = 0, height = 0;
    int drawableWidth = 0, drawableHeight = 0;
    bool keepAwake = false;  // what the page was last told
};

bool SdlWindow::DisplayNamed() {
    return true;  // the page is the display
}

void* SdlWindow::GetProc(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

std::unique_ptr<SdlWindow> SdlWindow::Open(int, int, std::string* error) {
    auto fail = [&](std::string reason) -> std::unique_ptr<SdlWindow> {
        if (error) *error = std::move(reason);
        return nullptr;
    };
    constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    if (SDL_InitSubSystem(kSubsystems) != 0)
        return fail(std::string("cannot open the video subsystem: ") + SDL_GetError());
    // Touches stay touches: no mouse events made from them, nor touches from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The page's keys beside the game's (the browser's own shortcuts) keep working.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");

    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    int width = static_cast<int>(cssWidth), height = static_cast<int>(cssHeight);
    if (width <= 0 || height <= 0) width = kDefaultWidth, height = kDefaultHeight;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->state_ = std::make_unique<State>();
    // Resizable: SDL's backend then sizes the canvas to the page on every resize.
    w->state_->window = SDL_CreateWindow(
        "Tillbrook", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->state_->window) return fail(std::string("cannot open a canvas: ") + SDL_GetError());
    w->state_->context = SDL_GL_CreateContext(w->state_->window);
    if (!w->state_->context)
        return fail(std::string("no WebGL 2 in this browser: ") + SDL_GetError());
    SDL_GL_MakeCurrent(w->state_->window, w->state_->context);
    w->UpdateSize();
    w->ApplyScreenSaver();
    return w;
}

SdlWindow::~SdlWindow() {
    if (!state_) return;
    if (state_->keepAwake) tillbrook_web_keep_awake(0);
    if (state_->context) SDL_GL_DeleteContext(state_->context);
    if (state_->window) SDL_DestroyWindow(state_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int SdlWindow::Width() const {
    return state_->width;
}
int SdlWindow::Height() const {
    return state_->height;
}
int SdlWindow::DrawableWidth() const {
    return state_->drawableWidth;
}
int SdlWindow::DrawableHeight() const {
    return state_->drawableHeight;
}

void SdlWindow::UpdateSize() {
    SDL_GetWindowSize(state_->window, &state_->width, &state_->height);
    SDL_GL_GetDrawableSize(state_->window, &state_->drawableWidth, &state_->drawableHeight);
    if (state_->drawableWidth <= 0 || state_->drawableHeight <= 0) {
        state_->drawableWidth = state_->width;
        state_->drawableHeight = state_->height;
    }
    // A phone held upright still lays out landscape (the page asks the player to turn it):
    // the UI is laid out for the last landscape screen.
    if (state_->drawableWidth > 0 && state_->drawableHeight > 0 &&
        state_->drawableWidth >= state_->drawableHeight)
        Device::ScreenSize(state_->drawableWidth, state_->drawableHeight);
}

void SdlWindow::Swap() {
    // The browser shows the canvas when the frame's callback returns.
    ApplyScreenSaver();
}

void SdlWindow::ApplyScreenSaver() {
    const bool on = Device::NeverSleep();
    if (on == state_->keepAwake) return;
    tillbrook_web_keep_awake(on ? 1 : 0);
    state_->keepAwake = on;
}

bool SdlWindow::VSync() const {
    return true;
}

void SdlWindow::Title(const std::string& title) {
    emscripten_set_window_title(title.c_str());
}

}  // namespace platform::window

#endif  // __EMSCRIPTEN__

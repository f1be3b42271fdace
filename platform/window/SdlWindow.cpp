#include "platform/window/SdlWindow.h"

#include "platform/system/LazyLibraries.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/core/SilencedStderr.h"
#include "platform/device/Device.h"

namespace platform::window {

struct SdlWindow::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int width = 0, height = 0;
    int drawableWidth = 0, drawableHeight = 0;
    bool vsync = false;
    bool screenSaverOff = false;  // what SDL was last told
};

namespace {
bool Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// What the environment names, for the one-line reason.
std::string DisplayNames() {
    std::string names;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (Named(variable))
            names +=
                (names.empty() ? "" : ", ") + std::string(variable) + "=" + std::getenv(variable);
    return names;
}

// SDL falls back to these when the named display does not answer; they show nothing.
bool ShowsNothing(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Starts SDL's video with standard error silenced: the display libraries print lines of
// their own for a display that does not answer, where the caller's one line is enough.
int QuietInit(Uint32 subsystems) {
    return WithStderrSilenced([subsystems] { return SDL_InitSubSystem(subsystems); });
}
}  // namespace

bool SdlWindow::DisplayNamed() {
    return Named("DISPLAY") || Named("WAYLAND_DISPLAY");
}

void* SdlWindow::GetProc(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

std::unique_ptr<SdlWindow> SdlWindow::Open(int width, int height, std::string* error) {
    auto fail = [&](std::string reason) -> std::unique_ptr<SdlWindow> {
        if (error) *error = std::move(reason);
        return nullptr;
    };
    if (!DisplayNamed()) return fail("no display (DISPLAY and WAYLAND_DISPLAY are unset)");
    std::string missing;
    if (!lazy::LoadSdl(&missing) || !lazy::LoadTtf(&missing))
        return fail("cannot open a window: " + missing);
    constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;
    if (QuietInit(kSubsystems) != 0)
        return fail(std::string("cannot open the video subsystem: ") + SDL_GetError());
    // An invisible window would run the game unseen: unless asked for, that is no display.
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((!requested || !*requested) && ShowsNothing(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(kSubsystems);
        return fail("cannot reach the display (" + DisplayNames() + ")");
    }
    // The game is played in landscape only.
    if (width <= 0 || height <= 0) width = kDefaultWidth, height = kDefaultHeight;
    if (height > width) std::swap(width, height);

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->state_ = std::make_unique<State>();
    w->state_->window =
        SDL_CreateWindow("Tillbrook", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->state_->window) return fail(std::string("cannot open a window: ") + SDL_GetError());
    w->state_->context = SDL_GL_CreateContext(w->state_->window);
    if (!w->state_->context)
        return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(w->state_->window, w->state_->context);
    // Adaptive vsync first, plain vsync next; without either the caller paces the frames.
    w->state_->vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    SDL_SetWindowMinimumSize(w->state_->window, 320, 180);
    // SDL keeps the screen awake for any window; the game asks for it through the device.
    SDL_EnableScreenSaver();
    w->ApplyScreenSaver();
    w->UpdateSize();
    return w;
}

SdlWindow::~SdlWindow() {
    if (!state_) return;
    if (state_->context) SDL_GL_DeleteContext(state_->context);
    if (state_->window) SDL_DestroyWindow(state_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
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
    // The game is laid out for landscape: a window dragged taller than wide is cut back to
    // a square, the narrowest landscape shape.
    if (state_->width > 0 && state_->height > state_->width) {
        SDL_SetWindowSize(state_->window, state_->width, state_->width);
        SDL_GetWindowSize(state_->window, &state_->width, &state_->height);
    }
    SDL_GL_GetDrawableSize(state_->window, &state_->drawableWidth, &state_->drawableHeight);
    if (state_->drawableWidth <= 0 || state_->drawableHeight <= 0) {
        state_->drawableWidth = state_->width;
        state_->drawableHeight = state_->height;
    }
    // A minimised window reports 0: keep the last screen the UI laid out for.
    if (state_->drawableWidth > 0 && state_->drawableHeight > 0)
        Device::ScreenSize(state_->drawableWidth, state_->drawableHeight);
}

void SdlWindow::Swap() {
    SDL_GL_SwapWindow(state_->window);
    ApplyScreenSaver();
}

void SdlWindow::ApplyScreenSaver() {
    const bool off = Device::NeverSleep();
    if (off == state_->screenSaverOff) return;
    if (off)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
    state_->screenSaverOff = off;
}

bool SdlWindow::VSync() const {
    return state_->vsync;
}

void SdlWindow::Title(const std::string& title) {
    SDL_SetWindowTitle(state_->window, title.c_str());
}

}  // namespace platform::window

// The game's window on SDL's offscreen video driver (an EGL context, no display server): its
// sizes follow resizes, it stays landscape, and the device screen follows its drawable size.

#include "platform/window/SdlWindow.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/device/Device.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using platform::Device;
using platform::window::SdlWindow;

namespace {

// Sets an environment variable (null: unsets it) for one test.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// SDL's video start-up leaves allocations in system libraries that nothing can free: the bus
// library's read buffers, and the GL driver's one-time set-up, whose module is unloaded again
// at quit. The leak checker is told to look away while a window opens, and only then.
std::unique_ptr<SdlWindow> OpenWindow(int width, int height, std::string* error) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    auto window = SdlWindow::Open(width, height, error);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    return window;
}

class OffscreenWindow : public ::testing::Test {
protected:
    void SetUp() override {
        screenWidth_ = Device::ScreenWidth();
        screenHeight_ = Device::ScreenHeight();
    }
    void TearDown() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
        Device::ScreenSize(screenWidth_, screenHeight_);
    }

    // Open asks for a named display first; the offscreen driver needs none.
    ScopedVariable display_{"DISPLAY", ":tillbrook-offscreen"};
    ScopedVariable wayland_{"WAYLAND_DISPLAY", nullptr};
    ScopedVariable driver_{"SDL_VIDEODRIVER", nullptr};

private:
    int screenWidth_ = 0, screenHeight_ = 0;
};

TEST_F(OffscreenWindow, ADisplayThatDoesNotAnswerIsNoDisplay) {
    // Left to itself, SDL would fall back to its invisible offscreen driver and the game would
    // run unseen.
    std::string error;
    auto window = OpenWindow(640, 360, &error);
    EXPECT_FALSE(window);
    EXPECT_EQ(error, "cannot reach the display (DISPLAY=:tillbrook-offscreen)");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(OffscreenWindow, ResizesAreFollowedAndTheWindowStaysLandscape) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    std::string error;
    auto window = OpenWindow(360, 640, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->Width(), 640) << "a portrait size opens turned to landscape";
    EXPECT_EQ(window->Height(), 360);
    EXPECT_EQ(Device::ScreenWidth(), window->DrawableWidth());
    EXPECT_EQ(Device::ScreenHeight(), window->DrawableHeight());

    SDL_Window* sdl = SDL_GL_GetCurrentWindow();
    ASSERT_NE(sdl, nullptr);
    struct Case {
        const char* name;
        int width, height;  // what the player drags it to
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {"wider", 1000, 500, 1000, 500},
        {"square", 600, 600, 600, 600},
        {"taller than wide", 400, 700, 400, 400},
        {"back to landscape", 960, 540, 960, 540},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_SetWindowSize(sdl, c.width, c.height);
        window->UpdateSize();
        EXPECT_EQ(window->Width(), c.expectedWidth);
        EXPECT_EQ(window->Height(), c.expectedHeight);
        EXPECT_GE(window->DrawableWidth(), window->DrawableHeight());
        EXPECT_EQ(Device::ScreenWidth(), window->DrawableWidth()) << "the UI lays out for it";
        EXPECT_EQ(Device::ScreenHeight(), window->DrawableHeight());
    }
}

}  // namespace

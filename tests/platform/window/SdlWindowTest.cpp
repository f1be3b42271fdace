// The game's window on SDL's offscreen video driver (an EGL context, no display server): its
// sizes follow resizes, it stays landscape, and the device screen follows its drawable size.

#include "platform/window/SdlWindow.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/device/Device.h"

using platform::Device;
using platform::window::SdlWindow;

namespace {

class OffscreenWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Open asks for a named display first; the offscreen driver needs none.
        if (!SdlWindow::DisplayNamed()) {
            if (const char* d = std::getenv("DISPLAY")) savedDisplay_ = d;
            setenv("DISPLAY", ":tillbrook-offscreen", 1);
            displaySet_ = true;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        screenWidth_ = Device::ScreenWidth();
        screenHeight_ = Device::ScreenHeight();
    }
    void TearDown() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
        if (displaySet_) {
            if (savedDisplay_)
                setenv("DISPLAY", savedDisplay_->c_str(), 1);
            else
                unsetenv("DISPLAY");
        }
        Device::ScreenSize(screenWidth_, screenHeight_);
    }

private:
    std::optional<std::string> savedDisplay_;
    bool displaySet_ = false;
    int screenWidth_ = 0, screenHeight_ = 0;
};

TEST_F(OffscreenWindow, ResizesAreFollowedAndTheWindowStaysLandscape) {
    std::string error;
    auto window = SdlWindow::Open(360, 640, &error);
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

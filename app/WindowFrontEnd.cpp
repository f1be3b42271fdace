/*
 * Runs the game in a real window. Open builds window, renderer, audio and event pump in that
 * order, and Run then repeats one frame: drain events, step the world, render it, lay the ad
 * overlay on top, take any screenshot and swap. The parts live in State, which the destructor
 * takes down with the renderer before the window. ReplayFrames has to be called before Run to
 * cover the first frame.
 */
#include "app/WindowFrontEnd.h"

#include "platform/system/LazyLibraries.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "app/HeadlessScreenshot.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/gfx/GlRenderer.h"
#include "platform/kits/VehicleSettings.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/window/EventPump.h"
#include "platform/window/SdlWindow.h"

namespace app {

struct WindowFrontEnd::State {
    std::unique_ptr<platform::window::SdlWindow> window;
    std::unique_ptr<platform::gfx::GlRenderer> renderer;
    std::unique_ptr<platform::window::EventPump> events;
    std::function<double(double)> frameTime;
    bool audio = false;
};

WindowFrontEnd::WindowFrontEnd() : state_(std::make_unique<State>()) {}

// Also runs when Open gives up halfway: the audio flag is then still false, and resetting an empty
// pointer does nothing.
WindowFrontEnd::~WindowFrontEnd() {
    // The world and its sources are gone by now; the mixer goes with the window.
    if (state_->audio) platform::InstallAudioBackend(nullptr);
    platform::AdSimulators::PlayerClosesAds(false);
    state_->renderer.reset();
    state_->window.reset();
}

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::Open(int width, int height, std::string* error) {
    // The constructor is private, so make_unique cannot reach it. From here an early return cleans
    // up through the destructor.
    std::unique_ptr<WindowFrontEnd> front(new WindowFrontEnd());
    State& s = *front->state_;
    s.window = platform::window::SdlWindow::Open(width, height, error);
    if (!s.window) return nullptr;
    s.renderer = platform::gfx::GlRenderer::Create(platform::window::SdlWindow::GetProc, error);
    if (!s.renderer) return nullptr;
    // Kept apart from the caller's error, because missing audio does not make Open fail.
    std::string audioError;
    if (auto audio = platform::SdlAudioBackend::Open(&audioError)) {
        platform::InstallAudioBackend(std::move(audio));
        // Tells the destructor that there is a backend to uninstall.
        s.audio = true;
    } else {
        std::fprintf(stderr, "tillbrook: %s; the game runs silent\n", audioError.c_str());
    }
    s.events = std::make_unique<platform::window::EventPump>();
    s.events->SteeringScheme([] { return platform::kits::VehicleSettings::MobileController(); });
    // On a phone the player closes a full-screen ad; so does the window's player.
    platform::AdSimulators::PlayerClosesAds(true);
    return front;
}

// The size is refreshed first, so the pump gets the current one. Run also hands this to Drain as a
// callback.
void WindowFrontEnd::TakeScreen() {
    state_->window->UpdateSize();
    state_->events->WindowSize(state_->window->Width(), state_->window->Height());
}

std::shared_ptr<platform::InputSource> WindowFrontEnd::Input() {
    return state_->events->Input();
}

// The function receives the step after clamping, and its result is stepped as it stands. A
// measured 0.25 s arrives as 0.1.
void WindowFrontEnd::ReplayFrames(std::function<double(double measured)> frameTime) {
    state_->frameTime = std::move(frameTime);
    state_->events->IgnoreInput(true);
}

namespace {

// <data>/screenshots/tillbrook-<local date and time>-<frame>.png
std::filesystem::path ScreenshotPath(const std::filesystem::path& dataDir, uint64_t frame) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp takes 8 digits, a dash, 6 digits and the terminator, 16 characters. The frame
    // number keeps two shots in the same second apart.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return dataDir / "screenshots" /
           ("tillbrook-" + std::string(stamp) + "-" + std::to_string(frame) + ".png");
}

void Screenshot(platform::gfx::GlRenderer& renderer, int w, int h,
                const std::filesystem::path& file) {
    // Taking an error code keeps create_directories from throwing; a failed shot is reported and
    // the game goes on.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;
    if (WriteFramebufferPng(renderer, w, h, file, &error))
        std::fprintf(stderr, "tillbrook: screenshot %s\n", file.c_str());
    else
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
}

}  // namespace

int WindowFrontEnd::Run(platform::World& world, const RunOptions& options,
                        const std::filesystem::path& dataDir,
                        const std::atomic<bool>& interrupted) {
    State& s = *state_;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    // Sums the stepped times, not the wall clock, so a stall or a replay moves the screenshot and
    // end times with the game.
    double played = 0;
    // With no file asked for, the shot counts as done from the start.
    bool shotDone = options.screenshotFile.empty();
    for (long long frame = 0; !options.frames || frame < *options.frames; ++frame) {
        if (interrupted) world.Quit(0);
        const auto events = s.events->Drain([this] { TakeScreen(); });
        if (events.quit) world.Quit(0);
        const bool screenshot = events.screenshotKey;
        if (world.QuitRequested()) break;

        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        // A frame never steps 0 (a vsync-less driver may return at once) nor past the cap.
        double step = std::clamp(elapsed, 1e-4, kMaxFrameTime);
        if (s.frameTime) step = s.frameTime(step);
        world.Step(step);
        played += step;
        // A quit during the step ends the run before that frame is drawn.
        if (world.QuitRequested()) break;

        const int w = s.window->DrawableWidth(), h = s.window->DrawableHeight();
        s.renderer->RenderFrame(world, w, h);
        platform::AdOverlay::Shared().Draw(*s.renderer, w, h);
        // Read before the swap: the back buffer holds this frame.
        if (screenshot)
            Screenshot(*s.renderer, w, h, ScreenshotPath(dataDir, world.Clock().frameCount));
        // The small slack absorbs rounding: ten steps of 0.1 add up to just under 1.0 and must
        // still count as 1.0.
        if (!shotDone && played + 1e-9 >= options.screenshotAt) {
            Screenshot(*s.renderer, w, h, options.screenshotFile);
            shotDone = true;
        }
        s.window->Swap();
        // Without vsync the loop would spin; hold it near 60 frames a second.
        if (!s.window->VSync())
            std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
        // Checked after the swap, so the frame that reaches the limit is still shown.
        if (options.seconds && played + 1e-9 >= *options.seconds) break;
    }
    return world.QuitRequested() ? world.ExitCode() : 0;
}

}  // namespace app

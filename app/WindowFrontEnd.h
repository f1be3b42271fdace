#pragma once
// The window run: the SDL window with its renderer, the window input, the mixer audio and
// the ad overlay, and the loop that polls events, steps the world with the real frame time,
// renders, draws the overlay and swaps. F12 (or --screenshot at its time) writes a PNG.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace platform {
class World;
class InputSource;
}  // namespace platform

namespace app {

class WindowFrontEnd {
public:
    // The longest frame time a window frame steps: a stall (a drag of the window, a slow
    // scene load) does not throw the game forward.
    static constexpr double kMaxFrameTime = 0.1;

    // Opens the window, its renderer and the audio (silent with a one-line note when no
    // audio device opens). Null with a one-line reason when there is no display or no
    // usable OpenGL; the caller exits 2.
    static std::unique_ptr<WindowFrontEnd> Open(int width, int height, std::string* error);
    ~WindowFrontEnd();

    // Hands the window's drawable size to the device screen (after the settings set theirs).
    void TakeScreen();
    // The input source to install into the world.
    std::shared_ptr<platform::InputSource> Input();
    // A replay: each frame steps `frameTime(measured)` instead of the measured time, and
    // the player's input is not taken (the window still closes, F12 still shoots).
    void ReplayFrames(std::function<double(double measured)> frameTime);
    // Runs until the window closes, the game quits, `interrupted`, or the frames / seconds
    // of `options` are done. Returns the exit code.
    int Run(platform::World& world, const RunOptions& options, const std::filesystem::path& dataDir,
            const std::atomic<bool>& interrupted);

private:
    WindowFrontEnd();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace app

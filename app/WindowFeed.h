#pragma once
// For tests: what a window's event pump hands the game, without a display. A JSON file of
// frames, each with its frame time and the SDL events polled before it:
//
//   {"frames": [{"dt": 0.016, "events": [
//       {"key": "W", "down": true},                       keys: W A S D E Space Return
//                                                         Escape LeftShift Up Down Left Right
//       {"button": "left", "down": true, "at": [x, y]},   window units, y down
//       {"motion": [x, y], "rel": [dx, dy]}]}]}
//
// The run queues each frame's events into the window's input and steps its time, as the
// window front end does.

#include <SDL2/SDL_events.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct WindowFeedFrame {
    double frameTime = 1.0 / 60.0;
    std::vector<SDL_Event> events;
};

std::optional<std::vector<WindowFeedFrame>> LoadWindowFeed(const std::filesystem::path& file,
                                                           std::string& error);

}  // namespace app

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
// The run queues each frame's events into a pump's input and steps its time, as the window
// front end does.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platform::window {

class EventPump;

class WindowFeed {
public:
    static std::optional<WindowFeed> Load(const std::filesystem::path& file, std::string& error);

    size_t FrameCount() const;
    double FrameTime(size_t frame) const;
    // Queues the frame's events into the pump's input, for the frame's poll.
    void Feed(size_t frame, EventPump& pump) const;

private:
    struct Frames;
    explicit WindowFeed(std::shared_ptr<const Frames> frames) : frames_(std::move(frames)) {}
    std::shared_ptr<const Frames> frames_;
};

}  // namespace platform::window

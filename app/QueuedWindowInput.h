#pragma once
// The window's input, handled at the start of the frame: the front end queues each event it
// polls and the input system's poll hands them on, so a window frame takes its input at the
// same point of the frame as a timeline or a replay does (the clocks already read the new
// frame), and a recorded window session replays exactly.

#include <SDL2/SDL_events.h>

#include <vector>

#include "platform/window/SdlInput.h"

namespace app {

class QueuedWindowInput final : public platform::window::SdlInput {
public:
    void Queue(const SDL_Event& event) { queued_.push_back(event); }
    void Poll(platform::World& world) override {
        for (const SDL_Event& event : queued_) Handle(event);
        queued_.clear();
        SdlInput::Poll(world);
    }

private:
    std::vector<SDL_Event> queued_;
};

}  // namespace app

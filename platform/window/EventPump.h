#pragma once
// The window's event queue, drained once a frame before the world steps: every event goes to
// the window input (SdlInput); what the run itself acts on comes back as flags. Keeps SDL
// inside this layer: the window run above sees only this and the InputSource.

#include <functional>
#include <memory>

namespace platform {
class InputSource;
}

namespace platform::window {

class SdlInput;

class EventPump {
public:
    // One frame's events as the run sees them.
    struct Frame {
        bool quit = false;           // the window was closed
        bool screenshotKey = false;  // F12 went down (not a key repeat)
    };

    EventPump();
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // The window input, to install into the world.
    std::shared_ptr<InputSource> Input() const;
    // The client area in window units, for the input's mouse coordinates.
    void WindowSize(int width, int height);
    // Where the input reads the driving kit's steering scheme (see SdlInput).
    void SteeringScheme(std::function<int()> scheme);

    // Hands every queued event to the input, in order; main thread only. `resized` runs when
    // the client area changes size, before the events after it are mapped.
    Frame Drain(const std::function<void()>& resized);

private:
    std::shared_ptr<SdlInput> input_;
};

}  // namespace platform::window

#pragma once
// The window's event queue, drained once a frame before the world steps: every event waits
// in the window input (SdlInput) until the frame's input poll maps it, the point of a frame
// where a timeline's or a replayed recording's input is handled too, so a recorded window
// session replays exactly. What the run itself acts on comes back as flags. Keeps SDL inside
// this layer: the window run above sees only this and the InputSource.

#include <functional>
#include <memory>

union SDL_Event;

namespace platform {
class InputSource;
}

namespace platform::window {

class QueuedSdlInput;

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

    // Takes every event SDL holds, in order, for the input's next poll; main thread only.
    // `resized` runs when the client area changes size.
    Frame Drain(const std::function<void()>& resized);
    // An event as SDL would have handed it (a test's or a window feed's), for the next poll.
    void Queue(const SDL_Event& event);
    // The device back key (a browser's back), pressed or let go, for the next poll.
    void QueueBackKey(bool down);
    // Lets go of everything held (the page hidden, focus lost).
    void ReleaseAll();
    // While set, the player's events are dropped (a replay plays the recorded ones).
    void IgnoreInput(bool ignore) { ignoreInput_ = ignore; }

private:
    std::shared_ptr<QueuedSdlInput> input_;
    bool ignoreInput_ = false;
};

}  // namespace platform::window

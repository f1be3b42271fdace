/*
 * Drain empties SDL's queue, picks out the quit, resize and F12 signals for its caller and copies
 * the events into a list held by QueuedSdlInput, which maps them when the world polls its input.
 * Queue and QueueBackKey append to the same list, so polled and injected events keep one arrival
 * order. The setters and ReleaseAll skip the list and act on the input at once.
 */
#include "platform/window/EventPump.h"

#include "platform/system/LazyLibraries.h"

#include <utility>
#include <vector>

#include "platform/window/SdlInput.h"

namespace platform::window {

// Events wait here between the pump and the frame's poll; the queue keeps its room.
class QueuedSdlInput final : public SdlInput {
public:
    void Queue(const SDL_Event& event) { queued_.push_back(event); }
    // The batch is mapped before the base Poll, whose check for newly blocked input then also lets
    // go of what this batch pressed.
    void Poll(World& world) override {
        for (const SDL_Event& event : queued_) Handle(event);
        queued_.clear();
        SdlInput::Poll(world);
    }

private:
    std::vector<SDL_Event> queued_;
};

EventPump::EventPump() : input_(std::make_shared<QueuedSdlInput>()) {}

EventPump::~EventPump() = default;

std::shared_ptr<InputSource> EventPump::Input() const {
    return input_;
}

void EventPump::WindowSize(int width, int height) {
    input_->WindowSize(width, height);
}

void EventPump::SteeringScheme(std::function<int()> scheme) {
    input_->SteeringScheme(std::move(scheme));
}

EventPump::Frame EventPump::Drain(const std::function<void()>& resized) {
    Frame frame;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) frame.quit = true;
        if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                              event.window.event == SDL_WINDOWEVENT_RESIZED))
            if (resized) resized();
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F12 && !event.key.repeat)
            frame.screenshotKey = true;
        // The flags above are set even while input is ignored.
        if (!ignoreInput_) input_->Queue(event);
    }
    return frame;
}

void EventPump::QueueBackKey(bool down) {
    // Zeroed so that repeat is 0; Key drops a press marked as a repeat.
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = SDLK_ESCAPE;
    event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    input_->Queue(event);
}

void EventPump::ReleaseAll() {
    input_->ReleaseAll();
}

void EventPump::Queue(const SDL_Event& event) {
    input_->Queue(event);
}

}  // namespace platform::window

#pragma once
// The bot's hands: one finger on the screen and the driving and walking axes of the input
// source, the same ways in as a player's. A tap goes down in one frame and up in the next,
// where a finger would; a hold stays down until released. Whatever is on top at the point
// takes the press (UIEvents' hit test), so a covered button is never reached. Finger moves
// wait in the bot's input source until the next frame's poll, the point in a frame where a
// window's events and a replayed recording's are handled too.

#include <array>
#include <memory>

#include "platform/input/InputSource.h"
#include "platform/math/Vector2.h"

namespace bot {

// The bot's input source: axes set at once, finger moves handed on at the start of a frame.
class BotInput final : public platform::InputSource {
public:
    void Down(platform::Vector2 at) { Queue({at, true}); }
    void Up(platform::Vector2 at) { Queue({at, false}); }
    void Poll(platform::World& world) override;

private:
    struct Move {
        platform::Vector2 at;
        bool down = false;
    };
    void Queue(Move move);

    // A tap is at most a lift and a press in one frame.
    std::array<Move, 4> queued_{};
    size_t count_ = 0;
};

class BotHands {
public:
    explicit BotHands(std::shared_ptr<BotInput> source);

    // Call first in every bot frame: lifts a tap made the frame before.
    void BeginFrame();

    bool Busy() const { return tapUpPending_; }
    void Tap(platform::Vector2 point);
    void Hold(platform::Vector2 point);
    bool Holding() const { return holding_; }
    void Release();

    void Drive(float throttle, float steer, float brake);
    void Walk(float x, float y);
    // Lets go of everything: the finger and every axis.
    void LetGo();

private:
    std::shared_ptr<BotInput> source_;
    platform::Vector2 at_;
    bool tapUpPending_ = false;
    bool holding_ = false;
};

}  // namespace bot

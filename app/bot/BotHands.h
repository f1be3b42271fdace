#pragma once
// The bot's hands: one finger on the screen and the driving and walking axes of the input
// source, the same ways in as a player's. A tap goes down in one frame and up in the next,
// where a finger would; a hold stays down until released. Whatever is on top at the point
// takes the press (UIEvents' hit test), so a covered button is never reached.

#include <memory>

#include "platform/input/InputSource.h"
#include "platform/math/Vector2.h"

namespace bot {

class BotHands {
public:
    explicit BotHands(std::shared_ptr<platform::InputSource> source);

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
    // A finger of its own, not the mouse nor a script's pointer.
    static constexpr int kFinger = 1;

    std::shared_ptr<platform::InputSource> source_;
    platform::Vector2 at_;
    bool tapUpPending_ = false;
    bool holding_ = false;
};

}  // namespace bot

/*
 * Turns the bot's decisions into finger events and axis values. Finger moves queue in BotInput
 * until Poll sends them in order, while axes skip the queue. BotHands keeps the last pressed
 * point, so the lift lands where the press did.
 */
#include "app/bot/BotHands.h"

#include "platform/input/InputCodes.h"
#include "platform/ui/UIEvents.h"

namespace bot {

namespace {
// A finger of its own, not the mouse nor a script's pointer.
constexpr int kBotFinger = 1;
}  // namespace

using platform::InputAxis;
using platform::UIEvents;

void BotInput::Queue(Move move) {
    // Never more than a lift and a press wait; a full queue hands on the oldest at once.
    if (count_ == queued_.size()) {
        // The oldest move is sent early, not dropped, so presses and lifts keep their order. With
        // A B C D waiting, E sends A and leaves B C D E.
        const Move oldest = queued_[0];
        for (size_t i = 1; i < count_; ++i) queued_[i - 1] = queued_[i];
        --count_;
        if (oldest.down)
            UIEvents::PointerDown(oldest.at, kBotFinger);
        else
            UIEvents::PointerUp(oldest.at, kBotFinger);
    }
    queued_[count_++] = move;
}

void BotInput::Poll(platform::World&) {
    for (size_t i = 0; i < count_; ++i) {
        if (queued_[i].down)
            UIEvents::PointerDown(queued_[i].at, kBotFinger);
        else
            UIEvents::PointerUp(queued_[i].at, kBotFinger);
    }
    count_ = 0;
}

BotHands::BotHands(std::shared_ptr<BotInput> source) : source_(std::move(source)) {}

void BotHands::BeginFrame() {
    if (tapUpPending_) {
        source_->Up(at_);
        tapUpPending_ = false;
    }
}

void BotHands::Tap(platform::Vector2 point) {
    // There is one finger, so a held press must be lifted before the next goes down.
    if (holding_) Release();
    at_ = point;
    source_->Down(point);
    tapUpPending_ = true;
}

void BotHands::Hold(platform::Vector2 point) {
    if (holding_) Release();
    at_ = point;
    source_->Down(point);
    holding_ = true;
}

void BotHands::Release() {
    // Makes a call with nothing held harmless, which LetGo relies on. A tap's lift is left to
    // BeginFrame.
    if (!holding_) return;
    source_->Up(at_);
    holding_ = false;
}

void BotHands::Drive(float throttle, float steer, float brake) {
    source_->SetAxis(InputAxis::Throttle, throttle);
    source_->SetAxis(InputAxis::Steer, steer);
    source_->SetAxis(InputAxis::Brake, brake);
}

void BotHands::Walk(float x, float y) {
    source_->SetAxis(InputAxis::WalkX, x);
    source_->SetAxis(InputAxis::WalkY, y);
}

void BotHands::LetGo() {
    Release();
    Drive(0, 0, 0);
    Walk(0, 0);
}

}  // namespace bot

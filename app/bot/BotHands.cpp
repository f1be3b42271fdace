#include "app/bot/BotHands.h"

#include "platform/input/InputCodes.h"
#include "platform/ui/UIEvents.h"

namespace bot {

using platform::InputAxis;
using platform::UIEvents;

BotHands::BotHands(std::shared_ptr<platform::InputSource> source) : source_(std::move(source)) {}

void BotHands::BeginFrame() {
    if (tapUpPending_) {
        UIEvents::PointerUp(at_, kFinger);
        tapUpPending_ = false;
    }
}

void BotHands::Tap(platform::Vector2 point) {
    if (holding_) Release();
    at_ = point;
    UIEvents::PointerDown(point, kFinger);
    tapUpPending_ = true;
}

void BotHands::Hold(platform::Vector2 point) {
    if (holding_) Release();
    at_ = point;
    UIEvents::PointerDown(point, kFinger);
    holding_ = true;
}

void BotHands::Release() {
    if (!holding_) return;
    UIEvents::PointerUp(at_, kFinger);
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

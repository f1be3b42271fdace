#pragma once
// What the bot's parts share in a frame: what is on screen, the hands, and the bookkeeping
// of progress and of what it is waiting for (for the report when it is stuck).

#include <string>
#include <string_view>

#include "app/bot/BotHands.h"
#include "platform/view/ScreenView.h"

namespace bot {

class BotContext {
public:
    BotContext(platform::ScreenView& view, BotHands& hands) : view_(view), hands_(hands) {
        waitingFor_.reserve(256);
        step_.reserve(64);
    }

    platform::ScreenView& View() { return view_; }
    BotHands& Hands() { return hands_; }

    // The element at `path` when it is shown, else null.
    const platform::ScreenElement* Shown(std::string_view path) const { return view_.Find(path); }
    // Taps the element's centre when it is shown, switched on and on top there; otherwise
    // notes what is awaited and returns false.
    bool Tap(const platform::ScreenElement* element, std::string_view what);
    bool TapPath(std::string_view path) { return Tap(Shown(path), path); }
    // Holds a finger on it, under the same conditions.
    bool Hold(const platform::ScreenElement* element, std::string_view what);

    // Something moved on: the stuck timer starts again.
    void Progress() { lastProgress_ = view_.RealTime(); }
    double SinceProgress() const { return view_.RealTime() - lastProgress_; }
    // What the bot waits for now ("\"HUD/CompletePanel/NextBtn\" is covered by ...").
    void Wait(std::string_view what, std::string_view detail = {});
    const std::string& WaitingFor() const { return waitingFor_; }
    void Step(std::string_view step) {
        if (step_ != step) {
            step_.assign(step);
            Progress();
        }
    }
    const std::string& CurrentStep() const { return step_; }
    // A short pause after a tap, so the screen shows its answer before the next decision.
    bool CoolingDown() const { return view_.RealTime() < readyAt_; }
    void CoolDown(double seconds) { readyAt_ = view_.RealTime() + seconds; }

private:
    platform::ScreenView& view_;
    BotHands& hands_;
    std::string waitingFor_;
    std::string step_;
    double lastProgress_ = 0;
    double readyAt_ = 0;
};

}  // namespace bot

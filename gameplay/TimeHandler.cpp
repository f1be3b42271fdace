#include "gameplay/TimeHandler.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "gameplay/GameManager.h"
#include "gameplay/LevelHandler.h"
#include "gameplay/UIHandler.h"
#include "platform/core/SingleInstance.h"
#include "platform/ui/Text.h"

platform::Handle<TimeHandler> TimeHandler::Instance;

void TimeHandler::Reflect(platform::ClassBuilder<TimeHandler>& b) {
    b.Field<&TimeHandler::OnTimeFinish>("OnTimeFinish")
        .Field<&TimeHandler::currentTime>("currentTime")
        .Field<&TimeHandler::isTimerOn>("isTimerOn")
        .Method<&TimeHandler::StartTime>("StartTime")
        .Method<&TimeHandler::ToggleTime>("ToggleTime")
        .Method<&TimeHandler::CountDown>("CountDown");
}
TB_REGISTER_CLASS(TimeHandler)

void TimeHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void TimeHandler::StartTime() {
    isTimerOn = true;
    if (LevelHandler* catalogue = LevelHandler::Instance.Get())
        currentTime = catalogue->CurrentLevel.Time;
    // A second start restarts the count instead of ticking twice as fast.
    CancelInvoke("CountDown");
    InvokeRepeating("CountDown", 0.0f, 1.0f);
}

void TimeHandler::ToggleTime(bool toggle) {
    isTimerOn = toggle;
}

void TimeHandler::Hold(const platform::Object& holder, bool hold) {
    std::erase_if(holders, [&](const platform::Handle<platform::Object>& h) {
        return !h || h.Get() == &holder;
    });
    if (hold) holders.emplace_back(&holder);
}

bool TimeHandler::Held() const {
    return std::any_of(holders.begin(), holders.end(),
                       [](const platform::Handle<platform::Object>& h) { return bool(h); });
}

void TimeHandler::CountDown() {
    if (isTimerOn && !Held()) currentTime -= 1.0f;
    // A level time with a fraction would step past zero and never finish: stop at zero.
    if (currentTime < 0.0f) currentTime = 0.0f;

    // Minutes within the hour and seconds, as a time span shows them. Reduced to the hour in
    // floating point, so that a huge (or infinite) level time cannot overflow an integer.
    const double within = std::isfinite(currentTime)
                              ? std::fmod(std::floor(static_cast<double>(currentTime)), 3600.0)
                              : 0.0;
    const int minutes = static_cast<int>(within) / 60;
    const int seconds = static_cast<int>(within) % 60;
    if (UIHandler* hud = UIHandler::Instance.Get()) {
        if (platform::Text* label = hud->TimeText.Get()) {
            char buffer[8];
            const auto written =
                fmt::format_to_n(buffer, sizeof buffer, "{:02}:{:02}", minutes, seconds);
            label->SetText(std::string(buffer, written.size));  // fits the small-string buffer
        }
    }

    if (currentTime == 0.0f) {
        CancelInvoke("CountDown");
        if (GameManager* manager = GameManager::Instance.Get()) manager->InvokeEvent(OnTimeFinish);
    }
}

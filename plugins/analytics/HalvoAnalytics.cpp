/*
 * Turns game events into names and logs them once the analytics service's dependency check has
 * succeeded. Start launches the first check, whose callback sets the flag that PostEvent tests.
 * While the flag is unset, each post launches another check and its event is lost.
 */
#include "plugins/analytics/HalvoAnalytics.h"

#include "platform/core/SingleInstance.h"
#include "platform/core/World.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"

namespace Halvo::AnalyticPlugin {

platform::Handle<HalvoAnalytics> HalvoAnalytics::Instance;

void HalvoAnalytics::Reflect(platform::ClassBuilder<HalvoAnalytics>&) {}
TB_REGISTER_CLASS(HalvoAnalytics)

void HalvoAnalytics::Awake() {
    platform::RegisterSingleInstance(Instance, this);
    GetWorld().DontDestroyOnLoad(&GameObject());
}

void HalvoAnalytics::Start() {
    Initialize();
}

void HalvoAnalytics::Initialize() {
    try {
        // The callback may run after this component is gone, so it holds a handle and looks the
        // object up again instead of capturing this. Any status but Available leaves initialized
        // false.
        platform::AnalyticsSdk::CheckAndFixDependenciesAsync(
            [self = platform::Handle<HalvoAnalytics>(this)](platform::DependencyStatus status) {
                HalvoAnalytics* analytics = self.Get();
                if (analytics && status == platform::DependencyStatus::Available)
                    analytics->initialized = true;
            });
    } catch (...) {
        // A check that cannot start leaves the plugin unready; the next post tries again.
    }
}

void HalvoAnalytics::PostEvent(GameEvent gameEvent, const std::vector<std::string>& parameters) {
    if (!initialized) {
        Initialize();
        return;
    }
    // LevelComplete with the parameters "3" and "hard" is logged as LevelComplete_3_hard; without
    // parameters the bare name is logged.
    std::string name(GameEventName(gameEvent));
    for (const std::string& parameter : parameters) {
        name += '_';
        name += parameter;
    }
    PostEvent(name);
}

void HalvoAnalytics::PostEvent(std::string_view eventName) {
    platform::AnalyticsSdk::LogEvent(eventName);
}

}  // namespace Halvo::AnalyticPlugin

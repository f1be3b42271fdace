#pragma once
// Reports what the player does as named events to the analytics service. Survives scene
// loads; callers reach it through Instance and skip the call when it is absent. Events
// posted before the service is ready are dropped, not queued.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "plugins/analytics/GameEvent.h"

namespace Halvo::AnalyticPlugin {

class HalvoAnalytics : public platform::Component {
    TB_CLASS(HalvoAnalytics, platform::Component)

    static platform::Handle<HalvoAnalytics> Instance;

    void Awake() override;
    void Start() override;

    // Logs the event's name with the parameters appended after "_" each. Before the service
    // reported ready it logs nothing and starts a new dependency check instead.
    void PostEvent(GameEvent gameEvent, const std::vector<std::string>& parameters = {});

    bool Initialized() const { return initialized; }

private:
    static void PostEvent(std::string_view eventName);
    void Initialize();

    bool initialized = false;
};

}  // namespace Halvo::AnalyticPlugin

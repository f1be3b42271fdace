#pragma once
// The analytics service SDK, simulated: a dependency check that answers asynchronously on
// the main loop, and event logging by name. Each logged event becomes one JSON line,
// {"t": <real seconds since start>, "event": "<name>"}, in <data folder>/analytics.jsonl,
// so a run can be checked from outside.
//
// The settings section "analytics" shapes the check:
//   "dependencyStatus": the status every check reports (0 = available, the default)
//   "checkSeconds":     real seconds a check takes (default 0.25)
//   "checkThrows":      starting a check throws (default false)
// The section is read when a check starts. Unknown keys, wrong types and values out of
// range are errors: the check then runs with the defaults and each error goes to standard
// error as one line naming the key ("analytics.checkSeconds: ...").

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class World;

enum class DependencyStatus : int {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdateRequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};

struct AnalyticsSettings {
    int dependencyStatus = 0;  // a DependencyStatus, 0..7
    double checkSeconds = 0.25;
    bool checkThrows = false;

    static constexpr double kMaxCheckSeconds = 3600;

    // Fills `out` from an "analytics" section (null: the defaults). False, with one line per
    // problem in `errors`, when the section is not valid; `out` is then left as it was.
    static bool FromJson(const nlohmann::json& section, AnalyticsSettings& out,
                         std::vector<std::string>& errors);
};

class AnalyticsSdk {
public:
    using Continuation = std::function<void(DependencyStatus)>;

    // Starts checking (and fixing) the SDK's dependencies. The continuation runs on the main
    // loop, in a later frame's BeginFrame, once the check's time has passed; never inside
    // this call. Throws std::runtime_error when the settings say the check cannot start.
    static void CheckAndFixDependenciesAsync(Continuation continuation);
    // Appends the event to the log file. Names are written as given (JSON-escaped).
    static void LogEvent(std::string_view name);

    // Checks started since the SDK was installed, and those still running.
    static uint64_t ChecksStarted();
    static size_t ChecksPending();
    static std::filesystem::path LogPath();
};

// Delivers the check results of this world's main loop. Installing again (a new world)
// drops the checks still pending.
void InstallAnalyticsSdk(World& world);

}  // namespace platform

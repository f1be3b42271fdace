/*
 * Answers dependency checks after a simulated delay and appends named events to a log file.
 * Starting a check reads the settings and queues it in a static pump, which the installed world
 * drives as a frame system and which calls the continuation once a later frame reaches the due
 * time. Logging bypasses the pump and writes straight away. InstallAnalyticsSdk must have
 * registered the pump with a world, or queued checks stay pending.
 */
#include "platform/sdk/analytics/AnalyticsSdk.h"

#include "platform/core/Printable.h"

#include <fmt/format.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/core/PlatformSettings.h"
#include "platform/core/World.h"

namespace platform {

namespace {

struct Check {
    uint64_t startFrame = 0;
    double due = 0;  // real time
    DependencyStatus status = DependencyStatus::Available;
    AnalyticsSdk::Continuation continuation;
};

AnalyticsSettings ReadSettings() {
    AnalyticsSettings settings;
    std::vector<std::string> errors;
    // A failed parse leaves the settings at their defaults, so the errors are printed and the
    // caller carries on.
    if (!AnalyticsSettings::FromJson(PlatformSettings::Section("analytics"), settings, errors))
        for (const std::string& line : errors) std::fprintf(stderr, "%s\n", line.c_str());
    return settings;
}

class AnalyticsPump : public FrameSystem {
public:
    void BeginFrame(World& world) override;

    std::vector<Check> pending;
    std::vector<Check> due;  // scratch, reused
    uint64_t started = 0;
};

AnalyticsPump& Pump() {
    static AnalyticsPump pump;
    return pump;
}

// Moves the finished checks out of the queue, then runs their continuations in the order they were
// started.
void AnalyticsPump::BeginFrame(World& world) {
    if (pending.empty()) return;
    const FrameClock& clock = world.Clock();
    due.clear();
    for (size_t i = 0; i < pending.size();) {
        // Both conditions matter: the frame test delays even a zero-second check to a later frame.
        // A check started in frame 100 at 10.0 with 0.25 seconds waits through frame 101 at 10.1
        // and is delivered in frame 102 at 10.3.
        if (clock.frameCount > pending[i].startFrame && clock.realTime >= pending[i].due) {
            due.push_back(std::move(pending[i]));
            // The index stays put, because erasing moves the next check into this slot.
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Taken out first: a continuation may start another check.
    for (Check& check : due) {
        if (!check.continuation) continue;
        // Caught per check, so one throwing continuation does not cost the others their answers or
        // break the frame.
        try {
            check.continuation(check.status);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "analytics: dependency check continuation failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "analytics: dependency check continuation failed\n");
        }
    }
    due.clear();
}

}  // namespace

bool AnalyticsSettings::FromJson(const nlohmann::json& section, AnalyticsSettings& out,
                                 std::vector<std::string>& errors) {
    if (section.is_null()) {
        out = AnalyticsSettings{};
        return true;
    }
    if (!section.is_object()) {
        errors.push_back("analytics: expected an object");
        return false;
    }
    AnalyticsSettings read;
    // The caller's vector may already hold errors; only growth from here makes this section
    // invalid.
    const size_t before = errors.size();
    for (const auto& [key, value] : section.items()) {
        const std::string where = "analytics." + Printable(key) + ": ";
        if (key == "dependencyStatus") {
            // An unsigned value too large for int64_t converts to a negative one and is rejected
            // too. A float such as 3.0 is not an integer here.
            if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 7)
                errors.push_back(where + "expected an integer status from 0 to 7");
            else
                read.dependencyStatus = value.get<int>();
        } else if (key == "checkSeconds") {
            // Written as a negated comparison so that NaN fails as well.
            if (!value.is_number() || !(value.get<double>() >= 0) ||
                value.get<double>() > kMaxCheckSeconds)
                errors.push_back(where + "expected seconds from 0 to 3600");
            else
                read.checkSeconds = value.get<double>();
        } else if (key == "checkThrows") {
            if (!value.is_boolean())
                errors.push_back(where + "expected true or false");
            else
                read.checkThrows = value.get<bool>();
        } else {
            errors.push_back(where + "unknown key");
        }
    }
    if (errors.size() != before) return false;
    out = read;
    return true;
}

void AnalyticsSdk::CheckAndFixDependenciesAsync(Continuation continuation) {
    const AnalyticsSettings settings = ReadSettings();
    // Thrown before anything is queued, so a refused check is not counted as started.
    if (settings.checkThrows) throw std::runtime_error("analytics: dependency check unavailable");
    World* world = World::Current();
    Check check;
    // With no current world both clocks count as 0, which makes the check due at checkSeconds on
    // the clock of the world that later runs the pump.
    check.startFrame = world ? world->Clock().frameCount : 0;
    check.due = (world ? world->Clock().realTime : 0) + settings.checkSeconds;
    check.status = static_cast<DependencyStatus>(settings.dependencyStatus);
    check.continuation = std::move(continuation);
    Pump().pending.push_back(std::move(check));
    ++Pump().started;
}

void AnalyticsSdk::LogEvent(std::string_view name) {
    World* world = World::Current();
    const double t = world ? world->Clock().realTime : 0.0;
    const std::filesystem::path path = LogPath();
    std::error_code ec;
    // The error code is not examined, since a missing folder shows up as the open failing below.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (!out) {
        std::fprintf(stderr, "analytics: cannot open %s\n", path.string().c_str());
        return;
    }
    // The dump adds the quotes and escapes; bytes that are not valid UTF-8 become replacement
    // characters instead of throwing.
    const std::string escaped = nlohmann::json(std::string(name))
                                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Doubled braces print as single ones: "level_start" at 12.5 gives {"t": 12.500, "event":
    // "level_start"}.
    out << fmt::format("{{\"t\": {:.3f}, \"event\": {}}}\n", t, escaped);
    if (!out) std::fprintf(stderr, "analytics: cannot write %s\n", path.string().c_str());
}

uint64_t AnalyticsSdk::ChecksStarted() {
    return Pump().started;
}

size_t AnalyticsSdk::ChecksPending() {
    return Pump().pending.size();
}

std::filesystem::path AnalyticsSdk::LogPath() {
    return DataFolder() / "analytics.jsonl";
}

void InstallAnalyticsSdk(World& world) {
    AnalyticsPump& pump = Pump();
    pump.pending.clear();
    pump.started = 0;
    // Removed before being added, so that installing again on the same world does not leave the
    // pump registered twice.
    world.RemoveSystem(&pump);
    world.AddSystem(&pump);
}

}  // namespace platform

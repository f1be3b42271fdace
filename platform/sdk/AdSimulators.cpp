/*
 * Keeps the state of both simulated ad networks in one process-wide pump: waiting notifications,
 * the ad on screen, the banners and a random generator per network. Installing parses the
 * settings, resets the pump and adds it to the world's frame; delivery happens only in its
 * BeginFrame. There it first ends an ad whose time has come, then fires the notifications that are
 * due. The static AdSimulators functions read and change that same state, so the overlay and the
 * SDK simulators see each other's effects at once.
 */
#include "platform/sdk/AdSimulators.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <random>
#include <stdexcept>

#include "platform/core/PlatformSettings.h"
#include "platform/core/Printable.h"
#include "platform/core/World.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/admob/AdmobSdk.h"
#include "platform/sdk/unityads/UnityAdsSdk.h"
#include "platform/ui/UIEvents.h"

namespace platform {

namespace {

// Indexed by the AdKind value, so the order must match the enum. The strings serve both as
// settings keys and as the names AdKindName returns.
constexpr const char* kKindKeys[kAdKindCount] = {"appOpen", "interstitial", "rewarded",
                                                 "rewardedInterstitial", "banner"};

// --- Settings ------------------------------------------------------------------------------

class SettingsReader {
public:
    // Keeps a reference to the caller's list, which must outlive the reader. Problems are
    // collected rather than thrown, so one pass reports as many as it can.
    explicit SettingsReader(std::vector<std::string>& errors) : errors_(errors) {}

    // Keys come from the file: quoted printable, so an error stays one line.
    void Error(const std::string& where, const std::string& what) {
        errors_.push_back(Printable(where) + ": " + what);
    }

    // An unknown key is reported but still returns true, so the known keys beside it are checked
    // too. False means the value is no object and its members must not be read.
    bool Object(const nlohmann::json& j, const std::string& where,
                std::initializer_list<const char*> keys) {
        if (!j.is_object()) {
            Error(where, "expected an object, got " + Describe(j));
            return false;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            const bool known =
                std::any_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; });
            if (!known) Error(where + "." + it.key(), "unknown key");
        }
        return true;
    }

    // A missing or rejected key leaves `out` untouched, which is how the defaults in the settings
    // structs survive.
    void Number(const nlohmann::json& parent, const char* key, const std::string& where, double min,
                double max, double& out) {
        auto it = parent.find(key);
        if (it == parent.end()) return;
        const std::string at = where + "." + key;
        if (!it->is_number()) {
            Error(at, "expected a number, got " + Describe(*it));
            return;
        }
        const double v = it->get<double>();
        // Written as a negated range test so that NaN, which fails every comparison, is rejected
        // as well.
        if (!(v >= min && v <= max)) {
            Error(at, "expected a number in " + Range(min, max) + ", got " + it->dump());
            return;
        }
        out = v;
    }

    void Kind(const nlohmann::json& parent, const char* key, const std::string& where,
              AdKindBehaviour& out) {
        auto it = parent.find(key);
        if (it == parent.end()) return;
        const std::string at = where + "." + key;
        if (!Object(*it, at,
                    {"fillRate", "loadSeconds", "showSeconds", "complete", "skip", "fail"}))
            return;
        constexpr double kLong = 3600;
        Number(*it, "fillRate", at, 0, 1, out.fillRate);
        Number(*it, "loadSeconds", at, 0, kLong, out.loadSeconds);
        Number(*it, "showSeconds", at, 0, kLong, out.showSeconds);
        Number(*it, "complete", at, 0, 1e6, out.complete);
        Number(*it, "skip", at, 0, 1e6, out.skip);
        Number(*it, "fail", at, 0, 1e6, out.fail);
        // Checked on the merged values, not just the keys given: {"complete": 0} alone fails,
        // because skip and fail default to 0. With a total of 0, DrawOutcome would return Fail
        // every time.
        if (out.complete + out.skip + out.fail <= 0)
            Error(at, "the weights complete, skip and fail add up to 0");
    }

    void Network(const nlohmann::json& parent, const char* key, bool unity, AdNetworkBehaviour& out,
                 AdSimulatorSettings& settings) {
        auto it = parent.find(key);
        if (it == parent.end()) return;
        const std::string at = std::string("ads.") + key;
        const bool ok = unity ? Object(*it, at,
                                       {"initSeconds", "initFailRate", "interstitial", "rewarded",
                                        "banner", "placements"})
                              : Object(*it, at,
                                       {"initSeconds", "initFailRate", "appOpen", "interstitial",
                                        "rewarded", "rewardedInterstitial", "banner"});
        if (!ok) return;
        Number(*it, "initSeconds", at, 0, 3600, out.initSeconds);
        Number(*it, "initFailRate", at, 0, 1, out.initFailRate);
        // The loop covers every kind for both networks. For Unity, Object has already reported
        // appOpen and rewardedInterstitial as unknown, so values read from them are dropped when
        // Parse fails.
        for (int k = 0; k < kAdKindCount; ++k) Kind(*it, kKindKeys[k], at, out.kinds[k]);
        if (!unity) return;
        auto placements = it->find("placements");
        if (placements == it->end()) return;
        const std::string pat = at + ".placements";
        if (!placements->is_object()) {
            Error(pat, "expected an object, got " + Describe(*placements));
            return;
        }
        for (auto p = placements->begin(); p != placements->end(); ++p) {
            if (*p == "interstitial")
                settings.unityPlacements[p.key()] = AdKind::Interstitial;
            else if (*p == "rewarded")
                settings.unityPlacements[p.key()] = AdKind::Rewarded;
            else
                Error(pat + "." + p.key(),
                      "expected \"interstitial\" or \"rewarded\", got " + Describe(*p));
        }
    }

    // Invalid UTF-8 is replaced instead of making dump throw. Text over 40 bytes is cut to 37 plus
    // "...", so long values keep error lines short.
    static std::string Describe(const nlohmann::json& j) {
        std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (text.size() > 40) text = text.substr(0, 37) + "...";
        return std::string(j.type_name()) + " " + text;
    }

private:
    static std::string Range(double min, double max) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g..%g", min, max);
        return buf;
    }

    std::vector<std::string>& errors_;
};

// --- Shared state ----------------------------------------------------------------------------

struct Notification {
    // Delivery needs a frame later than this one as well as the due time, so even a zero delay
    // never fires in the frame that posted it.
    uint64_t postedFrame = 0;
    double due = 0;
    uint64_t sequence = 0;
    std::function<void()> fire;
};

// The ad on screen with what the front end must not see: the outcome drawn in advance and the
// callback that will receive it.
struct Showing {
    ShowingAdState state;
    uint64_t openedFrame = 0;
    AdShowOutcome outcome = AdShowOutcome::Complete;
    std::function<void(AdShowOutcome)> finish;
    bool closedByPlayer = false;
};

// Stops a throwing handler from ending the frame or keeping the handlers after it from running.
void Guarded(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ads: a notification handler threw: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "ads: a notification handler threw\n");
    }
}

// Without a current world this is 0, as is Now(), so things posted before a world exists become
// eligible from frame 1.
uint64_t CurrentFrame() {
    World* world = World::Current();
    return world ? world->Clock().frameCount : 0;
}

class AdPump : public FrameSystem {
public:
    void BeginFrame(World& world) override;
    // The notification sequence and the banner id counter keep counting across installs, so an id
    // held from an earlier install cannot match a new banner.
    void Reset(const AdSimulatorSettings& newSettings) {
        settings = newSettings;
        queue.clear();
        showing.reset();
        banners.clear();
        // Distinct sequences per network from the one seed.
        rng[0].seed(settings.seed * 2 + 1);
        rng[1].seed(settings.seed * 2 + 2);
    }

    AdSimulatorSettings settings;
    std::mt19937_64 rng[2];
    std::vector<Notification> queue;
    std::vector<Notification> due;  // scratch, reused
    uint64_t sequence = 0;
    std::optional<Showing> showing;
    std::vector<BannerState> banners;
    uint64_t nextBannerId = 1;
    bool playerCloses = false;  // not reset by an install: the front end's choice
};

AdPump& Pump() {
    static AdPump pump;
    return pump;
}

// Ends the showing ad before looking at the queue. Whatever its finish callback posts carries the
// current frame number and therefore waits for a later frame.
void AdPump::BeginFrame(World& world) {
    const FrameClock& clock = world.Clock();
    // An ad watched to its end waits for the player's close when a front end asks for it.
    const bool waiting = showing && playerCloses && !showing->closedByPlayer &&
                         showing->outcome == AdShowOutcome::Complete;
    // An ad never closes in the frame that opened it, even with showSeconds 0. Only a Complete
    // outcome waits for the player; Skip and Fail end on time in either mode.
    if (showing && !waiting && clock.frameCount > showing->openedFrame &&
        clock.realTime >= showing->state.closesAt) {
        // Moved out and cleared before the callback runs, so the callback can open the next ad;
        // otherwise Open would still find this one and refuse.
        Showing ended = std::move(*showing);
        showing.reset();
        if (ended.finish) Guarded([&] { ended.finish(ended.outcome); });
    }
    if (queue.empty()) return;
    due.clear();
    // Split in place, keeping the order of what waits: no allocation in a frame.
    size_t kept = 0;
    // `kept` counts the waiting entries, which slide down over the gaps. With A waiting, B due and
    // C waiting, A stays put, B moves to `due` and C moves to slot 1, leaving kept = 2. The index
    // test avoids moving an entry onto itself.
    for (size_t i = 0; i < queue.size(); ++i) {
        if (clock.frameCount > queue[i].postedFrame && clock.realTime >= queue[i].due)
            due.push_back(std::move(queue[i]));
        else if (kept++ != i)
            queue[kept - 1] = std::move(queue[i]);
    }
    // Drops the moved-from tail, which would otherwise be delivered later as empty functions.
    queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(kept), queue.end());
    if (due.empty()) return;
    // Earliest due time first. std::sort is not stable, so the sequence number is what keeps
    // posting order among equal times.
    std::sort(due.begin(), due.end(), [](const Notification& a, const Notification& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    // Taken out of the queue first: a handler may post more, which wait for a later frame.
    for (Notification& n : due) Guarded(n.fire);
    // Destroys the handlers and what they captured, while the vector keeps its capacity for the
    // next frame.
    due.clear();
}

}  // namespace

std::string_view AdKindName(AdKind kind) {
    const int k = static_cast<int>(kind);
    return k >= 0 && k < kAdKindCount ? kKindKeys[k] : "";
}

std::string_view AdNetworkName(AdNetworkId network) {
    return network == AdNetworkId::Admob ? "admob" : "unity";
}

// Works on a local copy and assigns `out` only at the end, so a failure halfway changes nothing.
bool AdSimulatorSettings::Parse(const nlohmann::json& section, AdSimulatorSettings& out,
                                std::vector<std::string>& errors) {
    AdSimulatorSettings parsed;
    if (section.is_null()) {
        out = parsed;
        return true;
    }
    // The caller's list may already hold lines, so success means that none were added, not that
    // the list is empty.
    const size_t before = errors.size();
    SettingsReader reader(errors);
    if (reader.Object(section, "ads", {"seed", "admob", "unity"})) {
        if (auto it = section.find("seed"); it != section.end()) {
            // Parsed JSON stores non-negative integers as unsigned, but an object built in code
            // from an int holds a signed one; both are accepted. A float such as 5.0 is not.
            if (it->is_number_unsigned())
                parsed.seed = it->get<uint64_t>();
            else if (it->is_number_integer() && it->get<int64_t>() >= 0)
                parsed.seed = static_cast<uint64_t>(it->get<int64_t>());
            else
                reader.Error("ads.seed", "expected a non-negative integer, got " +
                                             SettingsReader::Describe(*it));
        }
        reader.Network(section, "admob", false, parsed.admob, parsed);
        reader.Network(section, "unity", true, parsed.unity, parsed);
    }
    if (errors.size() != before) return false;
    out = std::move(parsed);
    return true;
}

const AdSimulatorSettings& AdSimulators::Settings() {
    return Pump().settings;
}

const ShowingAdState* AdSimulators::ShowingAd() {
    return Pump().showing ? &Pump().showing->state : nullptr;
}

// Only marks the ad; the next eligible BeginFrame ends it and calls finish. With closesAt 10,
// closing at 7 turns Complete into Skip and sets closesAt to 7, while closing at 12 keeps Complete
// and 10. A drawn Fail stays Fail.
void AdSimulators::CloseShowingAd() {
    auto& showing = Pump().showing;
    if (!showing) return;
    if (Now() < showing->state.closesAt && showing->outcome == AdShowOutcome::Complete)
        showing->outcome = AdShowOutcome::Skip;
    showing->state.closesAt = std::min(showing->state.closesAt, Now());
    showing->closedByPlayer = true;
}

void AdSimulators::PlayerClosesAds(bool on) {
    Pump().playerCloses = on;
}

bool AdSimulators::PlayerClosesAds() {
    return Pump().playerCloses;
}

// A view into the pump's vector: adding or removing a banner, or a new install, invalidates it.
std::span<const BannerState> AdSimulators::Banners() {
    return Pump().banners;
}

size_t AdSimulators::VisibleBannerCount() {
    const auto& b = Pump().banners;
    return static_cast<size_t>(
        std::count_if(b.begin(), b.end(), [](const BannerState& s) { return s.visible; }));
}

size_t AdSimulators::PendingNotifications() {
    return Pump().queue.size();
}

// A negative delay counts as 0, so a notification is never due before the moment it was posted.
void AdSimulators::Post(double delaySeconds, std::function<void()> notification) {
    AdPump& pump = Pump();
    pump.queue.push_back({CurrentFrame(), Now() + std::max(0.0, delaySeconds), ++pump.sequence,
                          std::move(notification)});
}

// The shift leaves an integer below 2^53, so the scaled result can reach 0 but never 1. Each call
// advances the network's sequence, so adding or reordering calls changes every later result.
double AdSimulators::Draw(AdNetworkId network) {
    // 53 random bits: the same value on every standard library.
    return static_cast<double>(Pump().rng[static_cast<int>(network)]() >> 11) * 0x1.0p-53;
}

// Lays the weights end to end and sees where the draw falls. With complete 2, skip 1 and fail 1
// the total is 4: a draw of 0.6 gives 2.4, past 2 but below 3, hence Skip.
AdShowOutcome AdSimulators::DrawOutcome(AdNetworkId network, const AdKindBehaviour& b) {
    const double total = b.complete + b.skip + b.fail;
    const double x = Draw(network) * total;
    if (x < b.complete) return AdShowOutcome::Complete;
    if (x < b.complete + b.skip) return AdShowOutcome::Skip;
    return AdShowOutcome::Fail;
}

// The two networks share a single screen slot. When this returns false, `finish` is dropped
// without being called, so the caller must report the refusal itself.
bool AdSimulators::Open(ShowingAdState state, AdShowOutcome outcome,
                        std::function<void(AdShowOutcome)> finish) {
    AdPump& pump = Pump();
    if (pump.showing) return false;
    pump.showing = Showing{std::move(state), CurrentFrame(), outcome, std::move(finish)};
    return true;
}

// Overwrites any id the caller set. Ids start at 1, so the default 0 never matches a banner held
// here.
uint64_t AdSimulators::AddBanner(BannerState state) {
    AdPump& pump = Pump();
    state.id = pump.nextBannerId++;
    pump.banners.push_back(std::move(state));
    return pump.banners.back().id;
}

// The pointer goes straight into the vector, so use it before the next AddBanner or RemoveBanner
// and store the id instead.
BannerState* AdSimulators::FindBanner(uint64_t id) {
    for (BannerState& b : Pump().banners)
        if (b.id == id) return &b;
    return nullptr;
}

void AdSimulators::RemoveBanner(uint64_t id) {
    auto& b = Pump().banners;
    b.erase(std::remove_if(b.begin(), b.end(), [&](const BannerState& s) { return s.id == id; }),
            b.end());
}

double AdSimulators::Now() {
    World* world = World::Current();
    return world ? world->Clock().realTime : 0.0;
}

void InstallAdSimulators(World& world) {
    InstallAdSimulators(world, PlatformSettings::Section("ads"));
}

// Settings are parsed before any state is touched, so when this throws, an earlier install keeps
// running as it was.
void InstallAdSimulators(World& world, const nlohmann::json& config) {
    AdSimulatorSettings settings;
    std::vector<std::string> errors;
    if (!AdSimulatorSettings::Parse(config, settings, errors)) {
        std::string message = "invalid ad simulator settings:";
        for (const std::string& e : errors) message += "\n  " + e;
        throw std::invalid_argument(message);
    }
    AdPump& pump = Pump();
    pump.Reset(settings);
    admob::MobileAds::ResetSimulator();
    unityads::Advertisement::ResetSimulator();
    // Removed before being added because the pump is one static object: a repeated install would
    // otherwise register it twice in the same world.
    world.RemoveSystem(&pump);
    world.AddSystem(&pump);
    // The ads take their presses before the UI, in a window or headless alike.
    UIEvents::Interceptor(&AdOverlay::Shared());
}

}  // namespace platform

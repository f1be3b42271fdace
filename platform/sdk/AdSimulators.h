#pragma once
// The two ad network SDKs are simulators (admob/AdmobSdk.h, unityads/UnityAdsSdk.h). This
// header holds what they share: their behaviour settings, the notification queue that
// delivers every SDK notification on the main loop, and the screen state a front end draws
// (the full-screen ad on screen, the banners).
//
// Every notification is queued and delivered at the start of a later frame (BeginFrame of
// the installed pump), never inside the call that caused it; a delay counts real time, so
// ads keep loading and closing at time scale 0. Outcomes are drawn from one seeded random
// sequence per network, so a headless run with the same calls repeats exactly.
//
// Settings: the "ads" section of the settings file, every key optional:
//   {
//     "seed": 1,                                   non-negative integer
//     "admob": {
//       "initSeconds": 0.5, "initFailRate": 0,     a failed Admob initialisation never
//                                                  reports completion
//       "appOpen": KIND, "interstitial": KIND, "rewarded": KIND,
//       "rewardedInterstitial": KIND, "banner": KIND
//     },
//     "unity": {
//       "initSeconds": 0.5, "initFailRate": 0,     a failed Unity initialisation reports
//                                                  the failure
//       "interstitial": KIND, "rewarded": KIND, "banner": KIND,
//       "placements": { "<placement id>": "interstitial" | "rewarded" }
//     }
//   }
//   KIND = { "fillRate": 1,       chance that a load succeeds, 0..1
//            "loadSeconds": 1,    real seconds a load takes
//            "showSeconds": 5,    real seconds a full-screen ad stays open
//            "complete": 1, "skip": 0, "fail": 0 }   relative weights of what a show does:
//                                 watched to the end, closed early (no reward), or failed
//                                 to show at all
// A Unity placement not named under "placements" is rewarded when its id contains
// "rewarded" in any case, else an interstitial. Unknown keys, wrong types and values out of
// range are errors; each error line names the key ("ads.admob.rewarded.fillRate: ...").

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class World;

enum class AdKind : int { AppOpen, Interstitial, Rewarded, RewardedInterstitial, Banner };
inline constexpr int kAdKindCount = 5;
std::string_view AdKindName(AdKind kind);

enum class AdShowOutcome : int { Complete, Skip, Fail };

struct AdKindBehaviour {
    double fillRate = 1;
    double loadSeconds = 1;
    double showSeconds = 5;
    double complete = 1;
    double skip = 0;
    double fail = 0;
};

struct AdNetworkBehaviour {
    double initSeconds = 0.5;
    double initFailRate = 0;
    AdKindBehaviour kinds[kAdKindCount];
    const AdKindBehaviour& Kind(AdKind kind) const { return kinds[static_cast<int>(kind)]; }
};

struct AdSimulatorSettings {
    uint64_t seed = 1;
    AdNetworkBehaviour admob;
    AdNetworkBehaviour unity;
    std::map<std::string, AdKind, std::less<>> unityPlacements;

    // Fills `out` from an "ads" section (null: the defaults). False, with one line per
    // problem in `errors`, when the section is not valid; `out` is then left as it was.
    static bool Parse(const nlohmann::json& section, AdSimulatorSettings& out,
                      std::vector<std::string>& errors);
};

enum class AdNetworkId : int { Admob, Unity };
std::string_view AdNetworkName(AdNetworkId network);

// The full-screen ad on screen, for a front end to draw.
struct ShowingAdState {
    AdNetworkId network = AdNetworkId::Admob;
    AdKind kind = AdKind::Interstitial;
    std::string unitId;
    double openedAt = 0;  // real time
    double closesAt = 0;  // real time it closes by itself
};

// A banner the SDKs hold (created, loaded or not), for a front end to draw.
struct BannerState {
    uint64_t id = 0;
    AdNetworkId network = AdNetworkId::Admob;
    std::string unitId;
    int width = 0;  // density-independent size units
    int height = 0;
    int positionCode = 0;  // the network's own position numbering
    bool loaded = false;
    bool visible = false;  // loaded and not hidden: on screen
};

class AdSimulators {
public:
    // --- For front ends and tests --------------------------------------------------------
    static const AdSimulatorSettings& Settings();
    // The full-screen ad on screen, or null.
    static const ShowingAdState* ShowingAd();
    // The player closes the ad on screen; it closes at the next frame, and a rewarded ad
    // closed before its time counts as skipped. Nothing when no ad is showing.
    static void CloseShowingAd();
    // On (a window run): an ad watched to its end stays on screen until CloseShowingAd,
    // as a player taps its close button. Off (the default, headless runs and tests): it
    // closes by itself after showSeconds. Kept across installs.
    static void PlayerClosesAds(bool on);
    static bool PlayerClosesAds();
    static std::span<const BannerState> Banners();
    // The banners on screen now.
    static size_t VisibleBannerCount();
    // Notifications waiting for delivery.
    static size_t PendingNotifications();

    // --- For the SDK simulators ----------------------------------------------------------
    // Queues a notification for a later frame, at least `delaySeconds` of real time from now.
    static void Post(double delaySeconds, std::function<void()> notification);
    // The network's next draw, uniform in [0, 1).
    static double Draw(AdNetworkId network);
    // A draw against the kind's weights.
    static AdShowOutcome DrawOutcome(AdNetworkId network, const AdKindBehaviour& behaviour);
    // Puts the ad on screen; `finish(outcome)` runs at a later frame when it closes (by
    // itself after showSeconds, or early through CloseShowingAd). False when an ad is already
    // on screen.
    static bool Open(ShowingAdState state, AdShowOutcome outcome,
                     std::function<void(AdShowOutcome)> finish);
    static uint64_t AddBanner(BannerState state);
    static BannerState* FindBanner(uint64_t id);
    static void RemoveBanner(uint64_t id);
    static double Now();
};

// Installs the pump into the world's frame with the settings of the "ads" section (or the
// given configuration object), dropping every notification, ad and banner of an earlier
// install. Throws std::invalid_argument listing every problem when the settings are invalid.
void InstallAdSimulators(World& world);
void InstallAdSimulators(World& world, const nlohmann::json& config);

}  // namespace platform

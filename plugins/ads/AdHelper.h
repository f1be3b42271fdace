#pragma once
// The game's only way to ask for ads. Every call is safe without an ads manager (it then does
// nothing, calls no callback, and reports no banner, no gameplay placement and a 180 s
// interval). The two banner kinds are kept apart: showing one hides the other first.

#include <functional>

#include "plugins/ads/models/AdEvent.h"
#include "plugins/ads/models/AdEventData.h"

class AdHelper {
public:
    AdHelper() = delete;

    // The manager exists and its standard banner has loaded and is not hidden.
    static bool isShowingTopBanner();
    static void ShowTopBanner();
    static void HideTopBanner();
    static void ShowAdaptiveBanner();
    static void HideAdaptiveBanner();
    static void HideBanner();

    // Shows the placement's interstitial when some network has one ready (its close or
    // completion then runs onSuccess); with none ready runs onSuccess at once.
    static void ShowInterstitial(Halvo::AdPlugin::Models::AdEvent adEvent,
                                 std::function<void()> onSuccess = {});
    // Rewarded, else rewarded interstitial, else an interstitial under placement Rewarded
    // (which rewards on close), else a message on the top bar.
    static void ShowRewardedAd(std::function<void()> onSuccess, std::function<void()> onFailure);
    // At most once per app run; when no ad is shown, onClose runs at once.
    static void ShowAppOpen(std::function<void()> onClose = {});

    // The configuration entry of placement Gameplay, or null. Valid until the next load.
    static const Halvo::AdPlugin::Models::AdEventData* GameplayAdData();
    // Seconds between gameplay ads.
    static float GameplayIntervalTime();

    static constexpr float kDefaultGameplayInterval = 180;
    static constexpr const char* kRewardedNotAvailable =
        "Sorry! Rewarded Ad is not availabled right now.";
};

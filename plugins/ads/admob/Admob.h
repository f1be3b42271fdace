#pragma once
// The Admob network adapter: initialises the SDK, then loads one ad of each full-screen kind
// (half a second apart) through its unit components, which reload after each use. The
// manager reads their ready flags and calls their show operations.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/sdk/admob/AdmobSdk.h"
#include "plugins/ads/admob/AdaptiveBanner.h"
#include "plugins/ads/admob/AdmobAppOpen.h"
#include "plugins/ads/admob/AdmobBanner.h"
#include "plugins/ads/admob/AdmobIntersitial.h"
#include "plugins/ads/admob/AdmobRewarded.h"
#include "plugins/ads/admob/AdmobRewardedInterstitial.h"
#include "plugins/ads/models/AdvertisementData.h"
#include "plugins/analytics/GameEvent.h"

namespace Halvo::AdPlugin::GoogleAdmob {

class Admob : public platform::Component {
    TB_CLASS(Admob, platform::Component)

    // The unit components, set in the scene.
    platform::Handle<AdmobAppOpen> appOpen;
    platform::Handle<AdmobBanner> banner;
    platform::Handle<AdaptiveBanner> admobAdaptiveBanner;
    platform::Handle<AdmobIntersitial> intersitial;
    platform::Handle<AdmobRewarded> rewarded;
    platform::Handle<AdmobRewardedInterstitial> rewardedInterstitial;

    AdmobAppOpen* AppOpen() const { return appOpen.Get(); }
    AdmobBanner* Banner() const { return banner.Get(); }
    AdaptiveBanner* AdmobAdaptiveBanner() const { return admobAdaptiveBanner.Get(); }
    AdmobIntersitial* Interstitial() const { return intersitial.Get(); }
    AdmobRewarded* Rewarded() const { return rewarded.Get(); }
    AdmobRewardedInterstitial* RewardedInterstitial() const { return rewardedInterstitial.Get(); }
    bool Initialized() const { return initialized; }
    const std::vector<std::string>& DeviceIds() const { return deviceIds; }

    // Applies the request configuration and initialises the SDK; the frame after it
    // completes, looks up the four unit entries and starts loading.
    void Initialize();
    // A fresh request carrying the one targeting keyword.
    static platform::admob::AdRequest CreateAdRequest();
    // Posts an analytics event when the analytics component exists.
    static void PostAnalytics(AnalyticPlugin::GameEvent gameEvent);

    static constexpr const char* kKeyword = "unity-admob-sample";

private:
    platform::Routine InitializeCompleteTimed();
    platform::Routine LoadAdsTimed();

    std::optional<Models::AdvertisementData> appOpenData;
    std::optional<Models::AdvertisementData> interstitialData;
    std::optional<Models::AdvertisementData> rewardedData;
    std::optional<Models::AdvertisementData> rewardedInterstitialData;
    bool initialized = false;
    std::vector<std::string> deviceIds{"SIMULATOR"};
};

}  // namespace Halvo::AdPlugin::GoogleAdmob

#pragma once
// The Unity network adapter: initialises the SDK with the configuration's game id (again at
// once after each failure, without limit), then loads the banner, the interstitial and the
// rewarded ad half a second apart. Uses only the first id of each unit entry.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "plugins/ads/models/AdvertisementData.h"
#include "plugins/ads/models/BannerData.h"
#include "plugins/ads/unity/UnityBanner.h"
#include "plugins/ads/unity/UnityInterstitial.h"
#include "plugins/ads/unity/UnityRewarded.h"

namespace Halvo::AdPlugin::Unity {

class UnityAds : public platform::Component {
    TB_CLASS(UnityAds, platform::Component)

    // The unit components, set in the scene.
    platform::Handle<UnityBanner> banner;
    platform::Handle<UnityInterstitial> interstitial;
    platform::Handle<UnityRewarded> rewarded;

    UnityBanner* Banner() const { return banner.Get(); }
    UnityInterstitial* Interstitial() const { return interstitial.Get(); }
    UnityRewarded* Rewarded() const { return rewarded.Get(); }
    bool Initialized() const { return initialized; }
    bool InterstitialAvailable() const { return interstitial && interstitial->IsAvailable(); }
    bool RewardedAvailable() const { return rewarded && rewarded->IsAvailable(); }
    const std::string& AppId() const { return appId; }

    void Load(std::string appId, std::vector<Models::AdvertisementData> advertisementData,
              Models::UnityBannerData bannerData);
    // Initialises again with the stored values.
    void Load();

private:
    platform::Routine InitializeAds();

    std::string appId;
    std::vector<Models::AdvertisementData> advertisementData;
    Models::UnityBannerData bannerData;
    bool initialized = false;
};

}  // namespace Halvo::AdPlugin::Unity

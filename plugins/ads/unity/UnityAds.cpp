/*
 * Brings up the Unity Ads SDK and then fills the unit components in turn. The Load with arguments
 * stores the settings and starts initialisation; the success callback sets the initialized flag
 * and starts InitializeAds, which hands the banner its stored settings and fetches the other
 * entries from the ads manager.
 */
#include "plugins/ads/unity/UnityAds.h"

#include "platform/sdk/unityads/UnityAdsSdk.h"
#include "plugins/ads/HalvoAdsHandler.h"

namespace Halvo::AdPlugin::Unity {

using Manager::HalvoAdsHandler;
using Models::AdUnit;

// Load is overloaded, so the cast picks the version without arguments.
void UnityAds::Reflect(platform::ClassBuilder<UnityAds>& b) {
    b.Field<&UnityAds::banner>("banner")
        .Field<&UnityAds::interstitial>("interstitial")
        .Field<&UnityAds::rewarded>("rewarded")
        .Method<static_cast<void (UnityAds::*)()>(&UnityAds::Load)>("Load");
}
TB_REGISTER_CLASS(UnityAds)

void UnityAds::Load(std::string id, std::vector<Models::AdvertisementData> data,
                    Models::UnityBannerData bannerSettings) {
    appId = std::move(id);
    advertisementData = std::move(data);
    bannerData = std::move(bannerSettings);
    Load();
}

void UnityAds::Load() {
    platform::Handle<UnityAds> self = this;
    platform::unityads::InitializationListener listener;
    listener.OnInitializationComplete = [self] {
        UnityAds* ads = self.Get();
        if (!ads) return;
        ads->initialized = true;
        ads->StartRoutine(ads->InitializeAds());
    };
    listener.OnInitializationFailed = [self](platform::unityads::UnityAdsInitializationError,
                                             const std::string&) {
        UnityAds* ads = self.Get();
        if (!ads) return;
        ads->initialized = false;
        ads->Load();
    };
    // The false leaves test mode off.
    platform::unityads::Advertisement::Initialize(appId, false, std::move(listener));
}

platform::Routine UnityAds::InitializeAds() {
    // With a wait of half a second, counted from initialisation, the banner loads at about 0.5 s,
    // the interstitial at 1 s and the rewarded ad at 1.5 s.
    co_await HalvoAdsHandler::waitTime;
    if (banner) banner->Load(bannerData);
    co_await HalvoAdsHandler::waitTime;
    HalvoAdsHandler* manager = HalvoAdsHandler::Instance.Get();
    if (const auto* entry =
            manager ? manager->GetUnityAdverstiementData(AdUnit::Interstitial) : nullptr;
        entry && interstitial)
        interstitial->Load(*entry);
    co_await HalvoAdsHandler::waitTime;
    // Looked up again because the manager may go away during the wait; without it or an entry,
    // this unit is skipped.
    manager = HalvoAdsHandler::Instance.Get();
    if (const auto* entry =
            manager ? manager->GetUnityAdverstiementData(AdUnit::Rewarded) : nullptr;
        entry && rewarded)
        rewarded->Load(*entry);
}

}  // namespace Halvo::AdPlugin::Unity

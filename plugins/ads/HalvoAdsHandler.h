#pragma once
// The ad mediation point. At start it downloads the configuration for this app's package
// (falling back to the packaged "Advertisement" document), then starts both network
// adapters. Afterwards it answers which ad kinds are ready and turns a show request for a
// placement into one show call on the first listed network that has an ad ready. It never
// loads ads itself: the adapters do. Survives scene loads; reached through Instance.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "plugins/ads/models/AdEvent.h"
#include "plugins/ads/models/AdNetwork.h"
#include "plugins/ads/models/HalvoAdsData.h"

namespace Halvo::AdPlugin::GoogleAdmob {
class Admob;
}
namespace Halvo::AdPlugin::Unity {
class UnityAds;
}

namespace Halvo::AdPlugin::Manager {

class HalvoAdsHandler : public platform::Component {
    TB_CLASS(HalvoAdsHandler, platform::Component)

    static platform::Handle<HalvoAdsHandler> Instance;
    // The real-time half second every routine of the plugin waits in its polling steps.
    static const platform::WaitForSecondsRealtime waitTime;

    // The loaded configuration; null until the first successful load.
    std::shared_ptr<Models::HalvoAdsData> AdConfig;
    // The two network adapters, set in the scene.
    platform::Handle<GoogleAdmob::Admob> admobAds;
    platform::Handle<Unity::UnityAds> unityAds;

    void Awake() override;
    void Start() override;

    GoogleAdmob::Admob* GoogleAdmob() const;
    Unity::UnityAds* UnityAd() const;
    bool IsDownloaded() const { return isDownloaded; }
    // The preference key the fetched configuration text passes through.
    const std::string& AdsDataKey() const { return adsData; }

    // Fetches and parses the configuration again, then restarts the networks.
    void Download();
    // Starts the networks once a configuration is loaded.
    void Initialize();

    // First entry of that name, or null (also while nothing is loaded).
    const Models::AdEventData* GetAdEvent(Models::AdEvent adEvent) const;
    const Models::AdvertisementData* GetAdmobAdverstisementData(Models::AdUnit adUnit) const;
    const Models::AdvertisementData* GetUnityAdverstiementData(Models::AdUnit adUnit) const;

    bool IsAppOpenAvailable() const;
    bool IsInterstitialAvailable() const;
    bool IsRewardedAdAvailable() const;
    bool IsRewardedInterstitialAvailable() const;
    bool IsBannerShowing() const;
    bool IsAdaptiveBannerShowing() const;

    void ShowAppOpen(std::function<void()> onClose);
    void ShowInterstitial(Models::AdEvent adEvent, std::function<void()> onSuccess = {});
    void ShowRewardedAd(std::function<void()> onRewardSuccess,
                        std::function<void()> onRewardFailure = {});
    void ShowRewardedInterstitial(std::function<void()> onRewardSuccess,
                                  std::function<void()> onRewardFailure = {});
    void ShowBanner();
    void HideBanner();
    void ShowAdaptiveBanner();
    void HideAdaptiveBanner();

    static constexpr const char* kConfigPath = "Morvelkit/main/Advertisement/";
    static constexpr const char* kPackagedResource = "Advertisement";

private:
    platform::Routine DownloadTimed();
    platform::Routine InitializeTimed();
    platform::Routine ShowBannerTimed();

    bool isDownloaded = false;
    // Counts HideBanner calls: a banner routine still waiting when one comes gives up.
    unsigned bannerHides = 0;
    std::string adsData = "adsData";
    std::function<void()> onRewardSuccess;
    std::function<void()> onRewardFailure;
};

}  // namespace Halvo::AdPlugin::Manager

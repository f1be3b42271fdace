/*
 * Brings the SDK up and hands the full-screen units their first ids. Control runs from Initialize
 * through the SDK's completion callback into one routine that copies the unit entries out of the
 * manager, then into a second that passes them to the units one after another. Banners are not
 * loaded here. The two static helpers serve the unit components.
 */
#include "plugins/ads/admob/Admob.h"

#include "plugins/ads/HalvoAdsHandler.h"
#include "plugins/analytics/HalvoAnalytics.h"

namespace Halvo::AdPlugin::GoogleAdmob {

using Manager::HalvoAdsHandler;
using Models::AdUnit;

void Admob::Reflect(platform::ClassBuilder<Admob>& b) {
    b.Field<&Admob::appOpen>("appOpen")
        .Field<&Admob::banner>("banner")
        .Field<&Admob::admobAdaptiveBanner>("admobAdaptiveBanner")
        .Field<&Admob::intersitial>("intersitial")
        .Field<&Admob::rewarded>("rewarded")
        .Field<&Admob::rewardedInterstitial>("rewardedInterstitial")
        .Method<&Admob::Initialize>("Initialize");
}
TB_REGISTER_CLASS(Admob)

platform::admob::AdRequest Admob::CreateAdRequest() {
    return platform::admob::AdRequest{{kKeyword}};
}

void Admob::PostAnalytics(AnalyticPlugin::GameEvent gameEvent) {
    if (auto* analytics = AnalyticPlugin::HalvoAnalytics::Instance.Get())
        analytics->PostEvent(gameEvent);
}

void Admob::Initialize() {
    platform::admob::RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment =
        platform::admob::TagForChildDirectedTreatment::Unspecified;
    configuration.testDeviceIds = deviceIds;
    // Set ahead of initialising, so it is in place before the first ad request, which comes only
    // after the completion callback.
    platform::admob::MobileAds::SetRequestConfiguration(std::move(configuration));
    platform::Handle<Admob> self = this;
    platform::admob::MobileAds::Initialize([self](platform::admob::InitializationStatus) {
        if (Admob* admob = self.Get()) admob->StartRoutine(admob->InitializeCompleteTimed());
    });
}

platform::Routine Admob::InitializeCompleteTimed() {
    // The SDK's completion is carried over to the next frame before anything changes.
    co_await platform::NextFrame{};
    initialized = true;
    // Hands back a copy rather than the manager's pointer: the loading routine reads the entries
    // across its waits, and a new download may replace the configuration meanwhile. Without a
    // manager or an entry the result is empty and that kind is not loaded.
    auto lookUp = [](AdUnit unit) -> std::optional<Models::AdvertisementData> {
        HalvoAdsHandler* manager = HalvoAdsHandler::Instance.Get();
        const Models::AdvertisementData* data =
            manager ? manager->GetAdmobAdverstisementData(unit) : nullptr;
        if (!data) return std::nullopt;
        return *data;
    };
    appOpenData = lookUp(AdUnit::AppOpen);
    interstitialData = lookUp(AdUnit::Interstitial);
    rewardedData = lookUp(AdUnit::Rewarded);
    rewardedInterstitialData = lookUp(AdUnit::RewardedInterstitial);
    StartRoutine(LoadAdsTimed());
}

platform::Routine Admob::LoadAdsTimed() {
    // A missing entry or component skips only its own load; the waits still run, so the rewarded
    // interstitial starts after three of them, 1.5 seconds in.
    if (appOpenData && appOpen) appOpen->Load(appOpenData->Ids);
    co_await HalvoAdsHandler::waitTime;
    if (interstitialData && intersitial) intersitial->Load(interstitialData->Ids);
    co_await HalvoAdsHandler::waitTime;
    if (rewardedData && rewarded) rewarded->Load(rewardedData->Ids);
    co_await HalvoAdsHandler::waitTime;
    if (rewardedInterstitialData && rewardedInterstitial)
        rewardedInterstitial->Load(rewardedInterstitialData->Ids);
}

}  // namespace Halvo::AdPlugin::GoogleAdmob

/*
 * Requests a rewarded-interstitial ad, holds it and routes its result to the caller's success or
 * failure callback. Load starts the request, and its answer sets the ad and subscribes to it;
 * showing uses that ad and then goes back to Load with the stored ids.
 */
#include "plugins/ads/admob/AdmobRewardedInterstitial.h"

#include "plugins/ads/admob/Admob.h"

namespace Halvo::AdPlugin::GoogleAdmob {

using namespace platform::admob;

void AdmobRewardedInterstitial::Reflect(platform::ClassBuilder<AdmobRewardedInterstitial>&) {}
TB_REGISTER_CLASS(AdmobRewardedInterstitial)

bool AdmobRewardedInterstitial::IsAvailable() const {
    return rewardedInterstitialAd && rewardedInterstitialAd->CanShowAd();
}

void AdmobRewardedInterstitial::Load(std::vector<std::string> newIds) {
    const std::string* id = NextId(std::move(newIds));
    if (rewardedInterstitialAd) rewardedInterstitialAd->Destroy();
    if (!id) return;
    platform::Handle<AdmobRewardedInterstitial> self = this;
    RewardedInterstitialAd::Load(
        *id, Admob::CreateAdRequest(),
        [self](std::shared_ptr<RewardedInterstitialAd> ad, std::optional<AdError> error) {
            AdmobRewardedInterstitial* unit = self.Get();
            // A failed load leaves the earlier pointer in place and starts no new request; the
            // next one comes with a later Load or show.
            if (!unit || error || !ad) return;
            unit->rewardedInterstitialAd = ad;
            unit->Subscribe(*ad);
        });
}

void AdmobRewardedInterstitial::Subscribe(RewardedInterstitialAd& ad) {
    platform::Handle<AdmobRewardedInterstitial> self = this;
    ad.OnAdFullScreenContentFailed = [self](AdError) {
        if (AdmobRewardedInterstitial* unit = self.Get())
            if (auto failure = unit->onFailure) failure();
    };
}

void AdmobRewardedInterstitial::ShowRewardedInterstitialAd(std::function<void()> success,
                                                           std::function<void()> failure) {
    // Stored first, because the branch without an ad runs the stored onFailure. A later show
    // replaces both callbacks, and the failure event reads the one set at that moment.
    onSuccess = std::move(success);
    onFailure = std::move(failure);
    if (!IsAvailable()) {
        if (auto callback = onFailure) callback();
        Load(ids);
        return;
    }
    ShowForReward(*rewardedInterstitialAd, this, &AdmobRewardedInterstitial::onSuccess,
                  &AdmobRewardedInterstitial::onFailure);
    Load(ids);
}

}  // namespace Halvo::AdPlugin::GoogleAdmob

/*
 * Holds one rewarded ad at a time and turns its outcome into a stored success or failure callback.
 * Load requests an ad and Subscribe wires its events; a show stores the caller's callbacks, passes
 * them on as members and then loads again. Load answers and show failures reach the unit through a
 * handle, as it may be gone by then.
 */
#include "plugins/ads/admob/AdmobRewarded.h"

#include "plugins/ads/admob/Admob.h"

namespace Halvo::AdPlugin::GoogleAdmob {

using namespace platform::admob;

void AdmobRewarded::Reflect(platform::ClassBuilder<AdmobRewarded>&) {}
TB_REGISTER_CLASS(AdmobRewarded)

bool AdmobRewarded::IsAvailable() const {
    return admobRewarded && admobRewarded->CanShowAd();
}

void AdmobRewarded::Load(std::vector<std::string> newIds) {
    const std::string* id = NextId(std::move(newIds));
    // The held ad is released even when no id follows. The pointer stays set, so IsAvailable asks
    // CanShowAd as well.
    if (admobRewarded) admobRewarded->Destroy();
    if (!id) return;
    platform::Handle<AdmobRewarded> self = this;
    RewardedAd::Load(*id, Admob::CreateAdRequest(),
                     [self](std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
                         AdmobRewarded* unit = self.Get();
                         if (!unit || error || !ad) return;
                         unit->admobRewarded = ad;
                         unit->Subscribe(*ad);
                     });
}

void AdmobRewarded::Subscribe(RewardedAd& ad) {
    platform::Handle<AdmobRewarded> self = this;
    ad.OnAdFullScreenContentOpened = [] {
        Admob::PostAnalytics(AnalyticPlugin::GameEvent::RewardedAdShown);
    };
    ad.OnAdFullScreenContentFailed = [self](AdError) {
        // Runs a copy, because the callback may ask for another show and so replace
        // onRewardFailure while it runs.
        if (AdmobRewarded* unit = self.Get())
            if (auto failure = unit->onRewardFailure) failure();
    };
}

void AdmobRewarded::ShowAdmobRewarded(std::function<void()> success,
                                      std::function<void()> failure) {
    onRewardSuccess = std::move(success);
    onRewardFailure = std::move(failure);
    if (!IsAvailable()) {
        if (auto callback = onRewardFailure) callback();
        Load(ids);
        return;
    }
    ShowForReward(*admobRewarded, this, &AdmobRewarded::onRewardSuccess,
                  &AdmobRewarded::onRewardFailure);
    Load(ids);
}

}  // namespace Halvo::AdPlugin::GoogleAdmob

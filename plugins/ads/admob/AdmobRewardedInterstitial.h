#pragma once
// The Admob network's rewarded-interstitial unit: like the rewarded unit (closed early counts
// as failed), asked without a readiness test; with no ad it reports failure itself and loads
// again.

#include <functional>
#include <memory>

#include "platform/sdk/admob/AdmobSdk.h"
#include "plugins/ads/admob/AdmobFullScreenUnit.h"

namespace Halvo::AdPlugin::GoogleAdmob {

class AdmobRewardedInterstitial : public AdmobFullScreenUnit {
    TB_CLASS(AdmobRewardedInterstitial, AdmobFullScreenUnit)

    bool IsAvailable() const;
    void Load(std::vector<std::string> ids);
    void ShowRewardedInterstitialAd(std::function<void()> onSuccess,
                                    std::function<void()> onFailure);

private:
    void Subscribe(platform::admob::RewardedInterstitialAd& ad);

    std::shared_ptr<platform::admob::RewardedInterstitialAd> rewardedInterstitialAd;
    std::function<void()> onSuccess;
    std::function<void()> onFailure;
};

}  // namespace Halvo::AdPlugin::GoogleAdmob

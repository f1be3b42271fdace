#pragma once
// The Admob network's rewarded unit. The reward runs the caller's success callback; a failed
// show, or a close without the reward (closed early), its failure callback. The next ad is
// requested right after each show request.

#include <functional>
#include <memory>

#include "platform/sdk/admob/AdmobSdk.h"
#include "plugins/ads/admob/AdmobFullScreenUnit.h"

namespace Halvo::AdPlugin::GoogleAdmob {

class AdmobRewarded : public AdmobFullScreenUnit {
    TB_CLASS(AdmobRewarded, AdmobFullScreenUnit)

    bool IsAvailable() const;
    void Load(std::vector<std::string> ids);
    // Without a ready ad: runs onRewardFailure and loads again.
    void ShowAdmobRewarded(std::function<void()> onRewardSuccess,
                           std::function<void()> onRewardFailure);

private:
    void Subscribe(platform::admob::RewardedAd& ad);

    std::shared_ptr<platform::admob::RewardedAd> admobRewarded;
    std::function<void()> onRewardSuccess;
    std::function<void()> onRewardFailure;
};

}  // namespace Halvo::AdPlugin::GoogleAdmob

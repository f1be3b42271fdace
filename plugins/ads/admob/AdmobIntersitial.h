#pragma once
// The Admob network's interstitial unit. Its close runs the caller's onSuccess; a failed
// show tells the caller nothing. Either way the next id is loaded.

#include <functional>
#include <memory>

#include "platform/sdk/admob/AdmobSdk.h"
#include "plugins/ads/admob/AdmobFullScreenUnit.h"

namespace Halvo::AdPlugin::GoogleAdmob {

class AdmobIntersitial : public AdmobFullScreenUnit {
    TB_CLASS(AdmobIntersitial, AdmobFullScreenUnit)

    bool IsAvailable() const;
    void Load(std::vector<std::string> ids);
    // Shows the held ad; does nothing without one.
    void ShowAdmobInterstitial(std::function<void()> onSuccess = {});

private:
    void Subscribe(platform::admob::InterstitialAd& ad);

    std::shared_ptr<platform::admob::InterstitialAd> admobInterstitial;
    std::function<void()> onSuccess;
};

}  // namespace Halvo::AdPlugin::GoogleAdmob

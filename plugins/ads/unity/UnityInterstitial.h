#pragma once
// The Unity network's interstitial: its completion runs the caller's onSuccess; a failed
// show tells the caller nothing. Either way it loads again.

#include <functional>

#include "plugins/ads/unity/UnityFullScreenUnit.h"

namespace Halvo::AdPlugin::Unity {

class UnityInterstitial : public UnityFullScreenUnit {
    TB_CLASS(UnityInterstitial, UnityFullScreenUnit)

    // Shows the loaded ad; without one only loads again.
    void Show(std::function<void()> onSuccess = {});

private:
    void OnShowComplete(bool watched) override;
    void OnShowFailure() override;

    std::function<void()> onSuccess;
};

}  // namespace Halvo::AdPlugin::Unity

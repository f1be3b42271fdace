#pragma once
// The Unity network's rewarded ad: watched to its end it runs the caller's success callback;
// skipped, or failed to show, its failure callback. Either way it loads again.

#include <functional>

#include "plugins/ads/unity/UnityFullScreenUnit.h"

namespace Halvo::AdPlugin::Unity {

class UnityRewarded : public UnityFullScreenUnit {
    TB_CLASS(UnityRewarded, UnityFullScreenUnit)

    // Shows the loaded ad; without one only loads again (no callback).
    void Show(std::function<void()> onSuccess, std::function<void()> onFailure);

private:
    void OnShowComplete(bool watched) override;
    void OnShowFailure() override;

    std::function<void()> onSuccess;
    std::function<void()> onFailure;
};

}  // namespace Halvo::AdPlugin::Unity

#pragma once
// The Unity network's rewarded ad: completion, skipped included, runs the caller's success
// callback; a failed show its failure callback. Either way it loads again.

#include <functional>

#include "plugins/ads/unity/UnityFullScreenUnit.h"

namespace Halvo::AdPlugin::Unity {

class UnityRewarded : public UnityFullScreenUnit {
    TB_CLASS(UnityRewarded, UnityFullScreenUnit)

    // Shows the loaded ad; without one only loads again (no callback).
    void Show(std::function<void()> onSuccess, std::function<void()> onFailure);

private:
    void OnShowComplete() override;
    void OnShowFailure() override;

    std::function<void()> onSuccess;
    std::function<void()> onFailure;
};

}  // namespace Halvo::AdPlugin::Unity

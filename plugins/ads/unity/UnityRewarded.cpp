#include "plugins/ads/unity/UnityRewarded.h"

namespace Halvo::AdPlugin::Unity {

void UnityRewarded::Reflect(platform::ClassBuilder<UnityRewarded>&) {}
TB_REGISTER_CLASS(UnityRewarded)

void UnityRewarded::Show(std::function<void()> success, std::function<void()> failure) {
    onSuccess = std::move(success);
    onFailure = std::move(failure);
    if (loaded)
        ShowPlacement();
    else
        Load(advertisementData);
}

void UnityRewarded::OnShowComplete(bool watched) {
    // Skipped pays nothing: the caller hears of it as of a failed show, as on the other network.
    if (!watched) return OnShowFailure();
    platform::Handle<UnityRewarded> self = this;
    if (auto success = onSuccess) success();
    if (self) Load(advertisementData);
}

void UnityRewarded::OnShowFailure() {
    platform::Handle<UnityRewarded> self = this;
    if (auto failure = onFailure) failure();
    if (self) Load(advertisementData);
}

}  // namespace Halvo::AdPlugin::Unity

/*
 * Runs one interstitial's cycle: a loaded ad is shown, and each finished or failed show requests
 * the next load.
 */
#include "plugins/ads/unity/UnityInterstitial.h"

namespace Halvo::AdPlugin::Unity {

void UnityInterstitial::Reflect(platform::ClassBuilder<UnityInterstitial>&) {}
TB_REGISTER_CLASS(UnityInterstitial)

void UnityInterstitial::Show(std::function<void()> success) {
    onSuccess = std::move(success);
    if (loaded)
        ShowPlacement();
    else
        Load(advertisementData);
}

void UnityInterstitial::OnShowComplete(bool) {
    platform::Handle<UnityInterstitial> self = this;
    // The callback is copied first, since it may call Show and replace onSuccess while running; it
    // may also destroy this object, hence the handle test before the reload.
    if (auto success = onSuccess) success();
    if (self) Load(advertisementData);
}

void UnityInterstitial::OnShowFailure() {
    Load(advertisementData);
}

}  // namespace Halvo::AdPlugin::Unity

#pragma once
// The Unity network's banner. Wanted (isShowing) and loaded (initialized) are apart: it is
// shown only when both hold; while wanted, a failing banner is loaded again at once.

#include <optional>

#include "platform/core/Component.h"
#include "platform/sdk/unityads/UnityAdsSdk.h"
#include "plugins/ads/models/BannerData.h"

namespace Halvo::AdPlugin::Unity {

class UnityBanner : public platform::Component {
    TB_CLASS(UnityBanner, platform::Component)

    void Load(const Models::UnityBannerData& data);
    void Load();
    void Show();
    void HideUnityBanner();

    bool Initialized() const { return initialized; }
    bool IsShowing() const { return isShowing; }

private:
    void OnLoaded();
    void OnError();

    Models::UnityBannerData bannerData;
    std::optional<platform::unityads::BannerLoadOptions> bannerLoadOptions;
    std::optional<platform::unityads::BannerOptions> bannerOptions;
    bool initialized = false;
    bool isShowing = false;
};

}  // namespace Halvo::AdPlugin::Unity

#pragma once
// The ad configuration document: which networks serve which kinds with which ids, the
// placements, the banners and the gameplay ad interval.

#include <string>
#include <vector>

#include "platform/core/Reflect.h"
#include "plugins/ads/models/AdEventData.h"
#include "plugins/ads/models/AdvertisementData.h"
#include "plugins/ads/models/BannerData.h"

namespace Halvo::AdPlugin::Models {

struct HalvoAdsData {
    TB_RECORD(HalvoAdsData)
    std::string AdmobAppId;  // carried, never read
    std::string UnityAppId;
    BannerAd Banner;
    AdaptiveBannerData AdmobAdaptiveBanner;
    std::vector<AdvertisementData> AdmobAdUnits;
    std::vector<AdvertisementData> UnityAdUnits;
    std::vector<AdEventData> Events;
    float GameplayAdInterval = 0;
};

}  // namespace Halvo::AdPlugin::Models

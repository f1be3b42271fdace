#pragma once
// Banner settings of the configuration. Position codes are each network's own numbering and
// are handed to that network unchanged:
//   Admob: 0 top centre, 1 bottom centre, 2 top left, 3 top right, 4 bottom left,
//          5 bottom right, 6 centre
//   Unity: 0 top left, 1 top centre, 2 top right, 3 bottom left, 4 bottom centre,
//          5 bottom right, 6 centre

#include <string>
#include <vector>

#include "platform/core/Reflect.h"
#include "plugins/ads/models/AdNetwork.h"

namespace Halvo::AdPlugin::Models {

struct AdmobBannerData {
    TB_RECORD(AdmobBannerData)
    std::vector<std::string> Ids;  // rotated, one per load
    int Position = 0;
    BannerSize Size = BannerSize::Banner;
};

struct UnityBannerData {
    TB_RECORD(UnityBannerData)
    std::string Id;
    int Position = 0;
};

// The Admob network's custom-size banner.
struct AdaptiveBannerData {
    TB_RECORD(AdaptiveBannerData)
    std::vector<std::string> Ids;
    bool Enabled = false;
    int Position = 0;
    int Width = 0;
    int Height = 0;
};

struct BannerAd {
    TB_RECORD(BannerAd)
    bool Enabled = false;
    AdmobBannerData AdmobBanner;
    UnityBannerData UnityBanner;
    std::vector<AdNetwork> Networks;  // the first network reached wins
};

}  // namespace Halvo::AdPlugin::Models

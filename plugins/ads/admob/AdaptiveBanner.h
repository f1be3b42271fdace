#pragma once
// The Admob network's custom-size banner: "Width" x "Height" of the settings at its first
// load, kept for every later load.

#include "plugins/ads/admob/AdmobBannerBase.h"
#include "plugins/ads/models/BannerData.h"

namespace Halvo::AdPlugin::GoogleAdmob {

class AdaptiveBanner : public AdmobBannerBase {
    TB_CLASS(AdaptiveBanner, AdmobBannerBase)

    void Load(const Models::AdaptiveBannerData& data);

private:
    platform::admob::AdSize ChooseSize() const override;
    void Reload() override { LoadView(bannerData.Ids, bannerData.Position); }

    Models::AdaptiveBannerData bannerData;
};

}  // namespace Halvo::AdPlugin::GoogleAdmob

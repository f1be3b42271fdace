#pragma once
// The Admob network's standard banner, in the configured size (Adaptive: the landscape
// anchored adaptive size for the screen's width when first loaded).

#include "plugins/ads/admob/AdmobBannerBase.h"
#include "plugins/ads/models/BannerData.h"

namespace Halvo::AdPlugin::GoogleAdmob {

class AdmobBanner : public AdmobBannerBase {
    TB_CLASS(AdmobBanner, AdmobBannerBase)

    void Load(const Models::AdmobBannerData& data);

private:
    platform::admob::AdSize ChooseSize() const override;
    void Reload() override { LoadView(bannerData.Ids, bannerData.Position); }

    Models::AdmobBannerData bannerData;
};

}  // namespace Halvo::AdPlugin::GoogleAdmob

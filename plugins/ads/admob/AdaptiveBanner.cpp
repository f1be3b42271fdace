/*
 * Stores the settings before asking the base for a view, because the base calls back into
 * ChooseSize and Reload, and both read that stored copy.
 */
#include "plugins/ads/admob/AdaptiveBanner.h"

namespace Halvo::AdPlugin::GoogleAdmob {

void AdaptiveBanner::Reflect(platform::ClassBuilder<AdaptiveBanner>&) {}
TB_REGISTER_CLASS(AdaptiveBanner)

void AdaptiveBanner::Load(const Models::AdaptiveBannerData& data) {
    Models::AdaptiveBannerData copy = data;
    bannerData = std::move(copy);
    ShowView(bannerData.Ids, bannerData.Position);
}

platform::admob::AdSize AdaptiveBanner::ChooseSize() const {
    return {bannerData.Width, bannerData.Height};
}

}  // namespace Halvo::AdPlugin::GoogleAdmob

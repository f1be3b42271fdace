/*
 * Keeps the configured settings and maps their size code to an SDK size, which the base asks for
 * once, so settings given later change the ids and the position but not the size.
 */
#include "plugins/ads/admob/AdmobBanner.h"

#include "platform/device/Device.h"

namespace Halvo::AdPlugin::GoogleAdmob {

using Models::BannerSize;
using platform::admob::AdSize;

void AdmobBanner::Reflect(platform::ClassBuilder<AdmobBanner>&) {}
TB_REGISTER_CLASS(AdmobBanner)

void AdmobBanner::Load(const Models::AdmobBannerData& data) {
    Models::AdmobBannerData copy = data;  // data may be our own settings
    bannerData = std::move(copy);
    // Has to follow the store: on the first load this reaches ChooseSize, which reads bannerData.
    ShowView(bannerData.Ids, bannerData.Position);
}

AdSize AdmobBanner::ChooseSize() const {
    switch (bannerData.Size) {
        case BannerSize::Banner:
            return AdSize::Banner();
        case BannerSize::MediumRectangle:
            return AdSize::MediumRectangle();
        case BannerSize::IABBanner:
            return AdSize::IABBanner();
        case BannerSize::Leaderboard:
            return AdSize::Leaderboard();
        case BannerSize::Adaptive:
            return AdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(
                platform::Device::ScreenWidth());
    }
    return AdSize::Banner();  // a code outside the sizes
}

}  // namespace Halvo::AdPlugin::GoogleAdmob

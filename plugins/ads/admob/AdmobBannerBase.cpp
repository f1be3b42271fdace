/*
 * Runs the life of one banner view: each load destroys the old view, creates one for the next id
 * and attaches its handlers before requesting an ad. Whether a finished load stays on screen
 * depends on a flag that ShowView sets and HideAdmobBanner clears. A reload after a failure leaves
 * that flag alone, so a banner hidden in between does not come back.
 */
#include "plugins/ads/admob/AdmobBannerBase.h"

#include "plugins/ads/admob/Admob.h"

namespace Halvo::AdPlugin::GoogleAdmob {

using namespace platform::admob;

void AdmobBannerBase::Reflect(platform::ClassBuilder<AdmobBannerBase>&) {}

void AdmobBannerBase::ShowView(const std::vector<std::string>& ids, int position) {
    wanted = true;
    LoadView(ids, position);
}

void AdmobBannerBase::LoadView(const std::vector<std::string>& ids, int position) {
    ++currentIndex;
    // With three ids the index runs 0, 1, 2, 0; an empty list gives 0.
    if (currentIndex >= static_cast<int>(ids.size())) currentIndex = 0;
    if (bannerView) {
        bannerView->Destroy();
        bannerView.reset();
    }
    // Comes before the empty-list return, so even a load without ids fixes the size.
    if (!adSize) adSize = ChooseSize();
    if (ids.empty()) return;
    bannerView = BannerView::Create(ids[static_cast<size_t>(currentIndex)], *adSize,
                                    static_cast<AdPosition>(position));
    platform::Handle<AdmobBannerBase> self = this;
    const BannerView* view = bannerView.get();
    // Only the current view's answers count; a released one's are stale.
    bannerView->OnBannerAdLoaded = [self, view] {
        AdmobBannerBase* unit = self.Get();
        if (!unit || unit->bannerView.get() != view) return;
        if (unit->wanted)
            unit->isShowing = true;
        else
            unit->bannerView->Hide();
    };
    bannerView->OnBannerAdLoadFailed = [self, view](LoadAdError) {
        AdmobBannerBase* unit = self.Get();
        if (unit && unit->bannerView.get() == view) unit->Reload();
    };
    bannerView->LoadAd(Admob::CreateAdRequest());
}

void AdmobBannerBase::HideAdmobBanner() {
    wanted = false;
    if (bannerView) bannerView->Hide();
    isShowing = false;
}

}  // namespace Halvo::AdPlugin::GoogleAdmob

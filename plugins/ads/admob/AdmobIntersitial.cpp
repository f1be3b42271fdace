/*
 * Holds one interstitial and takes it round a cycle of load, show and reload. A successful load
 * stores the ad and attaches handlers that post the shown event, reload after a failed show, and
 * on close run the latest caller's callback before reloading. A show request with no ad ready
 * stores its callback without running it.
 */
#include "plugins/ads/admob/AdmobIntersitial.h"

#include "plugins/ads/admob/Admob.h"

namespace Halvo::AdPlugin::GoogleAdmob {

using namespace platform::admob;

void AdmobIntersitial::Reflect(platform::ClassBuilder<AdmobIntersitial>&) {}
TB_REGISTER_CLASS(AdmobIntersitial)

bool AdmobIntersitial::IsAvailable() const {
    return admobInterstitial && admobInterstitial->CanShowAd();
}

void AdmobIntersitial::Load(std::vector<std::string> newIds) {
    const std::string* id = NextId(std::move(newIds));
    if (admobInterstitial) admobInterstitial->Destroy();
    if (!id) return;
    platform::Handle<AdmobIntersitial> self = this;
    InterstitialAd::Load(*id, Admob::CreateAdRequest(),
                         [self](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
                             AdmobIntersitial* unit = self.Get();
                             if (!unit || error || !ad) return;
                             unit->admobInterstitial = ad;
                             unit->Subscribe(*ad);
                         });
}

void AdmobIntersitial::Subscribe(InterstitialAd& ad) {
    platform::Handle<AdmobIntersitial> self = this;
    ad.OnAdFullScreenContentOpened = [] {
        Admob::PostAnalytics(AnalyticPlugin::GameEvent::AdShown);
    };
    ad.OnAdFullScreenContentFailed = [self](AdError) {
        // A failed show loads the next id but does not run the success callback.
        if (AdmobIntersitial* unit = self.Get()) unit->Load(unit->ids);
    };
    ad.OnAdFullScreenContentClosed = [self] {
        AdmobIntersitial* unit = self.Get();
        if (!unit) return;
        // The local copy keeps the function alive if the callback requests another show and so
        // replaces onSuccess.
        if (auto success = unit->onSuccess) success();
        // The handle is read again because the callback may have destroyed this component.
        if (AdmobIntersitial* again = self.Get()) again->Load(again->ids);
    };
}

void AdmobIntersitial::ShowAdmobInterstitial(std::function<void()> success) {
    onSuccess = std::move(success);
    if (IsAvailable()) admobInterstitial->Show();
}

}  // namespace Halvo::AdPlugin::GoogleAdmob

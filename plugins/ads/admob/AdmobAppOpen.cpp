/*
 * Holds one app-open ad and takes it round a cycle of load, show and reload. A load moves to the
 * next id, and a successful answer stores the new ad with its handlers attached; a close and a
 * failed show both lead back to Load. The caller's callback sits in a field that the close handler
 * reads only when it runs.
 */
#include "plugins/ads/admob/AdmobAppOpen.h"

#include "plugins/ads/admob/Admob.h"

namespace Halvo::AdPlugin::GoogleAdmob {

using namespace platform::admob;

void AdmobAppOpen::Reflect(platform::ClassBuilder<AdmobAppOpen>&) {}
TB_REGISTER_CLASS(AdmobAppOpen)

bool AdmobAppOpen::IsAdAvailable() const {
    return ad && ad->CanShowAd();
}

void AdmobAppOpen::Load(std::vector<std::string> newIds) {
    const std::string* id = NextId(std::move(newIds));
    // The app-open ad is only let go of, not released.
    ad.reset();
    if (!id) return;
    platform::Handle<AdmobAppOpen> self = this;
    AppOpenAd::Load(*id, ScreenOrientation::LandscapeLeft, Admob::CreateAdRequest(),
                    [self](std::shared_ptr<AppOpenAd> loaded, std::optional<AdError> error) {
                        AdmobAppOpen* unit = self.Get();
                        // After a failed load the unit stays empty, so IsAdAvailable is false
                        // until a later Load succeeds.
                        if (!unit || error || !loaded) return;
                        unit->ad = loaded;
                        unit->Subscribe(*loaded);
                    });
}

void AdmobAppOpen::Subscribe(AppOpenAd& loaded) {
    platform::Handle<AdmobAppOpen> self = this;
    loaded.OnAdFullScreenContentFailed = [self](AdError) {
        // Load takes its list by value, so the unit's own ids are copied before NextId overwrites
        // them.
        if (AdmobAppOpen* unit = self.Get()) unit->Load(unit->ids);
    };
    loaded.OnAdFullScreenContentClosed = [self] {
        AdmobAppOpen* unit = self.Get();
        if (!unit) return;
        unit->Load(unit->ids);
        // Called through a local copy, since the callback may ask for another show, which replaces
        // onClose while it is still running.
        if (auto close = unit->onClose) close();
    };
}

void AdmobAppOpen::ShowAdIfAvailable(std::function<void()> close) {
    onClose = std::move(close);
    if (!IsAdAvailable()) {
        if (auto callback = onClose) callback();
        return;
    }
    ad->Show();
}

}  // namespace Halvo::AdPlugin::GoogleAdmob

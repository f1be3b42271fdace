/*
 * Reconciles two flags: whether the banner is wanted and whether it is loaded. Show marks it
 * wanted and loads it if needed; the load's answer updates the other flag and calls Show again
 * while the banner is still wanted, so a failure then leads to a new load.
 */
#include "plugins/ads/unity/UnityBanner.h"

namespace Halvo::AdPlugin::Unity {

using namespace platform::unityads;

void UnityBanner::Reflect(platform::ClassBuilder<UnityBanner>& b) {
    b.Method<static_cast<void (UnityBanner::*)()>(&UnityBanner::Load)>("Load")
        .Method<&UnityBanner::Show>("Show")
        .Method<&UnityBanner::HideUnityBanner>("HideUnityBanner");
}
TB_REGISTER_CLASS(UnityBanner)

void UnityBanner::Load(const Models::UnityBannerData& data) {
    // Copied first because the overload without arguments passes bannerData itself.
    Models::UnityBannerData copy = data;
    bannerData = std::move(copy);
    if (!bannerLoadOptions) {
        platform::Handle<UnityBanner> self = this;
        bannerLoadOptions = BannerLoadOptions{[self] {
                                                  if (UnityBanner* unit = self.Get())
                                                      unit->OnLoaded();
                                              },
                                              [self](const std::string&) {
                                                  if (UnityBanner* unit = self.Get())
                                                      unit->OnError();
                                              }};
    }
    Advertisement::Banner::SetPosition(static_cast<BannerPosition>(bannerData.Position));
    Advertisement::Banner::Load(bannerData.Id, *bannerLoadOptions);
}

void UnityBanner::Load() {
    Load(bannerData);
}

void UnityBanner::OnLoaded() {
    initialized = true;
    if (isShowing) Show();
}

void UnityBanner::OnError() {
    initialized = false;
    if (isShowing) Show();
}

void UnityBanner::Show() {
    // Set before the loaded test, so that OnLoaded finds the banner wanted and shows it.
    isShowing = true;
    if (!initialized) {
        Load(bannerData);
        return;
    }
    // Click, show and hide need nothing of us.
    if (!bannerOptions) bannerOptions = BannerOptions{{}, {}, {}};
    Advertisement::Banner::Show(bannerData.Id, *bannerOptions);
}

void UnityBanner::HideUnityBanner() {
    // Cleared so that a load still under way does not bring the banner back. The false below hides
    // without destroying, so a later Show of a loaded banner needs no new load.
    isShowing = false;
    Advertisement::Banner::Hide(false);
}

}  // namespace Halvo::AdPlugin::Unity

/*
 * Passes the game's ad requests to the ads manager and keeps the game's side in step through
 * AdHost: the banner backdrops, the message and the app-open flag. Each call looks the manager up
 * anew and gives up when there is none. A request first asks what is ready, then either shows it
 * or takes the path for no ad. The banner methods switch the backdrop before the banner itself,
 * and showing one kind first hides the other.
 */
#include "plugins/ads/AdHelper.h"

#include <cmath>

#include "plugins/ads/AdHost.h"
#include "plugins/ads/HalvoAdsHandler.h"

using Halvo::AdPlugin::Manager::HalvoAdsHandler;
using Halvo::AdPlugin::Models::AdEvent;
using Halvo::AdPlugin::Models::AdEventData;

namespace {

HalvoAdsHandler* Manager() {
    return HalvoAdsHandler::Instance.Get();
}

}  // namespace

bool AdHelper::isShowingTopBanner() {
    HalvoAdsHandler* manager = Manager();
    return manager && manager->IsBannerShowing();
}

void AdHelper::ShowTopBanner() {
    HalvoAdsHandler* manager = Manager();
    if (!manager || isShowingTopBanner()) return;
    HideAdaptiveBanner();
    AdHost::SetBackdrop(AdHost::Backdrop::TopBanner, true);
    manager->ShowBanner();
}

// Does not ask whether the banner is up: the manager's HideBanner also ends a ShowBanner that is
// still waiting for its network, so it must be reached then too.
void AdHelper::HideTopBanner() {
    HalvoAdsHandler* manager = Manager();
    if (!manager) return;
    AdHost::SetBackdrop(AdHost::Backdrop::TopBanner, false);
    manager->HideBanner();
}

void AdHelper::ShowAdaptiveBanner() {
    HalvoAdsHandler* manager = Manager();
    if (!manager) return;
    // Besides clearing the other backdrop, this cancels a standard banner that has not come up
    // yet, which would otherwise appear beside the adaptive one.
    HideTopBanner();
    AdHost::SetBackdrop(AdHost::Backdrop::Adaptive, true);
    manager->ShowAdaptiveBanner();
}

void AdHelper::HideAdaptiveBanner() {
    HalvoAdsHandler* manager = Manager();
    if (!manager) return;
    AdHost::SetBackdrop(AdHost::Backdrop::Adaptive, false);
    manager->HideAdaptiveBanner();
}

void AdHelper::HideBanner() {
    HideTopBanner();
    HideAdaptiveBanner();
}

void AdHelper::ShowInterstitial(AdEvent adEvent, std::function<void()> onSuccess) {
    HalvoAdsHandler* manager = Manager();
    if (!manager) return;
    if (manager->IsInterstitialAvailable())
        manager->ShowInterstitial(adEvent, std::move(onSuccess));
    else if (onSuccess)
        onSuccess();
}

// Tries the kinds in a fixed order and stops at the first that is ready. The plain interstitial
// takes no failure callback, and when nothing is ready the player gets the message and neither
// callback runs.
void AdHelper::ShowRewardedAd(std::function<void()> onSuccess, std::function<void()> onFailure) {
    HalvoAdsHandler* manager = Manager();
    if (!manager) return;
    if (manager->IsRewardedAdAvailable()) {
        manager->ShowRewardedAd(std::move(onSuccess), std::move(onFailure));
    } else if (manager->IsRewardedInterstitialAvailable()) {
        manager->ShowRewardedInterstitial(std::move(onSuccess), std::move(onFailure));
    } else if (manager->IsInterstitialAvailable()) {
        // A plain interstitial under the rewarded placement rewards when it closes.
        manager->ShowInterstitial(AdEvent::Rewarded, std::move(onSuccess));
    } else {
        AdHost::ShowMessage(kRewardedNotAvailable);
    }
}

void AdHelper::ShowAppOpen(std::function<void()> onClose) {
    HalvoAdsHandler* manager = Manager();
    if (!manager) return;
    if (!manager->IsAppOpenAvailable() || AdHost::AppOpenShown()) {
        if (onClose) onClose();
        return;
    }
    // Set before the ad is shown, so a second request finds the flag already up and goes straight
    // to its onClose.
    AdHost::AppOpenShown(true);
    HideTopBanner();
    HideAdaptiveBanner();
    manager->ShowAppOpen(std::move(onClose));
}

const AdEventData* AdHelper::GameplayAdData() {
    HalvoAdsHandler* manager = Manager();
    if (!manager || !manager->IsDownloaded()) return nullptr;
    return manager->GetAdEvent(AdEvent::Gameplay);
}

float AdHelper::GameplayIntervalTime() {
    HalvoAdsHandler* manager = Manager();
    if (!manager || !manager->IsDownloaded() || !manager->AdConfig) return kDefaultGameplayInterval;
    // A document without a usable interval (absent reads as 0) would ask for a gameplay ad
    // every frame and never let the game run: such a value reads as the default.
    const float interval = manager->AdConfig->GameplayAdInterval;
    // Infinity would pass the test against 0, so it needs the finite test. For example 45 stays
    // 45, while 0, -5 and NaN all give 180.
    return std::isfinite(interval) && interval > 0 ? interval : kDefaultGameplayInterval;
}

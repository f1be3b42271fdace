/*
 * Drives the ads manager and the analytics component from scene buttons and puts results on a
 * message panel. A handler looks up the manager, does nothing or shows a message if there is none,
 * and otherwise passes the request on. Results of rewarded ads return through callbacks that look
 * the demo up again, and ShowPanel starts a timed routine that hides the panel.
 */
#include "plugins/ads/demo/Demo.h"

#include "platform/core/SingleInstance.h"
#include "platform/ui/Text.h"
#include "plugins/ads/HalvoAdsHandler.h"
#include "plugins/analytics/HalvoAnalytics.h"

using Halvo::AdPlugin::Manager::HalvoAdsHandler;
using Halvo::AdPlugin::Models::AdEvent;
using Halvo::AnalyticPlugin::GameEvent;
using Halvo::AnalyticPlugin::HalvoAnalytics;

platform::Handle<Demo> Demo::Instance;

void Demo::Reflect(platform::ClassBuilder<Demo>& b) {
    b.Field<&Demo::MessagePanel>("MessagePanel", platform::FieldFlag::Required)
        .Field<&Demo::PanelText>("PanelText", platform::FieldFlag::Required)
        .Method<&Demo::SingleEvent>("SingleEvent")
        .Method<&Demo::ParameterizedEvent>("ParameterizedEvent")
        .Method<&Demo::ShowAppOpen>("ShowAppOpen")
        .Method<&Demo::ShowAdaptiveBanner>("ShowAdaptiveBanner")
        .Method<&Demo::HideAdaptiveBanner>("HideAdaptiveBanner")
        .Method<&Demo::ShowInterstitial>("ShowInterstitial")
        .Method<&Demo::ShowGameplayAd>("ShowGameplayAd")
        .Method<&Demo::ShowRewardedAd>("ShowRewardedAd")
        .Method<&Demo::ShowRewardedInterstitial>("ShowRewardedInterstitial");
}
TB_REGISTER_CLASS(Demo)

namespace {

const platform::WaitForSecondsRealtime waitTwoSecReal{2.0f};

// Null when no manager exists, so each caller tests it; looked up per call rather than kept, as
// the manager may go away.
HalvoAdsHandler* Manager() {
    return HalvoAdsHandler::Instance.Get();
}

// Without an analytics component the event is dropped silently, and the button's ad request still
// runs.
void Post(GameEvent gameEvent, const std::vector<std::string>& parameters = {}) {
    if (HalvoAnalytics* analytics = HalvoAnalytics::Instance.Get())
        analytics->PostEvent(gameEvent, parameters);
}

}  // namespace

void Demo::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void Demo::Start() {
    if (HalvoAdsHandler* manager = Manager()) manager->ShowBanner();
}

void Demo::SingleEvent() {
    Post(GameEvent::PlayBtn);
    if (HalvoAdsHandler* manager = Manager()) manager->ShowBanner();
}

void Demo::ParameterizedEvent() {
    Post(GameEvent::LevelPlay, {"1"});
    if (HalvoAdsHandler* manager = Manager()) manager->ShowInterstitial(AdEvent::LevelComplete);
}

void Demo::ShowAppOpen() {
    HalvoAdsHandler* manager = Manager();
    if (!manager) return;
    // The banner is hidden before the app-open ad and comes back from its callback, which fetches
    // the manager afresh because the ad may outlive it.
    manager->HideBanner();
    manager->ShowAppOpen([] {
        if (HalvoAdsHandler* m = Manager()) m->ShowBanner();
    });
}

void Demo::ShowAdaptiveBanner() {
    if (HalvoAdsHandler* manager = Manager()) manager->ShowAdaptiveBanner();
}

void Demo::HideAdaptiveBanner() {
    if (HalvoAdsHandler* manager = Manager()) manager->HideAdaptiveBanner();
}

void Demo::ShowInterstitial() {
    HalvoAdsHandler* manager = Manager();
    // A missing manager counts as no ad. The order matters, as the second test calls through the
    // pointer.
    if (!manager || !manager->IsInterstitialAvailable()) {
        ShowPanel(kNotShown);
        return;
    }
    manager->ShowInterstitial(AdEvent::PlayBtn);
}

void Demo::ShowGameplayAd() {
    HalvoAdsHandler* manager = Manager();
    if (!manager || !manager->IsInterstitialAvailable()) {
        ShowPanel(kNotShown);
        return;
    }
    manager->ShowInterstitial(AdEvent::Gameplay);
}

namespace {
// The demo's callbacks reach it through its instance: it may be gone when an ad ends.
void ShowOnDemo(const char* text) {
    if (Demo* demo = Demo::Instance.Get()) demo->ShowPanel(text);
}
}  // namespace

void Demo::ShowRewardedAd() {
    HalvoAdsHandler* manager = Manager();
    if (!manager || !manager->IsRewardedAdAvailable()) {
        ShowPanel(kNotShown);
        return;
    }
    manager->ShowRewardedAd([] { ShowOnDemo(kCoinsAdded); }, [] { ShowOnDemo(kNotShown); });
}

void Demo::ShowRewardedInterstitial() {
    HalvoAdsHandler* manager = Manager();
    if (!manager || !manager->IsRewardedInterstitialAvailable()) {
        ShowPanel(kNotShown);
        return;
    }
    manager->ShowRewardedInterstitial([] { ShowOnDemo(kCoinsAdded); },
                                      [] { ShowOnDemo(kNotShown); });
}

void Demo::ShowPanel(std::string text) {
    if (platform::SceneObject* panel = MessagePanel.Get()) panel->SetActive(true);
    if (platform::Text* label = PanelText.Get()) label->SetText(std::move(text));
    // A running timer is not cancelled by a new message: with texts at 0 s and 1 s, the first
    // timer hides the panel at 2 s, and the second finds it already hidden at 3 s.
    StartRoutine(ShowPanelTimed());
}

platform::Routine Demo::ShowPanelTimed() {
    co_await waitTwoSecReal;
    // Resolved again after the wait, since the panel may be destroyed in those two seconds.
    if (platform::SceneObject* panel = MessagePanel.Get()) panel->SetActive(false);
}

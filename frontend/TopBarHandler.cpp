#include "frontend/TopBarHandler.h"

#include <utility>

#include "core/PrefsConstants.h"
#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "frontend/PlayHooks.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/net/HttpRequest.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Text.h"
#include "plugins/ads/AdHelper.h"
#include "plugins/ads/models/AdEvent.h"
#include "plugins/analytics/HalvoAnalytics.h"

using Halvo::AdPlugin::Models::AdEvent;
using Halvo::AnalyticPlugin::GameEvent;
using Halvo::AnalyticPlugin::HalvoAnalytics;
using Halvo::Tillbrook::Core::Audio;

platform::Handle<TopBarHandler> TopBarHandler::Instance;

namespace {

constexpr int kFreeCoins = 100;
constexpr float kMessageSeconds = 1.5f;
constexpr float kCountUpSeconds = 1.0f;
// Between the connectivity checks while the no-internet panel shows: real time, since the
// panel has set the time scale to 0.
const platform::WaitForSecondsRealtime kWaitThreeSecReal(3.0f);

void SetActive(const platform::Handle<platform::SceneObject>& object, bool active) {
    if (platform::SceneObject* o = object.Get()) o->SetActive(active);
}

bool IsShowing(const platform::Handle<platform::SceneObject>& object) {
    const platform::SceneObject* o = object.Get();
    return o && o->ActiveInHierarchy();
}

void SetText(const platform::Handle<platform::Text>& label, std::string text) {
    if (platform::Text* t = label.Get()) t->SetText(std::move(text));
}

platform::AudioSource* Music() {
    SoundHandler* sound = SoundHandler::Instance.Get();
    return sound ? sound->MainSource.Get() : nullptr;
}

void PauseMusic() {
    if (platform::AudioSource* music = Music()) music->Pause();
}

void UnpauseMusic() {
    if (platform::AudioSource* music = Music()) music->UnPause();
}

}  // namespace

void TopBarHandler::Reflect(platform::ClassBuilder<TopBarHandler>& b) {
    b.Field<&TopBarHandler::CoinBox>("CoinBox")
        .Field<&TopBarHandler::CoinsText>("CoinsText")
        .Field<&TopBarHandler::MessagePanel>("MessagePanel")
        .Field<&TopBarHandler::MessageText>("MessageText")
        .Field<&TopBarHandler::PrivacyPanel>("PrivacyPanel")
        .Field<&TopBarHandler::PrivacyLink>("PrivacyLink")
        .Field<&TopBarHandler::NoInternetPanel>("NoInternetPanel")
        .Field<&TopBarHandler::TestUrl>("TestUrl")
        .Field<&TopBarHandler::ShowingAdPanel>("ShowingAdPanel")
        .Field<&TopBarHandler::CountDownText>("CountDownText")
        .Field<&TopBarHandler::BlackPanel>("BlackPanel")
        .Field<&TopBarHandler::TapContinuePanel>("TapContinuePanel")
        .Field<&TopBarHandler::TopBannerBG>("TopBannerBG")
        .Field<&TopBarHandler::AdaptiveBG>("AdaptiveBG")
        .Field<&TopBarHandler::WatchAdPanel>("WatchAdPanel")
        .Field<&TopBarHandler::WatchAdDescription>("WatchAdDescription")
        .Method<&TopBarHandler::ToggleCoinBox>("ToggleCoinBox")
        .Method<&TopBarHandler::AddCoins>("AddCoins")
        .Method<static_cast<void (TopBarHandler::*)()>(&TopBarHandler::ShowWatchAdPanel)>(
            "ShowWatchAdPanel")
        .Method<&TopBarHandler::WatchAdYes>("WatchAdYes")
        .Method<&TopBarHandler::ClosePanel>("ClosePanel")
        .Method<&TopBarHandler::ContinueGame>("ContinueGame")
        .Method<&TopBarHandler::ShowPrivacyPanel>("ShowPrivacyPanel")
        .Method<&TopBarHandler::OpenPrivacyLink>("OpenPrivacyLink")
        .Method<&TopBarHandler::AgreePolicy>("AgreePolicy");
}
TB_REGISTER_CLASS(TopBarHandler)

void TopBarHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
    GetWorld().DontDestroyOnLoad(&GameObject());
}

void TopBarHandler::Start() {
    StartRoutine(CheckInternetConnection());
}

// --- Coins -----------------------------------------------------------------------------------

void TopBarHandler::ToggleCoinBox(bool toggle) {
    SetActive(CoinBox, toggle);
    SetText(CoinsText, std::to_string(StaticVariables::TotalCoins()));
}

void TopBarHandler::AddCoins(int coins) {
    // Saturating at the cap: the count-up runs from the old balance to the stored one.
    const int old = StaticVariables::TotalCoins();
    const int total = StaticVariables::AddCoins(coins);
    if (SoundHandler* sound = SoundHandler::Instance.Get()) sound->PlayAudio(Audio::Coin, true);
    const platform::Handle<TopBarHandler> self(this);
    GetWorld().Tweens().Integer(
        platform::Handle<platform::Object>(this), old, total, kCountUpSeconds,
        [self](int value) {
            if (TopBarHandler* bar = self.Get()) SetText(bar->CoinsText, std::to_string(value));
        },
        [self] {
            if (TopBarHandler* bar = self.Get())
                SetText(bar->CoinsText, std::to_string(StaticVariables::TotalCoins()));
            if (SoundHandler* sound = SoundHandler::Instance.Get())
                sound->PlayAudio(Audio::Coin, false);
        });
}

// --- Messages --------------------------------------------------------------------------------

void TopBarHandler::ShowMessage(std::string message, std::function<void()> onClose) {
    SetActive(MessagePanel, true);
    SetText(MessageText, std::move(message));
    StartRoutine(CloseMessage(kMessageSeconds, std::move(onClose)));
}

platform::Routine TopBarHandler::CloseMessage(float time, std::function<void()> onClose) {
    co_await platform::WaitForSecondsRealtime(time);
    SetActive(MessagePanel, false);
    if (onClose) onClose();
}

// --- Watch-ad offer --------------------------------------------------------------------------

void TopBarHandler::ShowWatchAdPanel() {
    const platform::Handle<TopBarHandler> self(this);
    ShowWatchAdPanel("DO YOU WANT TO WATCH AD TO GET FREE COINS",
                     "CONGRATULATIONS! YOU HAVE RECEIVED 100 COINS.", [self] {
                         if (TopBarHandler* bar = self.Get()) bar->CoinReward();
                     });
}

void TopBarHandler::CoinReward() {
    AddCoins(kFreeCoins);
    const platform::Handle<TopBarHandler> self(this);
    ShowMessage(successMessage, [self] {
        if (TopBarHandler* bar = self.Get()) bar->ClosePanel();
    });
}

void TopBarHandler::ShowWatchAdPanel(std::string description, std::string successMessage,
                                     std::function<void()> onAdSuccess) {
    PauseMusic();
    // A second offer while the first is still asking keeps the time scale saved by the first;
    // saving the frozen 0 would leave the game frozen after the panel closes.
    if (!IsShowing(WatchAdPanel)) {
        prevTimeScale = platform::Time::TimeScale();
        platform::Time::TimeScale(0);
    }
    this->successMessage = std::move(successMessage);
    this->onAdSuccess = std::move(onAdSuccess);
    SetActive(WatchAdPanel, true);
    SetText(WatchAdDescription, std::move(description));
}

void TopBarHandler::WatchAdYes() {
    ClosePanel();
    const platform::Handle<TopBarHandler> self(this);
    std::function<void()> success = [action = onAdSuccess] {
        if (action) action();
    };
    AdHelper::ShowRewardedAd(std::move(success), [self] {
        TopBarHandler* bar = self.Get();
        if (!bar) return;
        bar->ShowMessage("Ad could not be completed. Try Again!", [self] {
            if (TopBarHandler* b = self.Get()) b->ClosePanel();
        });
    });
}

void TopBarHandler::ClosePanel() {
    platform::Time::TimeScale(prevTimeScale);
    SetActive(MessagePanel, false);
    SetActive(WatchAdPanel, false);
    if (!SoundHandler::Instance) return;
    if (PlayHooks::HudPanelShowing()) return;
    UnpauseMusic();
}

// --- Countdown before a gameplay interstitial --------------------------------------------------

// The countdown always leads to the gameplay placement, whatever its caller names.
void TopBarHandler::ShowAdCountDown(int count, AdEvent /*adEvent*/) {
    StartRoutine(ShowAdCountDownTimed(count));
}

platform::Routine TopBarHandler::ShowAdCountDownTimed(int count) {
    PauseMusic();
    // As with the offer: a countdown started while one still shows keeps the first saved scale.
    if (!IsShowing(ShowingAdPanel)) {
        prevTimeScale = platform::Time::TimeScale();
        platform::Time::TimeScale(0);
    }
    SetActive(ShowingAdPanel, true);
    for (int i = count; i >= 1; --i) {
        SetText(CountDownText, "SHOWING AD IN: " + std::to_string(i));
        co_await StaticVariables::waitOneSecReal;
    }
    SetActive(BlackPanel, true);
    AdHelper::ShowInterstitial(AdEvent::Gameplay);
    co_await StaticVariables::waitZeroThreeSecReal;
    SetActive(TapContinuePanel, true);
    SetActive(BlackPanel, false);
}

void TopBarHandler::ContinueGame() {
    UnpauseMusic();
    SetActive(ShowingAdPanel, false);
    SetActive(TapContinuePanel, false);
    SetActive(BlackPanel, false);
    platform::Time::TimeScale(prevTimeScale);
}

// --- Privacy ---------------------------------------------------------------------------------

void TopBarHandler::ShowPrivacyPanel() {
    SetActive(PrivacyPanel, true);
}

void TopBarHandler::OpenPrivacyLink() {
    if (HalvoAnalytics* analytics = HalvoAnalytics::Instance.Get())
        analytics->PostEvent(GameEvent::PrivacyBtn, {});
    platform::Device::OpenURL(PrivacyLink);
}

void TopBarHandler::AgreePolicy(bool userconsent) {
    platform::Preferences().SetInt(PrefsConstants::UserConsent, userconsent ? 1 : 0);
    SetActive(PrivacyPanel, false);
}

// --- Connectivity monitor --------------------------------------------------------------------

// A failure sets the time scale to 0, so a wait on game time would never end and the scene
// would stand for good, while the panel says the game goes on once back online. So: 3 s of
// game time between checks while the panel is hidden (no check while the game is paused),
// 3 s of real time while it shows; a success hides it and brings back the time scale it
// found.
platform::Routine TopBarHandler::CheckInternetConnection() {
    for (;;) {
        if (noInternetShown)
            co_await kWaitThreeSecReal;
        else
            co_await StaticVariables::waitThreeSec;
        // No test address, no monitor: an overlay without one must not freeze the game.
        if (TestUrl.empty()) continue;
        const auto request = platform::HttpRequest::Get(TestUrl);
        co_await *request;
        if (request->Result() != platform::HttpResult::Success) {
            SetActive(NoInternetPanel, true);
            // Still offline at a later check: the scale saved first stays, not the 0 set here.
            if (!noInternetShown) {
                prevTimeScale = platform::Time::TimeScale();
                platform::Time::TimeScale(0);
            }
            noInternetShown = true;
        } else if (noInternetShown || IsShowing(NoInternetPanel)) {
            SetActive(NoInternetPanel, false);
            platform::Time::TimeScale(prevTimeScale);
            noInternetShown = false;
        }
    }
}

/*
 * Turns the menu's button and slider callbacks into stored settings, panel switches, scene loads,
 * and ad and analytics calls. Awake() hooks the daily reward's claim callback, Start() puts the
 * scene into its opening state and schedules CheckReward(), and OnDestroy() removes the hook.
 * Settings live in StaticVariables: opening the panel reads them into the controls, and the Change
 * methods write them back. The sound, top bar and loading objects are reached through Instance
 * handles that may be empty, in which case that step is skipped.
 */
#include "frontend/MenuHandler.h"

#include <string>

#include "core/PrefsConstants.h"
#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "frontend/LoadingHandler.h"
#include "frontend/TopBarHandler.h"
#include "platform/core/Application.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/kits/VehicleSettings.h"
#include "plugins/ads/AdHelper.h"
#include "plugins/analytics/HalvoAnalytics.h"

using Halvo::AdPlugin::Models::AdEvent;
using Halvo::AnalyticPlugin::GameEvent;
using Halvo::AnalyticPlugin::HalvoAnalytics;
using Halvo::Tillbrook::Core::Audio;
using Halvo::Tillbrook::Core::Music;

platform::Handle<MenuHandler> MenuHandler::Instance;

namespace {

constexpr float kRewardCheckDelay = 1.5f;
// The menu track plays at half the music setting.
constexpr float kMenuMusicFactor = 0.5f;

void SetActive(const platform::Handle<platform::SceneObject>& object, bool active) {
    if (platform::SceneObject* o = object.Get()) o->SetActive(active);
}

// Without an analytics instance the event is dropped and the button's own action still goes ahead.
void PostEvent(GameEvent gameEvent) {
    if (HalvoAnalytics* analytics = HalvoAnalytics::Instance.Get())
        analytics->PostEvent(gameEvent, {});
}

void ToggleCoinBox(bool toggle) {
    if (TopBarHandler* topBar = TopBarHandler::Instance.Get()) topBar->ToggleCoinBox(toggle);
}

// Callers pass the stored setting as `fallback`, so a missing slider writes back what was there:
// with music stored at 0.7 and no slider, 0.7 is stored again.
float SliderValue(const platform::Handle<platform::Slider>& slider, float fallback) {
    const platform::Slider* s = slider.Get();
    return s ? s->Value() : fallback;
}

void SetSlider(const platform::Handle<platform::Slider>& slider, float value) {
    // Filling the panel is no change of the settings: nothing is stored.
    if (platform::Slider* s = slider.Get()) s->SetValueWithoutNotify(value);
}

// Button i shows `on` when it is the chosen one, `off` otherwise.
void DrawChoice(const std::vector<platform::Handle<platform::Image>>& buttons, int chosen,
                const std::shared_ptr<platform::Sprite>& on,
                const std::shared_ptr<platform::Sprite>& off) {
    // A choice that matches no button, such as -1, draws them all with `off`. The index is cast to
    // int so that a negative choice is not turned into a large unsigned number.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (platform::Image* image = buttons[i].Get())
            image->SetSprite(static_cast<int>(i) == chosen ? on : off);
}

}  // namespace

void MenuHandler::Reflect(platform::ClassBuilder<MenuHandler>& b) {
    b.Field<&MenuHandler::MainPanel>("MainPanel")
        .Field<&MenuHandler::ExitPanel>("ExitPanel")
        .Field<&MenuHandler::SettingPanel>("SettingPanel")
        .Field<&MenuHandler::DailyReward>("DailyReward")
        .Field<&MenuHandler::MusicSlider>("MusicSlider")
        .Field<&MenuHandler::SoundSlider>("SoundSlider")
        .Field<&MenuHandler::SensitivitySlider>("SensitivitySlider")
        .Field<&MenuHandler::QualityOn>("QualityOn")
        .Field<&MenuHandler::QualityOff>("QualityOff")
        .Field<&MenuHandler::QualityBtns>("QualityBtns")
        .Field<&MenuHandler::ControlOn>("ControlOn")
        .Field<&MenuHandler::ControlOff>("ControlOff")
        .Field<&MenuHandler::ControlBtns>("ControlBtns")
        .Field<&MenuHandler::MoreGamesLink>("MoreGamesLink")
        .Field<&MenuHandler::StoreHost>("StoreHost")
        .Method<&MenuHandler::Play>("Play")
        .Method<&MenuHandler::RateUsClick>("RateUsClick")
        .Method<&MenuHandler::MoreGamesClick>("MoreGamesClick")
        .Method<&MenuHandler::PrivacyClick>("PrivacyClick")
        .Method<&MenuHandler::SettingClick>("SettingClick")
        .Method<&MenuHandler::ChangeMusic>("ChangeMusic")
        .Method<&MenuHandler::ChangeSound>("ChangeSound")
        .Method<&MenuHandler::ChangeSensitivity>("ChangeSensitivity")
        .Method<&MenuHandler::ChangeQuality>("ChangeQuality")
        .Method<&MenuHandler::ChangeControl>("ChangeControl")
        .Method<&MenuHandler::SetQuality>("SetQuality")
        .Method<&MenuHandler::SetControl>("SetControl")
        .Method<&MenuHandler::SettingBack>("SettingBack")
        .Method<&MenuHandler::ExitBtnClick>("ExitBtnClick")
        .Method<&MenuHandler::ExitYesBtnClick>("ExitYesBtnClick")
        .Method<&MenuHandler::ExitNoBtnClick>("ExitNoBtnClick")
        .Method<&MenuHandler::BackToMainMenu>("BackToMainMenu")
        .Method<&MenuHandler::CheckReward>("CheckReward");
}
TB_REGISTER_CLASS(MenuHandler)

void MenuHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
    // The reward component keeps this callback, so it captures a handle and looks the menu up at
    // each claim; once the menu is gone, a claim does nothing here.
    const platform::Handle<MenuHandler> self(this);
    if (platform::kits::DailyReward* reward = DailyReward.Get())
        reward->OnClaim([self](int day) {
            if (MenuHandler* menu = self.Get()) menu->RewardClaimed(day);
        });
}

void MenuHandler::Start() {
    platform::Time::TimeScale(1.0f);
    // The banner is requested from the callback handed to ShowAppOpen(), not right after the call,
    // which keeps the two ads in order.
    AdHelper::ShowAppOpen([] { AdHelper::ShowTopBanner(); });
    if (LoadingHandler* loading = LoadingHandler::Instance.Get())
        SetActive(loading->LoadingScreen, false);
    ToggleCoinBox(true);
    if (SoundHandler* sound = SoundHandler::Instance.Get()) {
        // Only a source that exists and is silent starts the menu track. One that is playing goes
        // on whatever its clip, unlike on the level screen, which compares the clip too.
        const platform::AudioSource* music = sound->MainSource.Get();
        if (music && !music->IsPlaying()) sound->PlayMusic(Music::MainMenu);
    }
    SetActive(MainPanel, true);
    // The method is named by a string, the same one Reflect() registers, so a rename has to change
    // both.
    Invoke("CheckReward", kRewardCheckDelay);
}

void MenuHandler::OnDestroy() {
    // An empty callback replaces the one set in Awake(), so the reward component does not hold on
    // to a closure made for a destroyed menu.
    if (platform::kits::DailyReward* reward = DailyReward.Get()) reward->OnClaim({});
}

// --- Buttons ---------------------------------------------------------------------------------

void MenuHandler::Play() {
    PostEvent(GameEvent::PlayBtn);
    // No result of the ad is read: the scene load below is requested whether or not an
    // interstitial appears.
    AdHelper::ShowInterstitial(AdEvent::PlayBtn);
    platform::Application::LoadScene(PrefsConstants::LevelSelection);
}

void MenuHandler::RateUsClick() {
    PostEvent(GameEvent::RateUsBtn);
    platform::Device::OpenURL(StorePage());
}

void MenuHandler::MoreGamesClick() {
    PostEvent(GameEvent::MoreGamesBtn);
    platform::Device::OpenURL(MoreGamesLink);
}

void MenuHandler::PrivacyClick() {
    if (TopBarHandler* topBar = TopBarHandler::Instance.Get()) topBar->ShowPrivacyPanel();
}

std::string MenuHandler::StorePage() const {
    // StoreHost must not end in a slash, as the appended path begins with one. For a package named
    // com.example.farm the result ends in "details?id=com.example.farm".
    return StoreHost +
           "/store/apps/details?id=" + std::string(platform::Device::PackageIdentifier());
}

// --- Settings --------------------------------------------------------------------------------

void MenuHandler::SettingClick() {
    PostEvent(GameEvent::SettingsBtn);
    AdHelper::ShowInterstitial(AdEvent::SettingBtn);
    ToggleCoinBox(false);
    SetActive(SettingPanel, true);
    // The controls are filled again at each opening, so they follow the stored settings even if
    // those changed elsewhere. SetControl() and SetQuality() only redraw the buttons and store
    // nothing.
    SetSlider(MusicSlider, StaticVariables::Music());
    SetSlider(SoundSlider, StaticVariables::Sound());
    SetSlider(SensitivitySlider, StaticVariables::Sensitivity());
    SetControl();
    SetQuality();
}

void MenuHandler::ChangeMusic() {
    // The setting is stored unscaled and only the audio source gets the reduced value: a slider at
    // 0.8 stores 0.8 and plays the music at 0.4. Storing the reduced value would make the slider
    // show half of what was chosen at the next opening.
    StaticVariables::Music(SliderValue(MusicSlider, StaticVariables::Music()));
    if (SoundHandler* sound = SoundHandler::Instance.Get())
        if (platform::AudioSource* music = sound->MainSource.Get())
            music->Volume(StaticVariables::Music() * kMenuMusicFactor);
}

void MenuHandler::ChangeSound() {
    // Effects use the setting as it is, with no factor: 0.8 on the slider is a volume of 0.8 on
    // the source.
    StaticVariables::Sound(SliderValue(SoundSlider, StaticVariables::Sound()));
    if (SoundHandler* sound = SoundHandler::Instance.Get())
        if (platform::AudioSource* effects = sound->ClipSource.Get())
            effects->Volume(StaticVariables::Sound());
}

void MenuHandler::ChangeSensitivity() {
    StaticVariables::Sensitivity(SliderValue(SensitivitySlider, StaticVariables::Sensitivity()));
}

void MenuHandler::ChangeQuality(int quality) {
    // Stored first, because SetQuality() takes no argument and draws from the stored value; the
    // other way round, the old button would stay highlighted.
    StaticVariables::Quality(quality);
    SetQuality();
}

void MenuHandler::ChangeControl(int control) {
    // The choice goes to two places, the vehicle kit's settings and the stored value the buttons
    // are drawn from. Leaving one out would let the highlighted button and the kit disagree.
    platform::kits::VehicleSettings::MobileController(control);
    StaticVariables::Control(control);
    SetControl();
}

void MenuHandler::SetQuality() {
    // The stored quality doubles as an index into QualityBtns, so the order of the buttons in the
    // scene matters: a stored 2 highlights the third one. SetControl() works the same way with its
    // own list.
    DrawChoice(QualityBtns, StaticVariables::Quality(), QualityOn, QualityOff);
}

void MenuHandler::SetControl() {
    DrawChoice(ControlBtns, StaticVariables::Control(), ControlOn, ControlOff);
}

void MenuHandler::SettingBack() {
    // SettingClick() hid the coin box, so leaving the panel brings it back here; BackToMainMenu()
    // only switches panels and does not touch it.
    ToggleCoinBox(true);
    BackToMainMenu();
}

// --- Exit ------------------------------------------------------------------------------------

void MenuHandler::ExitBtnClick() {
    PostEvent(GameEvent::ExitBtn);
    ToggleCoinBox(false);
    AdHelper::ShowInterstitial(AdEvent::Exit);
    SetActive(ExitPanel, true);
}

void MenuHandler::ExitYesBtnClick() {
    PostEvent(GameEvent::ExitBtn);
    platform::Application::Quit();
}

void MenuHandler::ExitNoBtnClick() {
    ToggleCoinBox(true);
    BackToMainMenu();
}

void MenuHandler::BackToMainMenu() {
    // The main panel goes off with the others and comes back last, so it is switched off and on
    // even if it was already showing.
    SetActive(MainPanel, false);
    SetActive(ExitPanel, false);
    SetActive(SettingPanel, false);
    SetActive(MainPanel, true);
}

// --- Daily reward ----------------------------------------------------------------------------

void MenuHandler::CheckReward() {
    if (platform::kits::DailyReward* reward = DailyReward.Get())
        if (reward->DueDay() != 0) reward->ShowPanel();
    if (SoundHandler* sound = SoundHandler::Instance.Get()) sound->PlayAudio(Audio::Coin, false);
}

void MenuHandler::RewardClaimed(int day) {
    // A missing reward component or a day without a prize ends the claim here, before the cue, so
    // no coin sound plays when there is nothing to add.
    const platform::kits::DailyReward* reward = DailyReward.Get();
    const platform::kits::DailyRewardPrize* prize = reward ? reward->Prize(day) : nullptr;
    if (!prize) return;
    // The pop-up's cue first, so the count-up's looping cue that follows is not cut short.
    if (SoundHandler* sound = SoundHandler::Instance.Get()) sound->PlayAudio(Audio::Coin, false);
    if (TopBarHandler* topBar = TopBarHandler::Instance.Get()) topBar->AddCoins(prize->Amount);
}

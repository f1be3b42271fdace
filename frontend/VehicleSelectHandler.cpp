/*
 * Runs the tractor screen around one index, currentVehicle, and one paint number, VehicleTone.
 * Browsing, paint changes, purchases and completed ads end in VehicleSelect, which redraws model,
 * bars, texts and buttons from the tractor record and the unlock state, so a handler changes the
 * state first and calls it afterwards. Unlocks and ad counts are kept outside the component,
 * through StaticVariables and the preferences. Confirming hands the index to TractorLook before
 * gameplay is loaded.
 */
#include "frontend/VehicleSelectHandler.h"

#include <cstdint>
#include <string>
#include <utility>

#include "core/PrefsConstants.h"
#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "frontend/LoadingHandler.h"
#include "frontend/SelectionScreenKit.h"
#include "frontend/TopBarHandler.h"
#include "frontend/TractorLook.h"
#include "platform/core/Application.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/World.h"
#include "platform/prefs/Preferences.h"
#include "plugins/ads/AdHelper.h"
#include "plugins/analytics/HalvoAnalytics.h"

using Halvo::AdPlugin::Models::AdEvent;
using Halvo::AnalyticPlugin::GameEvent;
using Halvo::AnalyticPlugin::HalvoAnalytics;
using Halvo::Tillbrook::Core::Audio;
using Halvo::Tillbrook::Core::Music;

platform::Handle<VehicleSelectHandler> VehicleSelectHandler::Instance;

namespace {

using selection::FillTo;
using selection::PlayCue;
using selection::SetActive;
using selection::SetText;
using selection::ShowMessage;

// The key is the shared prefix followed by the zero-based list position, so index 2 ends in "2".
// Reordering Tractors would hand stored counts to other tractors.
std::string WatchedVideosKey(int index) {
    return PrefsConstants::VehicleWatchedVideos + std::to_string(index);
}

// The tractor's paint variant, or null when the variant is past its textures.
std::shared_ptr<platform::Texture> Paint(const Vehicle& tractor, int tone) {
    if (tone < 0 || tone >= static_cast<int>(tractor.VehicleTextures.size())) return nullptr;
    return tractor.VehicleTextures[static_cast<size_t>(tone)];
}

}  // namespace

void VehicleSelectHandler::Reflect(platform::ClassBuilder<VehicleSelectHandler>& b) {
    b.Field<&VehicleSelectHandler::VehicleMaterial>("VehicleMaterial")
        .Field<&VehicleSelectHandler::Tractors>("Tractors")
        .Field<&VehicleSelectHandler::TractorModel>("TractorModel")
        .Field<&VehicleSelectHandler::HorsePowerBar>("HorsePowerBar")
        .Field<&VehicleSelectHandler::EngineBar>("EngineBar")
        .Field<&VehicleSelectHandler::SpeedBar>("SpeedBar")
        .Field<&VehicleSelectHandler::SteeringBar>("SteeringBar")
        .Field<&VehicleSelectHandler::PrevBtn>("PrevBtn")
        .Field<&VehicleSelectHandler::NextBtn>("NextBtn")
        .Field<&VehicleSelectHandler::PriceText>("PriceText")
        .Field<&VehicleSelectHandler::BuyBtn>("BuyBtn")
        .Field<&VehicleSelectHandler::SelectBtn>("SelectBtn")
        .Field<&VehicleSelectHandler::WatchAdBtn>("WatchAdBtn")
        .Field<&VehicleSelectHandler::RimSlider>("RimSlider")
        .Field<&VehicleSelectHandler::WatchAdText>("WatchAdText")
        .Field<&VehicleSelectHandler::NameText>("NameText")
        .Method<&VehicleSelectHandler::VehicleSelect>("VehicleSelect")
        .Method<&VehicleSelectHandler::NextBtnClick>("NextBtnClick")
        .Method<&VehicleSelectHandler::PrevBtnClick>("PrevBtnClick")
        .Method<&VehicleSelectHandler::SetRims>("SetRims")
        .Method<&VehicleSelectHandler::BuyVehicle>("BuyVehicle")
        .Method<&VehicleSelectHandler::ShowAd>("ShowAd")
        .Method<&VehicleSelectHandler::SelectVehicle>("SelectVehicle")
        .Method<&VehicleSelectHandler::BackBtnClick>("BackBtnClick");
}
TB_REGISTER_CLASS(VehicleSelectHandler)

void VehicleSelectHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void VehicleSelectHandler::Start() {
    // The time scale is global and other code sets it to 0 to freeze the game; this screen begins
    // with time running whatever the scale was before.
    platform::Time::TimeScale(1);
    if (SoundHandler* sound = SoundHandler::Instance.Get()) {
        // Main music that is already playing goes on without a restart; a missing source, another
        // clip or a stopped one leads to PlayMusic.
        const platform::AudioSource* music = sound->MainSource.Get();
        if (!music || music->Clip() != sound->MainMusic || !music->IsPlaying())
            sound->PlayMusic(Music::MainMenu);
    }
    if (VehicleMaterial && !Tractors.empty())
        if (auto paint = Paint(Tractors.front(), 0)) VehicleMaterial->MainTexture(std::move(paint));
    // Has to come before VehicleSelect(0), which reads the unlock state to choose between the
    // select button and the buy and ad buttons.
    StaticVariables::UnlockVehicle(0);
    if (TopBarHandler* topBar = TopBarHandler::Instance.Get()) topBar->ToggleCoinBox(true);
    AdHelper::ShowTopBanner();
    // The controls show the first tractor from the start, not whatever the scene holds.
    VehicleSelect(0);
}

void VehicleSelectHandler::FillBars(const Vehicle& tractor) {
    platform::World& world = GetWorld();
    // Each bar passes its last tween id to FillTo and stores the one returned, so a slot must stay
    // with its bar: 0 horse power, 1 engine, 2 speed, 3 steering.
    barTweens[0] = FillTo(world, HorsePowerBar, tractor.HorsePower, barTweens[0]);
    barTweens[1] = FillTo(world, EngineBar, tractor.Engine, barTweens[1]);
    barTweens[2] = FillTo(world, SpeedBar, tractor.Speed, barTweens[2]);
    barTweens[3] = FillTo(world, SteeringBar, tractor.Steering, barTweens[3]);
}

void VehicleSelectHandler::VehicleSelect(int num) {
    const int count = static_cast<int>(Tractors.size());
    // A scene-bound index outside the list shows nothing rather than reading past it.
    if (num < 0 || num >= count) return;
    // Assigned only after the range check, so with a filled list it stays a valid index. With an
    // empty list it remains 0, which is why BuyVehicle and ShowAd check the range again.
    currentVehicle = num;
    const Vehicle& tractor = Tractors[static_cast<size_t>(num)];
    if (VehicleMaterial)
        if (auto paint = Paint(tractor, VehicleTone))
            VehicleMaterial->MainTexture(std::move(paint));
    if (platform::MeshFilter* model = TractorModel.Get())
        if (tractor.Model) model->Mesh(tractor.Model);
    FillBars(tractor);
    // With three tractors, 0 shows only the next button, 1 shows both and 2 only the previous one;
    // a single tractor shows neither.
    SetActive(PrevBtn, num > 0);
    SetActive(NextBtn, num < count - 1);
    SetText(PriceText, std::to_string(tractor.Price));
    SetText(NameText, selection::UpperCase(tractor.Name));
    const bool open = StaticVariables::VehicleUnlocked(num);
    SetActive(BuyBtn, !open);
    SetActive(WatchAdBtn, !open);
    SetActive(SelectBtn, open);
    // WatchedVideos reads the count for currentVehicle, so that must already be set. With
    // VideosCount 3 and one ad completed the label asks for 2.
    SetText(WatchAdText,
            "WATCH " + std::to_string(tractor.VideosCount - WatchedVideos()) + " ADS\nTO UNLOCK");
}

// No wrap-around: from the last of five tractors this asks for index 5, which VehicleSelect
// ignores.
void VehicleSelectHandler::NextBtnClick() {
    VehicleSelect(currentVehicle + 1);
}

void VehicleSelectHandler::PrevBtnClick() {
    VehicleSelect(currentVehicle - 1);
}

void VehicleSelectHandler::SetRims() {
    PlayCue(Audio::SkinChange);
    // The cast drops the fraction, so a slider value of 1.9 picks variant 1. Without a slider the
    // current variant stays.
    if (const platform::Slider* rims = RimSlider.Get())
        VehicleTone = static_cast<int>(rims->Value());
    VehicleSelect(currentVehicle);
}

void VehicleSelectHandler::BuyVehicle() {
    PlayCue(Audio::Coin);
    if (currentVehicle < 0 || currentVehicle >= static_cast<int>(Tractors.size())) return;
    const int price = Tractors[static_cast<size_t>(currentVehicle)].Price;
    // An exact balance is enough: 500 coins buy a tractor priced 500 and leave 0.
    if (StaticVariables::TotalCoins() < price) {
        ShowMessage("SORRY! YOU DON'T HAVE ENOUGH COINS TO PURCHASE THIS PLAYER");
        return;
    }
    // Widened before the minus, since the lowest int has no positive counterpart in int.
    StaticVariables::AddCoins(-std::int64_t{price});  // a negative price saturates too
    StaticVariables::UnlockVehicle(currentVehicle);
    // Follows the unlock, so the redraw swaps the buy and ad buttons for the select button.
    VehicleSelect(currentVehicle);
    TopBarHandler* topBar = TopBarHandler::Instance.Get();
    if (!topBar) return;
    // VehicleSelect does not touch the coin label, which belongs to the top bar, so the new
    // balance is written here.
    SetText(topBar->CoinsText, std::to_string(StaticVariables::TotalCoins()));
    topBar->ShowMessage("CONGRATS! YOU HAVE UNLOCKED A VEHICLE");
}

void VehicleSelectHandler::ShowAd() {
    if (currentVehicle < 0 || currentVehicle >= static_cast<int>(Tractors.size())) return;
    // The ad counts for the tractor it was asked for, even if the screen is gone by the time
    // it ends.
    const platform::Handle<VehicleSelectHandler> self(this);
    const int index = currentVehicle;
    // Copied now because the callback may run after this component and its Tractors list are gone.
    const int needed = Tractors[static_cast<size_t>(index)].VideosCount;
    AdHelper::ShowRewardedAd(
        [self, index, needed] {
            // Built from the captured index; WatchedVideos() would use whichever tractor is being
            // browsed when the ad ends. With 3 needed and 2 stored, this ad makes 3 and unlocks
            // the tractor.
            const std::string key = WatchedVideosKey(index);
            const int watched = platform::Preferences().GetInt(key, 0) + 1;
            platform::Preferences().SetInt(key, watched);
            if (watched >= needed) StaticVariables::UnlockVehicle(index);
            // Also brings the screen back to the ad's tractor if the player has browsed on
            // meanwhile.
            if (VehicleSelectHandler* screen = self.Get()) screen->VehicleSelect(index);
        },
        [] { ShowMessage("SORRY! AD WAS NOT COMPLETED. TRY AGAIN"); });
}

void VehicleSelectHandler::SelectVehicle() {
    // Set before the gameplay scene is requested, because TractorLook reads the choice when it is
    // enabled.
    TractorLook::Choose(currentVehicle);
    // The reported number counts from 1, so index 0 is sent as "1".
    if (HalvoAnalytics* analytics = HalvoAnalytics::Instance.Get())
        analytics->PostEvent(GameEvent::VehicleSelect, {std::to_string(currentVehicle + 1)});
    AdHelper::ShowInterstitial(AdEvent::VehicleSelect);
    if (LoadingHandler* loading = LoadingHandler::Instance.Get())
        loading->ShowLoading(PrefsConstants::Gameplay);
}

void VehicleSelectHandler::BackBtnClick() {
    platform::Application::LoadScene(PrefsConstants::CharacterSelection);
}

int VehicleSelectHandler::WatchedVideos() const {
    // A tractor with no stored count reads as 0 completed ads.
    return platform::Preferences().GetInt(WatchedVideosKey(currentVehicle), 0);
}

void VehicleSelectHandler::WatchedVideos(int value) {
    platform::Preferences().SetInt(WatchedVideosKey(currentVehicle), value);
}

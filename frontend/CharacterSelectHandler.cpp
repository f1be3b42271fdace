/*
 * Drives the character screen around one index, currentPlayer, which browsing sets and buying, ads
 * and confirming read. CharacterSelect is the central refresh: the arrows, a purchase and a
 * finished ad all go through it, so models, bars, buttons and texts are updated together. Unlocks,
 * coins and the confirmed choice go through StaticVariables, while ad counts are kept in the
 * preferences under a key per character. The cloth and tone indices are separate state that
 * ApplyTexture combines into one texture.
 */
#include "frontend/CharacterSelectHandler.h"

#include <cstdint>
#include <string>
#include <utility>

#include "core/PrefsConstants.h"
#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "frontend/FarmerLook.h"
#include "frontend/SelectionScreenKit.h"
#include "frontend/TopBarHandler.h"
#include "platform/core/Application.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/World.h"
#include "platform/math/Quaternion.h"
#include "platform/prefs/Preferences.h"
#include "plugins/ads/AdHelper.h"
#include "plugins/analytics/HalvoAnalytics.h"

using Halvo::AdPlugin::Models::AdEvent;
using Halvo::AnalyticPlugin::GameEvent;
using Halvo::AnalyticPlugin::HalvoAnalytics;
using Halvo::Tillbrook::Core::Audio;
using Halvo::Tillbrook::Core::Music;

platform::Handle<CharacterSelectHandler> CharacterSelectHandler::Instance;

namespace {

using selection::FillTo;
using selection::PlayCue;
using selection::SetActive;
using selection::SetText;
using selection::ShowMessage;

// The key ends in the character's list position, so reordering Characters would hand stored ad
// counts to other characters.
std::string WatchedVideosKey(int index) {
    return PrefsConstants::CharacterWatchedVideos + std::to_string(index);
}

}  // namespace

void CharacterSelectHandler::Reflect(platform::ClassBuilder<CharacterSelectHandler>& b) {
    // Scene data refers to these fields and methods by string, so renaming one here breaks its
    // binding there.
    b.Field<&CharacterSelectHandler::CharactersParent>("CharactersParent")
        .Field<&CharacterSelectHandler::Characters>("Characters")
        .Field<&CharacterSelectHandler::CharacterMaterial>("CharacterMaterial")
        .Field<&CharacterSelectHandler::CharacterSkins>("CharacterSkins")
        .Field<&CharacterSelectHandler::trackPad>("trackPad")
        .Field<&CharacterSelectHandler::SpeedBar>("SpeedBar")
        .Field<&CharacterSelectHandler::StrengthBar>("StrengthBar")
        .Field<&CharacterSelectHandler::AgilityBar>("AgilityBar")
        .Field<&CharacterSelectHandler::HealthBar>("HealthBar")
        .Field<&CharacterSelectHandler::PrevBtn>("PrevBtn")
        .Field<&CharacterSelectHandler::NextBtn>("NextBtn")
        .Field<&CharacterSelectHandler::SelectBtn>("SelectBtn")
        .Field<&CharacterSelectHandler::BuyBtn>("BuyBtn")
        .Field<&CharacterSelectHandler::WatchVideoBtn>("WatchVideoBtn")
        .Field<&CharacterSelectHandler::ClothSlider>("ClothSlider")
        .Field<&CharacterSelectHandler::SkinToneSlider>("SkinToneSlider")
        .Field<&CharacterSelectHandler::PriceText>("PriceText")
        .Field<&CharacterSelectHandler::WatchVideoText>("WatchVideoText")
        .Field<&CharacterSelectHandler::NameText>("NameText")
        .Method<&CharacterSelectHandler::CharacterSelection>("CharacterSelection")
        .Method<&CharacterSelectHandler::CharacterSelect>("CharacterSelect")
        .Method<&CharacterSelectHandler::NextBtnClick>("NextBtnClick")
        .Method<&CharacterSelectHandler::PrevBtnClick>("PrevBtnClick")
        .Method<&CharacterSelectHandler::SelectTexture>("SelectTexture")
        .Method<&CharacterSelectHandler::SelectSkinTone>("SelectSkinTone")
        .Method<&CharacterSelectHandler::BuyPlayer>("BuyPlayer")
        .Method<&CharacterSelectHandler::ShowAd>("ShowAd")
        .Method<&CharacterSelectHandler::SelectBtnClick>("SelectBtnClick")
        .Method<&CharacterSelectHandler::BackBtn>("BackBtn");
}
TB_REGISTER_CLASS(CharacterSelectHandler)

void CharacterSelectHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void CharacterSelectHandler::Start() {
    // The time scale is a global setting, so the screen sets it to 1 instead of inheriting a
    // paused clock.
    platform::Time::TimeScale(1);
    if (SoundHandler* sound = SoundHandler::Instance.Get()) {
        const platform::AudioSource* music = sound->MainSource.Get();
        // Menu music that is already playing is left alone, so coming back to this screen doesn't
        // restart the track.
        if (!music || music->Clip() != sound->MainMusic || !music->IsPlaying())
            sound->PlayMusic(Music::MainMenu);
    }
    // Character 0 is free. It is unlocked before CharacterSelection reads the lock state,
    // otherwise the first view would offer it for sale.
    StaticVariables::UnlockPlayer(0);
    // Both sliders go to their minimum before CharacterSelection, because selecting a character
    // reads the cloth slider.
    if (platform::Slider* cloth = ClothSlider.Get()) cloth->Value(cloth->minValue);
    if (platform::Slider* tone = SkinToneSlider.Get()) tone->Value(tone->minValue);
    CharacterSelection();
    if (TopBarHandler* topBar = TopBarHandler::Instance.Get()) topBar->ToggleCoinBox(true);
}

// The stage turns against the swipe: a delta of 10 turns it by -10 degrees. The turn is multiplied
// on the right, so it is about the stage's own vertical axis.
void CharacterSelectHandler::Update() {
    platform::Transform* stage = CharactersParent.Get();
    const platform::kits::TrackPad* pad = trackPad.Get();
    if (!stage || !pad) return;
    const float delta = pad->HorizontalDelta();
    if (delta != 0)
        stage->LocalRotation(stage->LocalRotation() * platform::Quaternion::Euler(0, -delta, 0));
}

// The bars are emptied before CharacterSelect starts their fills, so the order of the two steps
// matters.
void CharacterSelectHandler::CharacterSelection() {
    for (auto* bar : {&SpeedBar, &StrengthBar, &AgilityBar, &HealthBar})
        if (platform::Image* image = bar->Get()) image->FillAmount(0);
    CharacterSelect(0);
}

// Each slot belongs to one bar. The previous tween's id goes in with the new fill and the returned
// id replaces it, so the slot holds that bar's latest tween.
void CharacterSelectHandler::FillBars(const Character& character) {
    platform::World& world = GetWorld();
    barTweens[0] = FillTo(world, SpeedBar, character.Speed, barTweens[0]);
    barTweens[1] = FillTo(world, StrengthBar, character.Strength, barTweens[1]);
    barTweens[2] = FillTo(world, AgilityBar, character.Agility, barTweens[2]);
    barTweens[3] = FillTo(world, HealthBar, character.Health, barTweens[3]);
}

void CharacterSelectHandler::CharacterSelect(int index) {
    // A scene-bound index outside the list shows nothing rather than reading past it.
    if (index < 0 || index >= static_cast<int>(Characters.size())) return;
    // Set before the refresh below, since WatchedVideos builds its key from currentPlayer. As it
    // is set only after the range check, a refused index leaves the current character in place.
    currentPlayer = index;
    const Character& character = Characters[static_cast<size_t>(index)];
    // Characters may share one model that FarmerLook dresses: hide the others' models first.
    for (const Character& other : Characters)
        if (other.Model != character.Model) SetActive(other.Model, false);
    SetActive(character.Model, true);
    // When characters share a model, activating it isn't enough: the look must be told which of
    // them to show.
    if (platform::SceneObject* model = character.Model.Get())
        if (auto* look = model->GetComponent<FarmerLook>()) look->Show(index);
    FillBars(character);
    // One flag drives three buttons: an open character offers Select, a closed one offers Buy and
    // Watch.
    const bool open = StaticVariables::PlayerUnlocked(index);
    SetActive(BuyBtn, !open);
    SetText(PriceText, std::to_string(character.Price));
    SetText(NameText, selection::UpperCase(character.Name));
    SetActive(SelectBtn, open);
    SetActive(WatchVideoBtn, !open);
    // With 3 ads required and 1 watched, the text asks for 2. It is also set for an open
    // character, whose button is hidden.
    SetText(WatchVideoText,
            "WATCH " + std::to_string(character.VideosCount - WatchedVideos()) + " ADS\nTO UNLOCK");
    // Reapplies the texture to the shared material, and also plays the skin change cue each time a
    // character is shown.
    SelectTexture();
}

// With 4 characters, 3 goes on to 0. An empty list returns early, as there is nothing to show.
void CharacterSelectHandler::NextBtnClick() {
    const int count = static_cast<int>(Characters.size());
    if (count == 0) return;
    CharacterSelect(currentPlayer + 1 < count ? currentPlayer + 1 : 0);
}

// With 4 characters, 0 goes back to 3. Without the empty check, the index would become -1.
void CharacterSelectHandler::PrevBtnClick() {
    const int count = static_cast<int>(Characters.size());
    if (count == 0) return;
    CharacterSelect(currentPlayer > 0 ? currentPlayer - 1 : count - 1);
}

// The slider value is cut to a whole index, so 1.9 picks pattern 1. Without a slider the last
// pattern stays.
void CharacterSelectHandler::SelectTexture() {
    PlayCue(Audio::SkinChange);
    if (const platform::Slider* cloth = ClothSlider.Get())
        currentSkin = static_cast<int>(cloth->Value());
    ApplyTexture();
}

// Changes the tone alone; the pattern chosen earlier is kept and combined with it in ApplyTexture.
void CharacterSelectHandler::SelectSkinTone() {
    PlayCue(Audio::SkinChange);
    if (const platform::Slider* tone = SkinToneSlider.Get())
        currentSkinTone = static_cast<int>(tone->Value());
    ApplyTexture();
}

// The lookup has two levels: pattern 1 with tone 2 uses CharacterSkins[1].SkinTextures[2]. The
// material is shared, so the change shows on everything that uses it.
void CharacterSelectHandler::ApplyTexture() {
    // Slider ranges are scene data: a value past the arrays leaves the material as it is.
    if (!CharacterMaterial || currentSkin < 0 || currentSkinTone < 0 ||
        currentSkin >= static_cast<int>(CharacterSkins.size()))
        return;
    const auto& tones = CharacterSkins[static_cast<size_t>(currentSkin)].SkinTextures;
    // Checked per pattern, because each one has its own tone list and they may differ in length.
    if (currentSkinTone >= static_cast<int>(tones.size())) return;
    CharacterMaterial->MainTexture(tones[static_cast<size_t>(currentSkinTone)]);
}

// Unlocks and pays before refreshing, so that CharacterSelect already finds the character open and
// swaps the buttons.
void CharacterSelectHandler::BuyPlayer() {
    PlayCue(Audio::Coin);
    if (currentPlayer < 0 || currentPlayer >= static_cast<int>(Characters.size())) return;
    const int price = Characters[static_cast<size_t>(currentPlayer)].Price;
    // A balance equal to the price is enough: 500 coins buy a character that costs 500 and leave
    // 0.
    if (StaticVariables::TotalCoins() < price) {
        ShowMessage("SORRY! YOU DON'T HAVE ENOUGH COINS TO PURCHASE THIS PLAYER");
        return;
    }
    StaticVariables::UnlockPlayer(currentPlayer);
    // Widened before the minus sign, because negating the lowest int, -2147483648, would overflow
    // in 32 bits.
    StaticVariables::AddCoins(-std::int64_t{price});  // a negative price saturates too
    CharacterSelect(currentPlayer);
    PlayCue(Audio::Coin);
    TopBarHandler* topBar = TopBarHandler::Instance.Get();
    // The purchase is complete by now; without a top bar only the coin display and the message are
    // skipped.
    if (!topBar) return;
    SetText(topBar->CoinsText, std::to_string(StaticVariables::TotalCoins()));
    topBar->ShowMessage("CONGRATS! YOU HAVE UNLOCKED A CHARACTER");
}

// The result arrives in one of two callbacks: the first counts a completed ad, the second tells
// the player that it didn't count.
void CharacterSelectHandler::ShowAd() {
    if (currentPlayer < 0 || currentPlayer >= static_cast<int>(Characters.size())) return;
    // The ad counts for the character it was asked for, even if the screen is gone by the
    // time it ends.
    const platform::Handle<CharacterSelectHandler> self(this);
    // Index and requirement are copied now, because the player may browse on, or the screen may be
    // destroyed, before the callback runs.
    const int index = currentPlayer;
    const int needed = Characters[static_cast<size_t>(index)].VideosCount;
    AdHelper::ShowRewardedAd(
        [self, index, needed] {
            // Uses the copied index instead of WatchedVideos, which would follow whichever
            // character is being browsed by then.
            const std::string key = WatchedVideosKey(index);
            const int watched = platform::Preferences().GetInt(key, 0) + 1;
            platform::Preferences().SetInt(key, watched);
            // With 3 ads required and 2 stored, this one makes 3 and unlocks. A requirement of 0
            // is met by the first completed ad.
            if (watched >= needed) StaticVariables::UnlockPlayer(index);
            // Runs after the count and unlock are stored, so the refresh shows them. It also
            // brings the screen back to the character the ad was for.
            if (CharacterSelectHandler* screen = self.Get()) screen->CharacterSelect(index);
        },
        [] { ShowMessage("SORRY! AD WAS NOT COMPLETED. TRY AGAIN"); });
}

void CharacterSelectHandler::SelectBtnClick() {
    // Stored before the scene change, so the choice is in place when the next scene loads.
    StaticVariables::CurrentPlayer(currentPlayer);
    // Reported counting from one: character 0 is sent as "1".
    if (HalvoAnalytics* analytics = HalvoAnalytics::Instance.Get())
        analytics->PostEvent(GameEvent::ItemSelect, {std::to_string(currentPlayer + 1)});
    AdHelper::ShowInterstitial(AdEvent::CharacterSelect);
    platform::Application::LoadScene(PrefsConstants::VehicleSelection);
}

void CharacterSelectHandler::BackBtn() {
    platform::Application::LoadScene(PrefsConstants::LevelSelection);
}

// A character with no stored count reads as 0 ads watched.
int CharacterSelectHandler::WatchedVideos() const {
    return platform::Preferences().GetInt(WatchedVideosKey(currentPlayer), 0);
}

void CharacterSelectHandler::WatchedVideos(int value) {
    platform::Preferences().SetInt(WatchedVideosKey(currentPlayer), value);
}

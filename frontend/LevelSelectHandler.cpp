/*
 * Draws the level cards from the stored count of open levels and keeps the player's pick until it
 * is handed on. Start() prepares the scene and calls LevelSelection(), which ends by picking card
 * 0; clicks then move the pick, and LevelNext() stores it before asking for the next scene. A
 * watched ad raises the stored count and runs the same redraw. Levels count from 0 in the code and
 * from 1 in labels and analytics.
 */
#include "frontend/LevelSelectHandler.h"

#include <string>
#include <utility>

#include "core/PrefsConstants.h"
#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "frontend/LoadingHandler.h"
#include "frontend/TopBarHandler.h"
#include "platform/core/Application.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "plugins/ads/AdHelper.h"
#include "plugins/analytics/HalvoAnalytics.h"

using Halvo::AdPlugin::Models::AdEvent;
using Halvo::AnalyticPlugin::GameEvent;
using Halvo::AnalyticPlugin::HalvoAnalytics;
using Halvo::Tillbrook::Core::Music;

platform::Handle<LevelSelectHandler> LevelSelectHandler::Instance;

namespace {

void SetActive(const platform::Handle<platform::SceneObject>& object, bool active) {
    if (platform::SceneObject* o = object.Get()) o->SetActive(active);
}

}  // namespace

void LevelSelectHandler::Reflect(platform::ClassBuilder<LevelSelectHandler>& b) {
    b.Field<&LevelSelectHandler::Levels>("Levels")
        .Field<&LevelSelectHandler::NextBtn>("NextBtn")
        .Method<&LevelSelectHandler::LevelSelection>("LevelSelection")
        .Method<&LevelSelectHandler::LevelClick>("LevelClick")
        .Method<&LevelSelectHandler::WatchAdUnlock>("WatchAdUnlock")
        .Method<&LevelSelectHandler::LevelNext>("LevelNext")
        .Method<&LevelSelectHandler::BackBtn>("BackBtn");
}
TB_REGISTER_CLASS(LevelSelectHandler)

void LevelSelectHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
}

void LevelSelectHandler::Start() {
    // Normal speed and a free cursor are set here, so the screen does not depend on what the scene
    // before it left.
    platform::Time::TimeScale(1);
    platform::Device::CursorLocked(false);
    if (LoadingHandler* loading = LoadingHandler::Instance.Get())
        SetActive(loading->LoadingScreen, false);
    if (TopBarHandler* topBar = TopBarHandler::Instance.Get()) topBar->ToggleCoinBox(true);
    if (SoundHandler* sound = SoundHandler::Instance.Get()) {
        // A menu track that is already running is left alone, so it does not start over on entry;
        // a missing source, another clip or a stopped source leads to PlayMusic().
        const platform::AudioSource* music = sound->MainSource.Get();
        if (!music || music->Clip() != sound->MainMusic || !music->IsPlaying())
            sound->PlayMusic(Music::MainMenu);
    }
    AdHelper::ShowTopBanner();
    LevelSelection();
}

void LevelSelectHandler::LevelSelection() {
    for (size_t n = 0; n < Levels.size(); ++n) {
        const int i = static_cast<int>(n);
        // With 3 levels open, cards 0 to 2 are clickable, card 3 shows the ad button in place of
        // its description, and cards from 4 on show the padlock.
        const int unlocked = StaticVariables::UnlockedLevels();
        Level& level = Levels[n];
        if (platform::Button* button = level.LevelBtn.Get()) button->Interactable(i < unlocked);
        if (platform::Image* image = level.BackgrounImage.Get()) image->SetSprite(level.Background);
        if (platform::Text* number = level.LevelNum.Get())
            number->SetText("LEVEL " + std::to_string(i + 1));
        if (platform::Text* text = level.LevelText.Get()) {
            text->SetText(level.LevelDescription);
            text->GameObject().SetActive(i != unlocked);
        }
        SetActive(level.Lock, i > unlocked);
        SetActive(level.Glow, false);
        SetActive(level.WatchAdBtn, i == unlocked);
    }
    SetActive(NextBtn, false);
    LevelClick(0);
}

void LevelSelectHandler::LevelClick(int num) {
    currentLevel = num;
    // Comparing each card with `num` also clears the earlier glow, so the previous pick need not
    // be remembered.
    for (size_t n = 0; n < Levels.size(); ++n)
        SetActive(Levels[n].Glow, static_cast<int>(n) == num);
    SetActive(NextBtn, true);
}

void LevelSelectHandler::WatchAdUnlock() {
    TopBarHandler* topBar = TopBarHandler::Instance.Get();
    if (!topBar) return;
    // The callback can run after this screen is destroyed, so it captures a handle and looks the
    // screen up again.
    const platform::Handle<LevelSelectHandler> self(this);
    topBar->ShowWatchAdPanel("DO YOU WAN TO WATCH AD TO UNLOCK LEVEL?", "", [self] {
        // The level is paid for by the watched ad, so it opens even if the screen is gone.
        StaticVariables::UnlockedLevels(StaticVariables::UnlockedLevels() + 1);
        if (LevelSelectHandler* screen = self.Get()) {
            // LevelSelection() ends on card 0, so the new level is picked after it: going from 3
            // to 4 open levels selects index 3.
            screen->LevelSelection();
            screen->LevelClick(StaticVariables::UnlockedLevels() - 1);
        }
    });
}

void LevelSelectHandler::LevelNext() {
    if (HalvoAnalytics* analytics = HalvoAnalytics::Instance.Get())
        analytics->PostEvent(GameEvent::LevelSelect, {std::to_string(currentLevel + 1)});
    AdHelper::ShowInterstitial(AdEvent::LevelSelect);
    // Stored before the load is requested, since until then the pick lives only in this component.
    StaticVariables::CurrentLevel(currentLevel);
    platform::Application::LoadScene(PrefsConstants::CharacterSelection);
}

void LevelSelectHandler::BackBtn() {
    platform::Application::LoadScene(PrefsConstants::MainMenu);
}

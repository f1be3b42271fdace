/*
 * Runs the gameplay HUD: it shows and hides panels, answers the buttons, and passes their effects
 * on to the game manager, the countdown, the ads, the analytics and the music. Control enters
 * through methods registered by name in Reflect, and the other single instances are reached
 * through handles that are tested before use, so a missing one skips just its own step. The
 * objective panel and the help dialog hold the countdown and the player's control through a watch
 * component that reports back to HoldWhilePanelsShow. The pause and respawn panels stop game time
 * through the time scale instead. Replay, Home and Next meet in LeaveLevel, which stores the scene
 * name that LoadScene later loads.
 */
#include "gameplay/UIHandler.h"

#include <random>

#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "frontend/LoadingHandler.h"
#include "frontend/TopBarHandler.h"
#include "gameplay/FadeHandler.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelHandler.h"
#include "gameplay/TimeHandler.h"
#include "gameplay/Typer.h"
#include "platform/animation/Animator.h"
#include "platform/core/Application.h"
#include "platform/core/SeededRandom.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/World.h"
#include "platform/kits/VehicleSettings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "plugins/ads/AdHelper.h"
#include "plugins/ads/models/AdEvent.h"
#include "plugins/analytics/HalvoAnalytics.h"

using Halvo::AdPlugin::Models::AdEvent;
using Halvo::AnalyticPlugin::GameEvent;
using Halvo::AnalyticPlugin::HalvoAnalytics;

platform::Handle<UIHandler> UIHandler::Instance;

// The strings are the names by which fields and methods are looked up, so renaming a member must
// leave its string alone. ToggleRun stands here twice under one name: the casts pick the overload,
// and a lookup by name tells the two apart by their argument. respawnAsked is left out because it
// is plain running state.
void UIHandler::Reflect(platform::ClassBuilder<UIHandler>& b) {
    b.Field<&UIHandler::Gameplay>("Gameplay")
        .Field<&UIHandler::CF2Panel>("CF2Panel")
        .Field<&UIHandler::RCCCanvas>("RCCCanvas")
        .Field<&UIHandler::HUDCanvas>("HUDCanvas")
        .Field<&UIHandler::HorseCanvas>("HorseCanvas")
        .Field<&UIHandler::ObjectivePanel>("ObjectivePanel")
        .Field<&UIHandler::RespawnPanel>("RespawnPanel")
        .Field<&UIHandler::HelpDialog>("HelpDialog")
        .Field<&UIHandler::PausePanel>("PausePanel")
        .Field<&UIHandler::CompletePanel>("CompletePanel")
        .Field<&UIHandler::FailPanel>("FailPanel")
        .Field<&UIHandler::TimeText>("TimeText")
        .Field<&UIHandler::CashText>("CashText")
        .Field<&UIHandler::RewardText>("RewardText")
        .Field<&UIHandler::LevelText>("LevelText")
        .Field<&UIHandler::TotalText>("TotalText")
        .Field<&UIHandler::HelpText>("HelpText")
        .Field<&UIHandler::ObjectiveText>("ObjectiveText")
        .Field<&UIHandler::RunBtn>("RunBtn")
        .Field<&UIHandler::MilkBtn>("MilkBtn")
        .Field<&UIHandler::WaterWellBtn>("WaterWellBtn")
        .Field<&UIHandler::HitAxeBtn>("HitAxeBtn")
        .Field<&UIHandler::FarmingFill>("FarmingFill")
        .Field<&UIHandler::FarmingText>("FarmingText")
        .Field<&UIHandler::MilkFill>("MilkFill")
        .Field<&UIHandler::MilkText>("MilkText")
        .Field<&UIHandler::WellFill>("WellFill")
        .Field<&UIHandler::WellText>("WellText")
        .Field<&UIHandler::TaskFade>("TaskFade")
        .Field<&UIHandler::GameStartFade>("GameStartFade")
        .Field<&UIHandler::ToggleObjects>("ToggleObjects")
        .Field<&UIHandler::helpIndex>("helpIndex")
        .Field<&UIHandler::sceneToLoad>("sceneToLoad")
        .Field<&UIHandler::isRunning>("isRunning")
        .Field<&UIHandler::prevTimeScale>("prevTimeScale")
        .Method<&UIHandler::ShowObjective>("ShowObjective")
        .Method<&UIHandler::ObjectiveOkBtn>("ObjectiveOkBtn")
        .Method<&UIHandler::ShowHelp>("ShowHelp")
        .Method<&UIHandler::ShowHelpDialog>("ShowHelpDialog")
        .Method<&UIHandler::Pause>("Pause")
        .Method<&UIHandler::Resume>("Resume")
        .Method<&UIHandler::Replay>("Replay")
        .Method<&UIHandler::Home>("Home")
        .Method<&UIHandler::Next>("Next")
        .Method<&UIHandler::LoadScene>("LoadScene")
        .Method<static_cast<void (UIHandler::*)()>(&UIHandler::ToggleRun)>("ToggleRun")
        .Method<static_cast<void (UIHandler::*)(bool)>(&UIHandler::ToggleRun)>("ToggleRun")
        .Method<&UIHandler::ToggleCoin>("ToggleCoin")
        .Method<&UIHandler::ChangeControl>("ChangeControl")
        .Method<&UIHandler::ShowRespawnPanel>("ShowRespawnPanel")
        .Method<&UIHandler::RespawnAccept>("RespawnAccept")
        .Method<&UIHandler::RespawnReject>("RespawnReject")
        .Method<&UIHandler::RespawnVehicle>("RespawnVehicle");
}
TB_REGISTER_CLASS(UIHandler)

namespace {

// An empty handle is skipped, so a scene that lacks one of the panels still runs the rest of the
// handler.
void SetActive(const platform::Handle<platform::SceneObject>& object, bool active) {
    if (platform::SceneObject* o = object.Get()) o->SetActive(active);
}

// Asks for the state in the hierarchy, so a panel that is switched on below a hidden parent does
// not count as showing and holds nothing.
bool IsShowing(const platform::Handle<platform::SceneObject>& object) {
    const platform::SceneObject* o = object.Get();
    return o && o->ActiveInHierarchy();
}

// Put by the HUD on the panels that hold the game while they show: tells the HUD the moment
// its panel is shown or hidden, by whatever hides it (the scene binds the OK buttons to the
// panel's own SetActive), so the hold ends in the frame of the press. Not a scene class.
class PanelHoldWatch : public platform::Component {
    TB_CLASS(PanelHoldWatch, platform::Component)

    platform::Handle<UIHandler> hud;

    void OnEnable() override { Tell(); }
    void OnDisable() override { Tell(); }

private:
    // Passes no state along: the HUD looks at both panels again. Hiding one panel while the other
    // still shows therefore keeps the hold. With hud still empty, as during an OnEnable that runs
    // inside AddComponent, nothing is told.
    void Tell() const {
        if (UIHandler* h = hud.Get()) h->HoldWhilePanelsShow();
    }
};

// Nothing to register: hud is set in code by WatchPanel.
void PanelHoldWatch::Reflect(platform::ClassBuilder<PanelHoldWatch>&) {}

void HideCoinBox() {
    if (TopBarHandler* topBar = TopBarHandler::Instance.Get()) topBar->ToggleCoinBox(false);
}

void PostEvent(GameEvent gameEvent) {
    if (HalvoAnalytics* analytics = HalvoAnalytics::Instance.Get()) analytics->PostEvent(gameEvent);
}

// Null when there is no sound handler or it has no main source, so callers test the result.
platform::AudioSource* MusicSource() {
    SoundHandler* sound = SoundHandler::Instance.Get();
    return sound ? sound->MainSource.Get() : nullptr;
}

// The farmer's own animator, else the one on the chosen character's model (the models of the
// other characters are hidden children that carry animators of their own).
platform::Animator* FarmerAnimator(const GameManager& manager, platform::SceneObject& player) {
    // An animator on the player object itself wins over those of the character models.
    if (auto* own = player.GetComponent<platform::Animator>()) return own;
    const int chosen = StaticVariables::CurrentPlayer();
    // The stored choice is checked against the list before it is used as an index: with 3 player
    // types only 0, 1 and 2 pass, and anything else falls through to the general search.
    if (chosen >= 0 && chosen < static_cast<int>(manager.PlayerTypes.size()))
        if (platform::SceneObject* model = manager.PlayerTypes[static_cast<size_t>(chosen)].Get())
            if (auto* animator = model->GetComponentInChildren<platform::Animator>(true))
                return animator;
    // Passes false where the search of the chosen model passes true, so that the hidden models of
    // the other characters are not picked up here.
    return player.GetComponentInChildren<platform::Animator>(false);
}

// From the run seed, so a replayed session picks the same levels.
std::mt19937& NextLevelRandom() {
    // Static and handed out by reference, so each draw moves the same stream on instead of
    // starting its sequence again.
    static platform::RandomStream stream{0x4c65766cu};
    return stream.Engine();
}

}  // namespace

// Registers the instance before the panels get their watches. A panel that is not set yet is
// passed over here and gets its watch in ShowObjective or ShowHelp.
void UIHandler::Awake() {
    platform::RegisterSingleInstance(Instance, this);
    WatchPanel(ObjectivePanel);
    WatchPanel(HelpDialog);
}

void UIHandler::Start() {
    HideCoinBox();
    if (LoadingHandler* loading = LoadingHandler::Instance.Get())
        SetActive(loading->LoadingScreen, false);
    SetActive(HUDCanvas, false);
    // Every single instance has woken by now: a panel shown before holds from here.
    HoldWhilePanelsShow();
}

void UIHandler::OnDestroy() {
    // The axes are process-wide; the countdown goes with the scene.
    if (GameManager* manager = GameManager::Instance.Get()) manager->HoldControls(false);
}

// Can be called again for the same panel: an existing watch is found and reused, so a panel never
// collects a second one from here. The hud handle is set after the component is added, which is
// why callers also call HoldWhilePanelsShow themselves instead of relying on the first OnEnable.
void UIHandler::WatchPanel(const platform::Handle<platform::SceneObject>& panel) {
    platform::SceneObject* object = panel.Get();
    if (!object) return;
    PanelHoldWatch* watch = object->GetComponent<PanelHoldWatch>();
    if (!watch) watch = object->AddComponent<PanelHoldWatch>();
    if (watch) watch->hud = this;
}

// Computes the hold afresh from both panels rather than counting shows and hides, so repeated
// calls do no harm. If the objective is closed while help is up, held is false || true and the
// hold stays; it ends when help closes too.
void UIHandler::HoldWhilePanelsShow() {
    const bool held = IsShowing(ObjectivePanel) || IsShowing(HelpDialog);
    if (TimeHandler* countdown = TimeHandler::Instance.Get()) countdown->Hold(*this, held);
    if (GameManager* manager = GameManager::Instance.Get()) manager->HoldControls(held);
}

// The panel comes up and the hold begins even when the label or the level catalogue is missing;
// only the typing is dropped then. The hold leaves the time scale alone, so the typer's waits,
// which run on game time, still pass.
void UIHandler::ShowObjective() {
    HideCoinBox();
    WatchPanel(ObjectivePanel);  // a panel set after the HUD woke is watched from here
    SetActive(ObjectivePanel, true);
    HoldWhilePanelsShow();  // also when it was up already
    platform::Text* label = ObjectiveText.Get();
    LevelHandler* catalogue = LevelHandler::Instance.Get();
    if (!label || !catalogue) return;
    if (Typer* typer = label->GameObject().GetComponent<Typer>())
        typer->TypeText(catalogue->CurrentLevel.Objective);
}

// Does not end the hold itself: that happens when the panel is hidden and its watch reports it.
void UIHandler::ObjectiveOkBtn() {
    HideCoinBox();
}

// Hiding the dialog first makes the later SetActive(true) a real change, so whatever reacts to
// enabling runs again even if the dialog was already up. The index is remembered before it is
// checked, and ShowHelpDialog opens with it again. An index outside the list, such as 3 with 3
// instructions, leaves the label's text as it was but still shows the dialog.
void UIHandler::ShowHelp(int index) {
    WatchPanel(HelpDialog);
    SetActive(HelpDialog, false);
    helpIndex = index;
    LevelHandler* catalogue = LevelHandler::Instance.Get();
    if (catalogue && index >= 0 &&
        index < static_cast<int>(catalogue->CurrentLevel.Instructions.size()))
        if (platform::Text* label = HelpText.Get())
            label->SetText(Typer::ToUpper(
                catalogue->CurrentLevel.Instructions[static_cast<size_t>(index)].Description));
    SetActive(HelpDialog, true);
    HoldWhilePanelsShow();
}

void UIHandler::ShowHelpDialog() {
    ShowHelp(helpIndex);
}

// Stops game time through the scale, so the pause panel needs no watch and takes no part in
// HoldWhilePanelsShow.
void UIHandler::Pause() {
    PostEvent(GameEvent::PauseBtn);
    AdHelper::ShowInterstitial(AdEvent::Pause, [] { AdHelper::ShowAdaptiveBanner(); });
    platform::Time::TimeScale(0.0f);
    if (platform::AudioSource* music = MusicSource()) music->Pause();
    SetActive(PausePanel, true);
}

void UIHandler::Resume() {
    AdHelper::ShowTopBanner();
    PostEvent(GameEvent::ResumeBtn);
    platform::Time::TimeScale(1.0f);
    // The music goes on from where the pause left it.
    if (platform::AudioSource* music = MusicSource()) music->UnPause();
    SetActive(PausePanel, false);
}

// The name is stored before the loading screen is asked for, because LoadScene takes no argument
// and loads whatever sceneToLoad holds. Without a loading handler the name is still kept.
void UIHandler::LeaveLevel(const char* scene) {
    if (platform::AudioSource* music = MusicSource()) music->Stop();
    sceneToLoad = scene;
    if (LoadingHandler* loading = LoadingHandler::Instance.Get()) loading->ShowLoading(sceneToLoad);
    HideCoinBox();
}

void UIHandler::Replay() {
    PostEvent(GameEvent::RetryBtn);
    AdHelper::ShowInterstitial(AdEvent::Retry, [] { AdHelper::HideAdaptiveBanner(); });
    LeaveLevel("Gameplay");
}

void UIHandler::Home() {
    PostEvent(GameEvent::HomeBtn);
    AdHelper::ShowInterstitial(AdEvent::Home, [] { AdHelper::HideAdaptiveBanner(); });
    LeaveLevel("MainMenu");
}

void UIHandler::Next() {
    PostEvent(GameEvent::NextBtn);
    AdHelper::ShowInterstitial(AdEvent::Next, [] { AdHelper::HideAdaptiveBanner(); });
    // Stopped before the choice, as for Replay and Home.
    if (platform::AudioSource* music = MusicSource()) music->Stop();
    const int selected = StaticVariables::CurrentLevel();
    LevelHandler* catalogue = LevelHandler::Instance.Get();
    // Without a catalogue the count is 0, so a selected level of 0 or more takes the random
    // branch.
    const int count = catalogue ? static_cast<int>(catalogue->LevelOrder.size()) : 0;
    int next = 0;
    // With 12 levels, selected 4 gives 5, while selected 11 fails 11 < 11 and a level is drawn at
    // random instead of running past the end.
    if (selected < count - 1) {
        next = selected + 1;
    } else {
        // Both bounds are included, so the draw gives an index from 0 to 8.
        std::uniform_int_distribution<int> firstNine(0, 8);
        next = firstNine(NextLevelRandom());
    }
    // Stored before leaving, so the choice is in place when the next scene reads it.
    StaticVariables::CurrentLevel(next);
    LeaveLevel("LevelSelection");
}

void UIHandler::LoadScene() {
    platform::Application::LoadScene(sceneToLoad);
}

void UIHandler::ToggleRun() {
    ToggleRun(!isRunning);
}

// Swapping the controller makes the animator bind again: it starts in the new controller's default
// state, while parameters that both controllers share by name and type keep their values.
// isRunning is set even when there is no player to animate, so the button's tint and the flag
// agree.
void UIHandler::ToggleRun(bool toggle) {
    isRunning = toggle;
    if (GameManager* manager = GameManager::Instance.Get())
        if (platform::SceneObject* player = manager->MainPlayer.Get())
            if (platform::Animator* animator = FarmerAnimator(*manager, *player))
                animator->Controller(toggle ? manager->PlayerRunController
                                            : manager->PlayerWalkController);
    if (platform::SceneObject* button = RunBtn.Get())
        if (auto* image = button->GetComponent<platform::Image>())
            image->SetColor(toggle ? platform::Color{0.5f, 0.5f, 0.5f, 1.0f}
                                   : platform::Color{1.0f, 1.0f, 1.0f, 1.0f});
}

void UIHandler::ToggleCoin(bool toggle) {
    if (TopBarHandler* topBar = TopBarHandler::Instance.Get()) topBar->ToggleCoinBox(toggle);
}

void UIHandler::ChangeControl(int control) {
    // The vehicle kit takes the new control at once, and StaticVariables holds the same choice for
    // other code.
    platform::kits::VehicleSettings::MobileController(control);
    StaticVariables::Control(control);
}

void UIHandler::ShowRespawnPanel() {
    // Asked again while the question is up, the scale saved first stays: saving the 0 set
    // here would leave the game frozen after the answer.
    if (!respawnAsked) prevTimeScale = platform::Time::TimeScale();
    // Cleared by both answers, so the next question saves the scale in force at that time.
    respawnAsked = true;
    platform::Time::TimeScale(0.0f);
    SetActive(RespawnPanel, true);
}

void UIHandler::RespawnReject() {
    respawnAsked = false;
    platform::Time::TimeScale(prevTimeScale);
    SetActive(RespawnPanel, false);
}

// Restores time before asking for the fade, so the fade starts at the scale the game had before
// the question. The vehicle is not moved here; RespawnVehicle does that.
void UIHandler::RespawnAccept() {
    respawnAsked = false;
    platform::Time::TimeScale(prevTimeScale);
    SetActive(RespawnPanel, false);
    if (FadeHandler* fade = FadeHandler::Instance.Get()) fade->ShowFade(FadeReason::Respawn);
}

void UIHandler::RespawnVehicle() {
    GameManager* manager = GameManager::Instance.Get();
    if (!manager) return;
    platform::Transform* spawn = manager->VehicleSpawnPOS.Get();
    // Before any controller was made current, the shared vehicle is the one to respawn.
    const Controller* controller = manager->PlayerController.Get();
    // A controller marked as having a custom vehicle uses its own model only: if that handle is
    // empty, nothing is moved and the shared vehicle is not taken in its place.
    platform::SceneObject* vehicle = controller && controller->CustomVehicle
                                         ? controller->CustomVehicleModel.Get()
                                         : manager->Vehicle.Get();
    if (!spawn || !vehicle) return;
    vehicle->GetTransform().SetPositionAndRotation(spawn->Position(), spawn->Rotation());
}

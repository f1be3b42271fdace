/*
 * Takes a level from scene setup to its result. Start prepares the clock, music, ads and cameras;
 * StartGame, called separately, shows the chosen character and starts the level and the ad timer.
 * The ending field decides which end wins: the Anim methods claim it for a sequence or go straight
 * to LevelComplete or LevelFailed, which must pass TakeResult before showing a panel. Event lists
 * run as timed routines on pooled copies. CurrentController and PlayerController tell
 * CurrentPlayer which body to stop when the controls are held.
 */
#include "gameplay/GameManager.h"

#include <string>

#include "core/SoundHandler.h"
#include "core/StaticVariables.h"
#include "frontend/TopBarHandler.h"
#include "gameplay/AnimHandler.h"
#include "gameplay/LevelHandler.h"
#include "gameplay/TimeHandler.h"
#include "gameplay/UIHandler.h"
#include "platform/animation/AnimatorController.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/kits/FollowCameraRig.h"
#include "platform/kits/HorseController.h"
#include "platform/kits/VehicleCamera.h"
#include "platform/kits/VehicleController.h"
#include "platform/kits/VehicleSettings.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "plugins/ads/AdHelper.h"
#include "plugins/ads/models/AdEvent.h"
#include "plugins/ads/models/AdEventData.h"
#include "plugins/analytics/HalvoAnalytics.h"

using Halvo::AdPlugin::Models::AdEvent;
using Halvo::AnalyticPlugin::GameEvent;
using Halvo::AnalyticPlugin::HalvoAnalytics;
using Halvo::Tillbrook::Core::Audio;
using Halvo::Tillbrook::Core::ControllerType;
using Halvo::Tillbrook::Core::Music;
using platform::kits::VehicleSettings;

platform::Handle<GameManager> GameManager::Instance;

void GameManager::Reflect(platform::ClassBuilder<GameManager>& b) {
    b.Field<&GameManager::MainPlayer>("MainPlayer")
        .Required()
        .Field<&GameManager::HorsePlayer>("HorsePlayer")
        .Field<&GameManager::PlayerWalkController>("PlayerWalkController")
        .Field<&GameManager::PlayerRunController>("PlayerRunController")
        .Field<&GameManager::PlayerTypes>("PlayerTypes")
        .Field<&GameManager::TractorDrivers>("TractorDrivers")
        .Field<&GameManager::VehicleDrivers>("VehicleDrivers")
        .Field<&GameManager::HarvesterDrivers>("HarvesterDrivers")
        .Field<&GameManager::Riders>("Riders")
        .Field<&GameManager::VehicleSpawnPOS>("VehicleSpawnPOS")
        .Field<&GameManager::Vehicle>("Vehicle")
        .Field<&GameManager::MainCamera>("MainCamera")
        .Field<&GameManager::RCCCamera>("RCCCamera")
        .Field<&GameManager::GameplayCulling>("GameplayCulling")
        .Field<&GameManager::IsTest>("IsTest")
        .Field<&GameManager::ShowAnim>("ShowAnim")
        .Field<&GameManager::LevelIndex>("LevelIndex")
        .Field<&GameManager::PlayerIndex>("PlayerIndex")
        .Field<&GameManager::Male>("Male")
        .Field<&GameManager::CurrentController>("CurrentController")
        .Field<&GameManager::PlayerController>("PlayerController")
        .Field<&GameManager::LastVehiclePOS>("LastVehiclePOS")
        .Method<&GameManager::StartGame>("StartGame")
        .Method<&GameManager::SetCullingDate>("SetCullingDate")
        .Method<&GameManager::LevelCompleteAnim>("LevelCompleteAnim")
        .Method<&GameManager::LevelFailedAnim>("LevelFailedAnim")
        .Method<&GameManager::LevelComplete>("LevelComplete")
        .Method<&GameManager::LevelFailed>("LevelFailed")
        .Method<&GameManager::ChangeController>("ChangeController")
        .Method<&GameManager::SetControllerType>("SetControllerType")
        .Method<&GameManager::SetPlayerPosition>("SetPlayerPosition")
        .Method<&GameManager::SetVehiclePosition>("SetVehiclePosition")
        .Method<&GameManager::SetRCCDistance>("SetRCCDistance")
        .Method<&GameManager::SetRCCHeight>("SetRCCHeight")
        .Method<&GameManager::ReleaseMemory>("ReleaseMemory")
        .Method<&GameManager::PlayAxeSound>("PlayAxeSound")
        .Method<&GameManager::PlayReachPointSound>("PlayReachPointSound");
}
TB_REGISTER_CLASS(GameManager)

namespace {

void SetActive(const platform::Handle<platform::SceneObject>& object, bool active) {
    if (platform::SceneObject* o = object.Get()) o->SetActive(active);
}

// An index outside the list is ignored, so seat lists shorter than PlayerTypes, or a stored player
// without a model in some seat, need no check by the caller.
void SetActiveAt(const std::vector<platform::Handle<platform::SceneObject>>& list, int index,
                 bool active) {
    if (index >= 0 && index < static_cast<int>(list.size()))
        SetActive(list[static_cast<size_t>(index)], active);
}

// Stored levels count from 0 and reported ones from 1, so level 0 is posted as "1".
void PostLevelEvent(GameEvent gameEvent) {
    if (HalvoAnalytics* analytics = HalvoAnalytics::Instance.Get())
        analytics->PostEvent(gameEvent, {std::to_string(StaticVariables::CurrentLevel() + 1)});
}

void ToggleCoinBox(bool toggle) {
    if (TopBarHandler* topBar = TopBarHandler::Instance.Get()) topBar->ToggleCoinBox(toggle);
}

// Stops the music and plays an end-of-level jingle on the effect source.
void PlayJingle(const std::shared_ptr<platform::AudioClip> SoundHandler::*jingle) {
    SoundHandler* sound = SoundHandler::Instance.Get();
    if (!sound) return;
    if (platform::AudioSource* music = sound->MainSource.Get()) music->Stop();
    if (platform::AudioSource* effects = sound->ClipSource.Get()) {
        effects->Clip(sound->*jingle);
        effects->Loop(false);  // a looping cue before (milking) must not loop the jingle
        effects->Play();
    }
}

void StopCountdown() {
    if (TimeHandler* countdown = TimeHandler::Instance.Get()) countdown->ToggleTime(false);
}

// Appended piece by piece: GCC 12 at -O3 misreads "literal" + std::string as an overlapping
// copy (-Wrestrict).
std::string Labelled(const char* before, const std::string& value, const char* after) {
    std::string text(before);
    text += value;
    text += after;
    return text;
}

std::string RewardLine(int coins) {
    return Labelled("+", std::to_string(coins), " COINS");
}

// The HUD's coin label shows the stored total, as the top bar does; the panel the level, the
// new total and the reward, counted up from nothing on the real clock (an ad over the panel
// may hold the game's).
void ShowEarnings(platform::World& world, int reward) {
    UIHandler* hud = UIHandler::Instance.Get();
    if (!hud) return;
    // Read back from storage, so the reward must have been added before this call, as
    // LevelComplete does.
    const std::string total = std::to_string(StaticVariables::TotalCoins());
    if (platform::Text* cash = hud->CashText.Get()) cash->SetText(total);
    if (platform::Text* level = hud->LevelText.Get())
        level->SetText(Labelled("LEVEL ", std::to_string(StaticVariables::CurrentLevel() + 1), ""));
    if (platform::Text* sum = hud->TotalText.Get())
        sum->SetText(Labelled("TOTAL ", total, " COINS"));
    platform::Text* earned = hud->RewardText.Get();
    if (!earned) return;
    // Shows "+0 COINS" at once, so the label does not keep its old text until the tween first
    // writes to it.
    earned->SetText(RewardLine(0));
    // The tween outlives this call, so its callback holds a handle and looks the label up at each
    // step instead of keeping a raw pointer.
    const platform::Handle<platform::Text> label(earned);
    world.Tweens().Integer(
        platform::Handle<platform::Object>(earned), 0, reward, GameManager::kRewardCountSeconds,
        [label](int coins) {
            if (platform::Text* t = label.Get()) t->SetText(RewardLine(coins));
        },
        {}, true);
}

// Takes a pointer to member, so callers can name a panel without first checking that there is a
// HUD.
void ShowPanel(platform::Handle<platform::SceneObject> UIHandler::*panel) {
    if (UIHandler* hud = UIHandler::Instance.Get()) SetActive(hud->*panel, true);
}

}  // namespace

void GameManager::Awake() {
    platform::RegisterSingleInstance(Instance, this);
    // Room for the full pool is set aside here, so handing a finished list back does not make the
    // vector grow during play.
    spareEventLists.reserve(kMostSpareEventLists);
}

void GameManager::Start() {
    // The time scale is a static setting; a value left by an earlier scene would otherwise carry
    // over into this one.
    platform::Time::TimeScale(1.0f);
    ToggleCoinBox(false);
    if (SoundHandler* sound = SoundHandler::Instance.Get()) sound->PlayMusic(Music::Gameplay);
    AdHelper::ShowTopBanner();
    SetCullingDate();
    VehicleSettings::InputMode(platform::kits::VehicleInputMode::Mobile);
    AdHelper::ShowInterstitial(AdEvent::GameStart);
}

// Gives the axes back if a result or a HUD panel still holds them. Otherwise this manager has no
// hold to release and leaves the setting alone.
void GameManager::OnDestroy() {
    // The axes are process-wide: the next scene's player moves again.
    if (ending == Ending::Shown || controlsHeld) platform::Input::IgnoreAxes(false);
}

void GameManager::StartGame() {
    VehicleSettings::InputMode(platform::kits::VehicleInputMode::Mobile);
    VehicleSettings::MobileController(StaticVariables::Control());

    // Every model in the range is hidden before one per seat is shown, so models left active in
    // the scene, or by an earlier start with another character, do not stay visible beside the
    // chosen one.
    for (int i = 0; i < static_cast<int>(PlayerTypes.size()); ++i) {
        SetActiveAt(PlayerTypes, i, false);
        SetActiveAt(TractorDrivers, i, false);
        SetActiveAt(VehicleDrivers, i, false);
        SetActiveAt(HarvesterDrivers, i, false);
        SetActiveAt(Riders, i, false);
    }
    const int player = StaticVariables::CurrentPlayer();
    SetActiveAt(PlayerTypes, player, true);
    SetActiveAt(TractorDrivers, player, true);
    SetActiveAt(VehicleDrivers, player, true);
    SetActiveAt(HarvesterDrivers, player, true);
    SetActiveAt(Riders, player, true);

    if (LevelHandler* catalogue = LevelHandler::Instance.Get())
        catalogue->StartLevel(StaticVariables::CurrentLevel());

    const Halvo::AdPlugin::Models::AdEventData* gameplayAd = AdHelper::GameplayAdData();
    // With no ad data, or with the ad disabled, no timer is started.
    if (gameplayAd && gameplayAd->Enabled) {
        StopAdTimer();  // a second start must not run two timers
        routine = StartRoutine(ShowGameplayAdTimed());
    }
}

platform::Routine GameManager::ShowGameplayAdTimed() {
    // Built when none is stored yet and then reused, so the interval is read at that moment and a
    // later change to it does not alter the existing wait.
    if (!StaticVariables::waitGameplayAd)
        StaticVariables::waitGameplayAd =
            std::make_unique<platform::WaitForSeconds>(AdHelper::GameplayIntervalTime());
    // The loop has no exit of its own; StopAdTimer ends it when a result is shown or the game is
    // started again.
    for (;;) {
        co_await *StaticVariables::waitGameplayAd;
        if (TopBarHandler* topBar = TopBarHandler::Instance.Get())
            topBar->ShowAdCountDown(3, AdEvent::Gameplay);
    }
}

void GameManager::StopAdTimer() {
    if (routine.IsEmpty()) return;
    StopRoutine(routine);
    // Clearing the handle marks the timer as gone, so a further call returns early instead of
    // stopping the same routine twice.
    routine = {};
}

void GameManager::SetCullingDate() {
    for (const auto& handle : GameplayCulling.GameCameras)
        if (platform::Camera* camera = handle.Get())
            camera->LayerCullDistances(GameplayCulling.CullingDistances);
}

// Plays the level's completion sequence when there is an enabled one and a sequencer to run it;
// otherwise goes directly to the result. Once a sequence has been claimed or a result shown,
// further calls return at once.
void GameManager::LevelCompleteAnim() {
    if (ending != Ending::None) return;
    LevelHandler* catalogue = LevelHandler::Instance.Get();
    Anim* anim = catalogue ? catalogue->CurrentLevel.CompleteAnim.Get() : nullptr;
    if (anim && anim->Enabled) {
        // Without a sequencer the sequence could never call LevelComplete: complete at once.
        if (AnimHandler* sequencer = AnimHandler::Instance.Get()) {
            // Claimed before the sequence starts, so a LevelFailed arriving while it plays is
            // refused by TakeResult, even if it comes from within StartAnim.
            ending = Ending::Completing;
            sequencer->StartAnim(anim);
            return;
        }
    }
    LevelComplete();
}

void GameManager::LevelFailedAnim() {
    if (ending != Ending::None) return;
    LevelHandler* catalogue = LevelHandler::Instance.Get();
    Anim* anim = catalogue ? catalogue->CurrentLevel.FailAnim.Get() : nullptr;
    if (anim && anim->Enabled) {
        if (AnimHandler* sequencer = AnimHandler::Instance.Get()) {
            // Claimed first for the same reason as on completion: LevelComplete is refused while
            // the fail sequence plays.
            ending = Ending::Failing;
            sequencer->StartAnim(anim);
        }
        return;
    }
    LevelFailed();
}

// Lets a result through from None or from its own sequence. With ending at Completing,
// LevelComplete passes and LevelFailed is refused; after either has passed, ending is Shown and
// both are refused. Calling this changes the state, so it must not be used as a mere query.
bool GameManager::TakeResult(Ending sequence) {
    if (ending != Ending::None && ending != sequence) return false;
    ending = Ending::Shown;
    return true;
}

void GameManager::HoldPlayerStill() {
    platform::Input::IgnoreAxes(true);
    // Stops the body in use now; if that seat is empty, the axes are still ignored.
    platform::SceneObject* player = CurrentPlayer();
    if (!player) return;
    // Axes at 0 would still let a vehicle roll out or a horse slow down under the panel.
    if (auto* vehicle = player->GetComponent<platform::kits::VehicleController>())
        vehicle->ResetMotion();
    if (auto* horse = player->GetComponent<platform::kits::HorseController>()) horse->ResetMotion();
}

// Holds do not nest: a repeated request is dropped by the first check, so two holds followed by
// one release let go. On release the axes stay ignored if a result was shown in the meantime,
// because the result panel needs them held.
void GameManager::HoldControls(bool hold) {
    if (controlsHeld == hold) return;
    controlsHeld = hold;
    if (hold)
        HoldPlayerStill();
    else if (ending != Ending::Shown)
        platform::Input::IgnoreAxes(false);
}

// Pays, unlocks and shows the completion result. TakeResult comes first, so a repeated call cannot
// pay the reward twice or post the event again.
void GameManager::LevelComplete() {
    if (!TakeResult(Ending::Completing)) return;
    PostLevelEvent(GameEvent::LevelComplete);
    StopAdTimer();
    AdHelper::ShowInterstitial(AdEvent::LevelComplete, [] { AdHelper::ShowAdaptiveBanner(); });
    StopCountdown();

    LevelHandler* catalogue = LevelHandler::Instance.Get();
    // Without a catalogue the reward is 0 and, with the level count below also 0, nothing is
    // unlocked, but the panel still appears.
    const int reward = catalogue ? catalogue->CurrentLevel.Reward : 0;
    StaticVariables::AddCoins(reward);  // saturating
    ShowEarnings(GetWorld(), reward);
    PlayJingle(&SoundHandler::LevelComplete);

    const int unlocked = StaticVariables::UnlockedLevels();
    const int levels = catalogue ? static_cast<int>(catalogue->Levels.size()) : 0;
    // Unlocks one more level, and only when the newest unlocked one was played. With 10 levels and
    // 3 unlocked, finishing index 2 gives 4; replaying index 0 changes nothing, since 3 is not 1.
    // With 10 of 10 unlocked the first test stops the count from passing the end.
    if (unlocked < levels && unlocked == StaticVariables::CurrentLevel() + 1)
        StaticVariables::UnlockedLevels(unlocked + 1);

    ShowPanel(&UIHandler::CompletePanel);
    HoldPlayerStill();
    ToggleCoinBox(true);
}

// Mirrors LevelComplete without the payment and the unlocking; the same gate keeps a second call
// from repeating the event, the ad and the jingle.
void GameManager::LevelFailed() {
    if (!TakeResult(Ending::Failing)) return;
    ToggleCoinBox(false);
    PostLevelEvent(GameEvent::LevelFail);
    StopAdTimer();
    AdHelper::ShowInterstitial(AdEvent::LevelFail, [] { AdHelper::ShowAdaptiveBanner(); });
    PlayJingle(&SoundHandler::LevelFail);
    StopCountdown();
    ShowPanel(&UIHandler::FailPanel);
    HoldPlayerStill();
    ToggleCoinBox(true);
}

// Hands over ownership of a pooled copy, or a new one when the pool is empty. A pooled copy still
// holds events from its last run, so CopyFrom must fill it before use.
std::unique_ptr<GameManager::EventList> GameManager::TakeSpareEventList() {
    if (spareEventLists.empty()) return std::make_unique<EventList>();
    std::unique_ptr<EventList> spare = std::move(spareEventLists.back());
    spareEventLists.pop_back();
    return spare;
}

void GameManager::InvokeEvents(const std::vector<GameplayEvent>& gameEvents) {
    if (gameEvents.empty()) return;  // an empty list ends at once
    // A list already running has been moved out of the pool, so starting the same events again,
    // even from their own DoWork, gets separate storage.
    std::unique_ptr<EventList> copy = TakeSpareEventList();
    copy->CopyFrom(gameEvents.data(), gameEvents.size());
    StartRoutine(InvokeEventsTimed(std::move(copy)));
}

void GameManager::InvokeEvent(const GameplayEvent& gameEvent) {
    std::unique_ptr<EventList> copy = TakeSpareEventList();
    // The single event is passed as an array of length one.
    copy->CopyFrom(&gameEvent, 1);
    StartRoutine(InvokeEventsTimed(std::move(copy)));
}

void GameManager::EventList::CopyFrom(const GameplayEvent* first, size_t n) {
    // Grows but never shrinks. After a list of 5, a list of 2 leaves 5 elements in place and sets
    // count to 2; the other 3 keep their storage for later. Loops over the copy must therefore
    // stop at count, not at events.size().
    if (events.size() < n) events.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // What running needs; the editor label is left out.
        GameplayEvent& to = events[i];
        to.Time = first[i].Time;
        to.ObjectsToEnable = first[i].ObjectsToEnable;
        to.ObjectsToDisable = first[i].ObjectsToDisable;
        to.DoWork = first[i].DoWork;
    }
    count = n;
}

// Runs the events in order, each wait starting after the previous event is done. Times of 2, 0 and
// 3 fire at about 2 seconds, one frame later, and about 3 seconds after that.
platform::Routine GameManager::InvokeEventsTimed(std::unique_ptr<EventList> gameEvents) {
    for (size_t i = 0; i < gameEvents->count; ++i) {
        // The reference stays valid across the waits because this routine owns the copy and does
        // not resize it.
        const GameplayEvent& event = gameEvents->events[i];
        if (event.Time > 0)
            co_await platform::WaitForSeconds(event.Time);
        else
            co_await platform::NextFrame{};
        // Enabling comes before disabling, so an object in both lists ends up inactive; DoWork
        // runs last and sees the objects already switched.
        for (const auto& object : event.ObjectsToEnable) SetActive(object, true);
        for (const auto& object : event.ObjectsToDisable) SetActive(object, false);
        event.DoWork.Invoke();
    }
    // Returns the copy for reuse once its last event has run. When the pool already holds 64, the
    // copy is freed with the routine instead.
    if (spareEventLists.size() < kMostSpareEventLists)
        spareEventLists.push_back(std::move(gameEvents));
}

// Chooses the body by CurrentController. A car is the controller's own model if PlayerController
// is marked CustomVehicle, else the shared vehicle, which is also the answer while
// PlayerController is empty. An unknown type falls through to the farmer.
platform::SceneObject* GameManager::CurrentPlayer() const {
    switch (CurrentController) {
        case ControllerType::Horse:
            return HorsePlayer.Get();
        case ControllerType::Car: {
            const Controller* controller = PlayerController.Get();
            if (controller && controller->CustomVehicle)
                return controller->CustomVehicleModel.Get();
            return Vehicle.Get();
        }
        case ControllerType::ThirdPerson:
            break;
    }
    return MainPlayer.Get();
}

void GameManager::ChangeController(Controller* controller) {
    if (!controller) return;
    // Both fields change before the events are started, and each event waits at least a frame, so
    // CurrentPlayer already names the new body when the first event runs.
    PlayerController = controller;
    CurrentController = controller->ControllerType;
    InvokeEvents(controller->OnEnable);
}

// PlayerController is left as it was, so after a change to Car the last controller still decides
// between a custom vehicle and the shared one. The number is cast without a range check.
void GameManager::SetControllerType(int controllerType) {
    CurrentController = static_cast<ControllerType>(controllerType);
}

void GameManager::SetPlayerPosition(platform::Transform* POS) {
    platform::SceneObject* player = MainPlayer.Get();
    if (!POS || !player) return;
    player->GetTransform().SetPositionAndRotation(POS->Position(), POS->Rotation());
    // Snapped after the move, so the camera takes its place from the farmer's new pose and not the
    // old one.
    if (platform::SceneObject* camera = MainCamera.Get())
        if (auto* rig = camera->GetComponent<platform::kits::FollowCameraRig>()) rig->SnapBehind();
}

void GameManager::SetVehiclePosition(platform::Transform* POS) {
    // Recorded before the checks, so the last requested place is kept even when there is no
    // vehicle to move, and a null POS replaces the earlier one.
    LastVehiclePOS = POS;
    platform::SceneObject* vehicle = Vehicle.Get();
    if (!POS || !vehicle) return;
    vehicle->SetActive(false);
    vehicle->GetTransform().SetPositionAndRotation(POS->Position(), POS->Rotation());
    vehicle->SetActive(true);
}

void GameManager::SetRCCDistance(float distance) {
    if (platform::SceneObject* camera = RCCCamera.Get())
        if (auto* rcc = camera->GetComponent<platform::kits::VehicleCamera>())
            rcc->TPSDistance(distance);
}

void GameManager::SetRCCHeight(float height) {
    if (platform::SceneObject* camera = RCCCamera.Get())
        if (auto* rcc = camera->GetComponent<platform::kits::VehicleCamera>())
            rcc->TPSHeight(height);
}

void GameManager::ReleaseMemory() {
    platform::AssetDatabase::Instance().ReleaseUnused();
}

// Each call starts its own routine, so calls made close together give one cue each and do not
// cancel one another.
void GameManager::PlayAxeSound(float time) {
    StartRoutine(PlayAxeSoundTimed(time));
}

platform::Routine GameManager::PlayAxeSoundTimed(float time) {
    co_await platform::WaitForSeconds(time);
    // Looked up after the wait, since the sound handler may have gone or changed in the meantime.
    if (SoundHandler* sound = SoundHandler::Instance.Get()) sound->PlayAudio(Audio::Axe, false);
}

void GameManager::PlayReachPointSound() {
    if (SoundHandler* sound = SoundHandler::Instance.Get())
        sound->PlayAudio(Audio::ReachPoint, false);
}

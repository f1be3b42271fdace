#pragma once
// The level flow controller: prepares the gameplay scene, starts the game, runs the gameplay
// ad timer, ends the level in one of the two results, runs the gameplay event lists of
// everyone else, and knows what the player controls and where it is.

#include <memory>
#include <vector>

#include "gameplay/Controller.h"
#include "gameplay/ControllerType.h"
#include "gameplay/CullingData.h"
#include "gameplay/GameplayEvent.h"
#include "platform/core/Component.h"

namespace platform {
class AnimatorController;
class Transform;
}  // namespace platform

class GameManager : public platform::Component {
    TB_CLASS(GameManager, platform::Component)

    static platform::Handle<GameManager> Instance;
    // How long the complete panel counts the reward up, real seconds.
    static constexpr float kRewardCountSeconds = 1.5f;

    platform::Handle<platform::SceneObject> MainPlayer;
    platform::Handle<platform::SceneObject> HorsePlayer;
    std::shared_ptr<platform::AnimatorController> PlayerWalkController;
    std::shared_ptr<platform::AnimatorController> PlayerRunController;
    // One model per character index in each seat.
    std::vector<platform::Handle<platform::SceneObject>> PlayerTypes;
    std::vector<platform::Handle<platform::SceneObject>> TractorDrivers;
    std::vector<platform::Handle<platform::SceneObject>> VehicleDrivers;
    std::vector<platform::Handle<platform::SceneObject>> HarvesterDrivers;
    std::vector<platform::Handle<platform::SceneObject>> Riders;
    platform::Handle<platform::Transform> VehicleSpawnPOS;
    platform::Handle<platform::SceneObject> Vehicle;
    platform::Handle<platform::SceneObject> MainCamera;  // the farmer's follow camera rig
    platform::Handle<platform::SceneObject> RCCCamera;   // the vehicle camera
    Halvo::Tillbrook::Core::CullingData GameplayCulling;
    bool IsTest = false;
    bool ShowAnim = true;
    int LevelIndex = 0;
    int PlayerIndex = 0;
    bool Male = false;
    Halvo::Tillbrook::Core::ControllerType CurrentController{};
    platform::Handle<Controller> PlayerController;  // empty until the first change
    platform::Handle<platform::Transform> LastVehiclePOS;
    platform::RoutineHandle routine;  // the running gameplay ad timer, if any

    void Awake() override;
    // Scene preparation.
    void Start() override;
    void OnDestroy() override;

    // Seats the chosen character everywhere, starts the selected level and the ad timer.
    void StartGame();
    // Applies GameplayCulling to its cameras.
    void SetCullingDate();
    // The level's end, through its end sequence when it has an enabled one. A level ends
    // once: after either end has begun, the other end is refused.
    void LevelCompleteAnim();
    void LevelFailedAnim();
    // The results: completion pays and unlocks; failure stores nothing. Each is refused once
    // a result is shown or the other end's sequence has begun. Under the result the axes
    // are ignored and what the player controls stands still.
    void LevelComplete();
    void LevelFailed();
    // Runs the list in a routine of its own and returns at once: each event waits its Time
    // (one frame when 0 or less), enables, disables, then invokes DoWork.
    void InvokeEvents(const std::vector<GameplayEvent>& gameEvents);
    // The same for a list of one, without making the list.
    void InvokeEvent(const GameplayEvent& gameEvent);
    // The scene object the player controls now; null when that seat is empty.
    platform::SceneObject* CurrentPlayer() const;
    void ChangeController(Controller* controller);
    // Records the controller type only; no events run.
    void SetControllerType(int controllerType);
    // Moves the farmer and snaps the follow camera behind it.
    void SetPlayerPosition(platform::Transform* POS);
    // Moves the shared vehicle (off, move, on) and remembers POS.
    void SetVehiclePosition(platform::Transform* POS);
    void SetRCCDistance(float distance);
    void SetRCCHeight(float height);
    void ReleaseMemory();
    // While held (a HUD panel that asks for a press is up) no axis moves anything and what
    // the player controls stands still; let go, the axes move it again unless a result is
    // shown, which keeps holding it.
    void HoldControls(bool hold);
    // Plays the axe cue after `time` seconds of game time.
    void PlayAxeSound(float time);
    void PlayReachPointSound();

private:
    // How far the level's end has come.
    enum class Ending { None, Completing, Failing, Shown };
    Ending ending = Ending::None;
    bool controlsHeld = false;  // by HoldControls
    // Whether the result after `sequence` may be shown now; it counts as shown when so.
    bool TakeResult(Ending sequence);
    // Under a result panel or a held HUD panel: no axis moves anything and what the player
    // controls stops.
    void HoldPlayerStill();

    // A running copy of an event list. Its first `count` events are the copy; the ones after
    // are kept from longer lists run before, so their strings and lists are reused.
    struct EventList {
        std::vector<GameplayEvent> events;
        size_t count = 0;
        void CopyFrom(const GameplayEvent* first, size_t n);
    };
    platform::Routine ShowGameplayAdTimed();
    // Runs its own copy of a list, so the list's owner may change or go while it runs.
    platform::Routine InvokeEventsTimed(std::unique_ptr<EventList> gameEvents);
    // Copies that finished running, kept so that copying a list again reuses their storage
    // and a trigger's lists cost no allocation once the level has warmed up.
    std::vector<std::unique_ptr<EventList>> spareEventLists;
    std::unique_ptr<EventList> TakeSpareEventList();
    static constexpr size_t kMostSpareEventLists = 64;
    platform::Routine PlayAxeSoundTimed(float time);
    void StopAdTimer();
};

#pragma once
// The gameplay HUD: the canvases, panels, labels, buttons and fills of the gameplay scene,
// and the handlers of its buttons (objective, help, pause, respawn, walk/run, steering,
// leaving the level). Other components reach its elements through Instance.
//
// The objective panel and the help dialog ask for a press (their OK) and the Parts leave
// open what goes on behind them: while either shows, the countdown stands and the player's
// control is held (GameManager::HoldControls), and both go on once neither shows, however
// the panel was hidden (its OK, a gameplay event). Game time runs on: the objective types
// itself out on it and the level's events keep their times.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace platform {
class Text;
class Image;
}  // namespace platform

class UIHandler : public platform::Component {
    TB_CLASS(UIHandler, platform::Component)

    static platform::Handle<UIHandler> Instance;

    platform::Handle<platform::SceneObject> Gameplay;
    platform::Handle<platform::SceneObject> CF2Panel;
    platform::Handle<platform::SceneObject> RCCCanvas;
    platform::Handle<platform::SceneObject> HUDCanvas;
    platform::Handle<platform::SceneObject> HorseCanvas;
    platform::Handle<platform::SceneObject> ObjectivePanel;
    platform::Handle<platform::SceneObject> RespawnPanel;
    platform::Handle<platform::SceneObject> HelpDialog;
    platform::Handle<platform::SceneObject> PausePanel;
    platform::Handle<platform::SceneObject> CompletePanel;
    platform::Handle<platform::SceneObject> FailPanel;
    platform::Handle<platform::Text> TimeText;
    platform::Handle<platform::Text> CashText;
    platform::Handle<platform::Text> RewardText;  // the complete panel's earned reward
    platform::Handle<platform::Text> LevelText;   // the complete panel's level
    platform::Handle<platform::Text> TotalText;   // the complete panel's new coin total
    platform::Handle<platform::Text> HelpText;
    platform::Handle<platform::Text> ObjectiveText;        // carries a Typer
    platform::Handle<platform::SceneObject> RunBtn;        // carries an Image
    platform::Handle<platform::SceneObject> MilkBtn;       // carries a kits::HoldButton
    platform::Handle<platform::SceneObject> WaterWellBtn;  // carries a kits::HoldButton
    platform::Handle<platform::SceneObject> HitAxeBtn;
    platform::Handle<platform::Image> FarmingFill;
    platform::Handle<platform::Text> FarmingText;
    platform::Handle<platform::Image> MilkFill;
    platform::Handle<platform::Text> MilkText;
    platform::Handle<platform::Image> WellFill;
    platform::Handle<platform::Text> WellText;
    platform::Handle<platform::SceneObject> TaskFade;       // every fade but game start
    platform::Handle<platform::SceneObject> GameStartFade;  // the game-start fade
    std::vector<platform::Handle<platform::SceneObject>> ToggleObjects;
    int helpIndex = 0;
    std::string sceneToLoad = "MainMenu";
    bool isRunning = false;
    float prevTimeScale = 0;

    void Awake() override;
    // Hides the coin box, the loading screen and the HUD canvas.
    void Start() override;
    void OnDestroy() override;

    void ShowObjective();
    void ObjectiveOkBtn();
    // Shows help text `index` of the running level, hiding and showing the dialog again.
    void ShowHelp(int index);
    void ShowHelpDialog();
    void Pause();
    void Resume();
    void Replay();
    void Home();
    void Next();
    void LoadScene();
    void ToggleRun();
    void ToggleRun(bool toggle);
    void ToggleCoin(bool toggle);
    void ChangeControl(int control);
    void ShowRespawnPanel();
    void RespawnAccept();
    void RespawnReject();
    // Puts the current controller's vehicle at the spawn point.
    void RespawnVehicle();

    // Holds the countdown and the player's control while the objective panel or the help
    // dialog shows, lets them go otherwise. Called whenever one of the two is shown or hidden.
    void HoldWhilePanelsShow();

private:
    void LeaveLevel(const char* scene);
    // Has HoldWhilePanelsShow called whenever `panel` is shown or hidden.
    void WatchPanel(const platform::Handle<platform::SceneObject>& panel);

    bool respawnAsked = false;  // the respawn question is up
};

// The gameplay HUD: its first frame, the objective and help texts, the hold of the countdown
// and the controls while those panels show, pause and resume, the respawn question, walking
// and running, the steering scheme, and leaving the level.

#include <gtest/gtest.h>

#include <set>

#include "core/StaticVariables.h"
#include "frontend/LoadingHandler.h"
#include "gameplay/FadeHandler.h"
#include "gameplay/TimeHandler.h"
#include "gameplay/Typer.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Paths.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/kits/VehicleController.h"
#include "platform/kits/VehicleSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "tests/gameplay/CoreSceneKit.h"
#include "tests/platform/EngineTestKit.h"
#include "tests/platform/Presses.h"

using coretest::CoreScene;
using coretest::Logged;
using coretest::RunLog;
using Halvo::Tillbrook::Core::ControllerType;

namespace {

// Parses a controller with a single looping state of length 1. For "Walk" the joined text is
// {"states": [{"name": "Walk", "length": 1, "loop": true}]}. Each call returns its own controller,
// so tests can tell walk from run by comparing pointers.
std::shared_ptr<platform::AnimatorController> AnimationSet(const char* state) {
    std::string error;
    auto controller = platform::AnimatorController::Parse(
        std::string(R"({"states": [{"name": ")") + state + R"(", "length": 1, "loop": true}]})",
        error);
    EXPECT_TRUE(controller) << error;
    return controller;
}

// The screen is a child of the overlay's object rather than the object itself, so hiding the
// screen leaves the LoadingHandler active.
LoadingHandler* AddLoadingOverlay(CoreScene& scene) {
    auto* loading = scene.Object("Loading")->AddComponent<LoadingHandler>();
    platform::SceneObject* screen = scene.Object("LoadingScreen", &loading->GameObject());
    loading->LoadingScreen = screen;
    return loading;
}

// The overlay's own first frame covered the screen and stopped the music; in the game it
// had done so in an earlier scene, and the gameplay scene has hidden it and started its music.
void Arrived(LoadingHandler* loading, SoundHandler* sound) {
    loading->LoadingScreen->SetActive(false);
    sound->PlayMusic(Halvo::Tillbrook::Core::Music::Gameplay);
    // The music has to be playing here, or the later checks that leaving the level stopped it
    // would pass without proving anything.
    ASSERT_TRUE(sound->MainSource->IsPlaying());
}

}  // namespace

TEST(UIHandlerTest, FirstFrameHidesTheHudCanvasAndTheLoadingScreen) {
    // This test builds its own world instead of a CoreScene, so it clears the process-wide state
    // itself, before and after.
    coretest::ResetProcessState();
    platform::World world;
    coretest::CodeScenes scenes;
    scenes.order = {"Splash", "Gameplay"};
    scenes.scenes["Splash"] = [](platform::World& w) {
        auto* loading = w.CreateObject("Loading")->AddComponent<LoadingHandler>();
        loading->LoadingScreen = w.CreateObject("LoadingScreen", &loading->GameObject());
    };
    scenes.scenes["Gameplay"] = [](platform::World& w) {
        auto* hud = w.CreateObject("HUD")->AddComponent<UIHandler>();
        hud->HUDCanvas = w.CreateObject("HUDCanvas", &hud->GameObject());
    };
    world.SetSceneSource(&scenes);
    ASSERT_TRUE(world.LoadSceneNow("Splash"));
    // The overlay covers the screen in its own first frame. That gives the gameplay scene
    // something to hide later.
    world.Step(coretest::kFrame);
    LoadingHandler* loading = LoadingHandler::Instance.Get();
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->LoadingScreen->ActiveSelf());

    loading->ShowLoading("Gameplay");
    // LoadScene only asks for the change. The scene is swapped during the next step, so the HUD
    // does not exist until that step has returned.
    loading->LoadScene();
    world.Step(coretest::kFrame);  // the load, at the end of the frame
    ASSERT_EQ(world.ActiveSceneName(), "Gameplay");
    ASSERT_TRUE(UIHandler::Instance);
    // The HUD is loaded but has not had a frame yet, so its canvas is still up. This makes the
    // later hidden state the work of the HUD's first frame and not of the load.
    EXPECT_TRUE(UIHandler::Instance->HUDCanvas->ActiveSelf());
    world.Step(coretest::kFrame);  // the HUD's first frame
    // The overlay was created in Splash and must be the same object after the change of scene,
    // since the HUD hides the loading screen through it.
    EXPECT_EQ(LoadingHandler::Instance.Get(), loading);
    EXPECT_FALSE(loading->LoadingScreen->ActiveSelf());
    EXPECT_FALSE(UIHandler::Instance->HUDCanvas->ActiveSelf());
    coretest::ResetProcessState();
}

TEST(UIHandlerTest, ObjectiveIsTypedInUpperCase) {
    CoreScene scene;
    scene.AddLevels(1, {0});
    platform::Text* label = scene.Label("ObjectiveText");
    label->GameObject().AddComponent<Typer>()->ObjectiveText = true;
    scene.hud->ObjectiveText = label;
    scene.Wake();
    scene.levels->StartLevel(0);
    scene.hud->ShowObjective();
    EXPECT_TRUE(scene.hud->ObjectivePanel->ActiveSelf());
    // "REACH LEVEL 0" has 13 characters. The first appears at once and the other 12 follow at 0.04
    // s each, so it takes about half a second, well within the 600 frames.
    scene.FramesUntil([&] { return label->GetText() == "REACH LEVEL 0"; }, 600);
    EXPECT_EQ(label->GetText(), "REACH LEVEL 0");
}

TEST(UIHandlerTest, HelpShowsTheIndexedTextAndReopensTheDialog) {
    CoreScene scene;
    scene.AddLevels(1, {0});
    scene.levels->Levels[0].Instructions = {{"first", "Plough the field"},
                                            {"second", "Sow it"},
                                            {"third", "R\xC3\xA2teau \xC3\xA0 foin"}};
    // The probe writes the dialog's lifecycle calls to a shared log, which makes a hide and show
    // within a single call visible even though the dialog ends up active both times.
    auto* probe = scene.hud->HelpDialog->AddComponent<enginetest::Probe>();
    probe->Label = "help";
    scene.Wake();
    scene.levels->StartLevel(0);
    // Clearing the log after the scene has woken leaves only what the ShowHelp calls cause.
    enginetest::Probe::Log().clear();

    scene.hud->ShowHelp(1);
    EXPECT_EQ(scene.hud->HelpText->GetText(), "SOW IT");
    EXPECT_EQ(scene.hud->helpIndex, 1);
    scene.hud->ShowHelp(1);  // already up: hidden and shown again
    EXPECT_TRUE(scene.hud->HelpDialog->ActiveSelf());
    // The first ShowHelp wakes and enables the dialog, which has been inactive until then. The
    // second one disables and enables it again, so anything that starts on enable starts anew.
    std::vector<std::string> expected = {"help.Awake", "help.OnEnable", "help.OnDisable",
                                         "help.OnEnable"};
    EXPECT_EQ(enginetest::Probe::Log(), expected);

    // The dialog is closed without touching helpIndex, so ShowHelpDialog can bring back entry 1,
    // "Sow it".
    scene.hud->HelpDialog->SetActive(false);
    scene.hud->ShowHelpDialog();  // the text shown last
    EXPECT_EQ(scene.hud->HelpText->GetText(), "SOW IT");
    EXPECT_TRUE(scene.hud->HelpDialog->ActiveSelf());

    // The same upper case as the typed objective: accented letters too.
    scene.hud->ShowHelp(2);
    // The accented letters take two bytes in UTF-8, and only the second byte changes: C3 A2
    // becomes C3 82 and C3 A0 becomes C3 80. Upper-casing plain ASCII letters alone would leave
    // them lower case.
    EXPECT_EQ(scene.hud->HelpText->GetText(), "R\xC3\x82TEAU \xC3\x80 FOIN");
}

TEST(UIHandlerTest, PauseStopsTimeAndResumeSetsItToOne) {
    // Starting from 0.5 tells a resume that sets 1 apart from one that restores the earlier scale.
    // The respawn question does the latter.
    for (float before : {1.0f, 0.5f}) {
        CoreScene scene;
        SoundHandler* sound = scene.AddSoundPlayer();
        scene.Wake();
        platform::Time::TimeScale(before);
        scene.hud->Pause();
        EXPECT_FLOAT_EQ(platform::Time::TimeScale(), 0.0f);
        EXPECT_TRUE(scene.hud->PausePanel->ActiveSelf());
        // Frames go on being stepped at time scale 0, so the play time is sampled after the pause
        // and compared again later to show that the source itself stands still.
        const double playTime = sound->MainSource->PlayTime();
        scene.Frames(30);
        EXPECT_DOUBLE_EQ(sound->MainSource->PlayTime(), playTime);  // the music is paused

        scene.hud->Resume();
        EXPECT_FLOAT_EQ(platform::Time::TimeScale(), 1.0f);
        EXPECT_FALSE(scene.hud->PausePanel->ActiveSelf());
        scene.Frames(30);
        EXPECT_TRUE(sound->MainSource->IsPlaying());
        EXPECT_GT(sound->MainSource->PlayTime(), playTime);  // goes on from where it was
    }
}

TEST(UIHandlerTest, RespawnQuestionRestoresTheTimeScaleItFound) {
    struct Case {
        bool accept;
        float before;
        // Asked twice, the second question finds a time scale of 0. If it noted that value as the
        // one to restore, the game would stay frozen after the answer, so the scale from before
        // the first question has to be kept.
        int asked = 1;  // times the question is asked before the answer
    };
    for (const Case c : {Case{true, 0.5f}, Case{false, 0.75f}, Case{true, 1.0f},
                         Case{false, 0.5f, 2}, Case{true, 1.0f, 2}}) {
        CoreScene scene;
        auto* fade = scene.Object("Fade")->AddComponent<FadeHandler>();
        RunLog log;
        fade->RespawnEvents = {Logged(log, "respawn")};
        fade->TaskEvents = {Logged(log, "task")};
        scene.Wake();
        scene.hud->GameStartFade->SetActive(false);
        platform::Time::TimeScale(c.before);

        for (int i = 0; i < c.asked; ++i) scene.hud->ShowRespawnPanel();
        EXPECT_FLOAT_EQ(platform::Time::TimeScale(), 0.0f);
        EXPECT_TRUE(scene.hud->RespawnPanel->ActiveSelf());
        c.accept ? scene.hud->RespawnAccept() : scene.hud->RespawnReject();
        EXPECT_FLOAT_EQ(platform::Time::TimeScale(), c.before);
        EXPECT_FALSE(scene.hud->RespawnPanel->ActiveSelf());
        // Only accepting starts the task fade; rejecting just closes the panel and restores the
        // time scale.
        EXPECT_EQ(scene.hud->TaskFade->ActiveSelf(), c.accept);
        // The fade's work is called directly instead of waiting for the overlay. After an accept
        // it runs the respawn list, and in neither case may the task list run, which is why that
        // list is logged too. The frames after it give the event runner time to run what it was
        // handed.
        fade->DoFadeWork();  // the overlay's covered moment
        scene.Frames(3);
        if (c.accept)
            EXPECT_EQ(log.labels, std::vector<std::string>{"respawn"});
        else
            EXPECT_TRUE(log.labels.empty());  // the game-start reason has no events here
    }
}

TEST(UIHandlerTest, ToggleRunSwapsTheFarmerAnimationsAndTheButtonColour) {
    CoreScene scene;
    auto walk = AnimationSet("Walk");
    auto run = AnimationSet("Run");
    scene.manager->PlayerWalkController = walk;
    scene.manager->PlayerRunController = run;
    auto* animator = scene.manager->MainPlayer->AddComponent<platform::Animator>();
    animator->Controller(walk);
    platform::SceneObject* button = scene.Object("RunBtn");
    auto* image = button->AddComponent<platform::Image>();
    scene.hud->RunBtn = button;
    scene.Wake();

    // Without an argument ToggleRun flips the state; with one it sets that state. Both forms swap
    // the controller on the farmer's animator and tint the button, half grey while running and
    // white while walking.
    scene.hud->ToggleRun();
    EXPECT_TRUE(scene.hud->isRunning);
    EXPECT_EQ(animator->Controller(), run);
    EXPECT_EQ(image->GetColor(), (platform::Color{0.5f, 0.5f, 0.5f, 1.0f}));
    scene.hud->ToggleRun();
    EXPECT_FALSE(scene.hud->isRunning);
    EXPECT_EQ(animator->Controller(), walk);
    EXPECT_EQ(image->GetColor(), (platform::Color{1.0f, 1.0f, 1.0f, 1.0f}));
    // The farmer is already walking, so a version that flipped regardless of the argument would
    // switch to the run controller here.
    scene.hud->ToggleRun(false);  // setting the same state again keeps it
    EXPECT_EQ(animator->Controller(), walk);
}

TEST(UIHandlerTest, ToggleRunSwapsTheAnimationsOfTheChosenCharacterModel) {
    CoreScene scene;
    auto walk = AnimationSet("Walk");
    auto run = AnimationSet("Run");
    scene.manager->PlayerWalkController = walk;
    scene.manager->PlayerRunController = run;
    std::vector<platform::Animator*> animators;
    for (int i = 0; i < 3; ++i) {
        platform::SceneObject* model =
            scene.Object("Model" + std::to_string(i), scene.manager->MainPlayer.Get());
        // Only the third model is active, as when a character has been chosen. Each model has its
        // own animator, and all of them start with the walk controller.
        model->SetActive(i == 2);
        animators.push_back(model->AddComponent<platform::Animator>());
        animators.back()->Controller(walk);
        scene.manager->PlayerTypes.push_back(model);
    }
    // The stored player is an index into PlayerTypes, so 2 picks the last model added. The other
    // two animators must keep the walk controller while that one runs.
    StaticVariables::CurrentPlayer(2);
    scene.Wake();

    scene.hud->ToggleRun(true);
    EXPECT_EQ(animators[2]->Controller(), run);
    EXPECT_EQ(animators[0]->Controller(), walk);
    EXPECT_EQ(animators[1]->Controller(), walk);
    scene.hud->ToggleRun(false);
    EXPECT_EQ(animators[2]->Controller(), walk);
}

TEST(UIHandlerTest, ChangeControlSetsTheKitAndStoresTheScheme) {
    CoreScene scene;
    scene.Wake();
    // One call has to reach two places: the vehicle kit, which uses the scheme now, and the stored
    // value, which later scenes read.
    scene.hud->ChangeControl(2);
    EXPECT_EQ(platform::kits::VehicleSettings::MobileController(), 2);
    EXPECT_EQ(StaticVariables::Control(), 2);
}

TEST(UIHandlerTest, NextStoresTheFollowingLevelOrARandomOneOfTheFirstNine) {
    struct Case {
        int selected;
        int expected;  // -1: random in 0..8
    };
    // With 12 levels the indices run from 0 to 11. From 10 the next one is 11, still in the list;
    // from 11 there is no next level, and 15 is already past the end, so both draw a random level
    // from 0 to 8 instead.
    const Case cases[] = {{4, 5}, {0, 1}, {10, 11}, {11, -1}, {15, -1}};
    for (const Case& c : cases) {
        std::set<int> seen;
        // A fixed result needs one try. The random case is repeated 60 times with a new scene each
        // time, so that an even draw from nine values is all but certain to show more than one of
        // them.
        for (int attempt = 0; attempt < (c.expected < 0 ? 60 : 1); ++attempt) {
            CoreScene scene;
            scene.AddLevels(12, {});
            // The order is reversed so that a position and the level it maps to differ. From 4 the
            // stored value must be position 5; storing the mapped level would give 11 - 5 = 6.
            for (int i = 0; i < 12; ++i) scene.levels->LevelOrder.push_back(11 - i);
            LoadingHandler* loading = AddLoadingOverlay(scene);
            SoundHandler* sound = scene.AddSoundPlayer();
            scene.Wake();
            Arrived(loading, sound);
            StaticVariables::CurrentLevel(c.selected);
            StaticVariables::UnlockedLevels(1);

            scene.hud->Next();
            const int stored = StaticVariables::CurrentLevel();
            if (c.expected >= 0) {
                EXPECT_EQ(stored, c.expected);
            } else {
                EXPECT_GE(stored, 0);
                EXPECT_LE(stored, 8);
                seen.insert(stored);
            }
            EXPECT_EQ(StaticVariables::UnlockedLevels(), 1);  // Next unlocks nothing
            // Next does not go straight to the level: it stores the choice and leaves for the
            // level selection. The HUD and the overlay must both name that scene.
            EXPECT_EQ(scene.hud->sceneToLoad, "LevelSelection");
            EXPECT_EQ(loading->SceneToLoad(), "LevelSelection");
            EXPECT_TRUE(loading->LoadingScreen->ActiveSelf());
            EXPECT_FALSE(sound->MainSource->IsPlaying());
        }
        if (c.expected < 0) {
            EXPECT_GT(seen.size(), 1u);  // really drawn, not fixed
        }
    }
}

TEST(UIHandlerTest, ReplayAndHomeLeaveThroughTheLoadingOverlay) {
    struct Case {
        // A pointer to the member function lets Replay and Home go through the same checks, with
        // only the target scene differing.
        void (UIHandler::*leave)();
        const char* scene;
    };
    const Case cases[] = {{&UIHandler::Replay, "Gameplay"}, {&UIHandler::Home, "MainMenu"}};
    for (const Case& c : cases) {
        CoreScene scene;
        LoadingHandler* loading = AddLoadingOverlay(scene);
        SoundHandler* sound = scene.AddSoundPlayer();
        scene.Wake();
        Arrived(loading, sound);
        StaticVariables::CurrentLevel(3);
        (scene.hud->*c.leave)();
        EXPECT_EQ(scene.hud->sceneToLoad, c.scene);
        EXPECT_EQ(loading->SceneToLoad(), c.scene);
        EXPECT_TRUE(loading->LoadingScreen->ActiveSelf());
        EXPECT_FALSE(sound->MainSource->IsPlaying());
        // Unlike Next, neither way out changes the selected level, so a replay starts the same one
        // again.
        EXPECT_EQ(StaticVariables::CurrentLevel(), 3);
    }
    // Without the overlay the choice is remembered all the same.
    CoreScene bare;
    // This scene has neither overlay nor sound player, so Home has to get by without both and
    // still record its target.
    bare.Wake();
    bare.hud->Home();
    EXPECT_EQ(bare.hud->sceneToLoad, "MainMenu");
}

TEST(UIHandlerTest, RespawnVehicleMovesTheCurrentControllersVehicle) {
    CoreScene scene;
    platform::SceneObject* tractor = scene.Object("Tractor");
    platform::SceneObject* harvester = scene.Object("Harvester");
    // Neither vehicle starts at the spawn point's x of 20, so the x position alone tells which of
    // them was moved.
    harvester->GetTransform().Position({1.0f, 0.0f, 1.0f});
    scene.manager->Vehicle = tractor;
    platform::SceneObject* spawn = scene.Object("Spawn");
    spawn->GetTransform().Position({20.0f, 0.5f, -3.0f});
    spawn->GetTransform().EulerAngles({0.0f, 180.0f, 0.0f});
    scene.manager->VehicleSpawnPOS = &spawn->GetTransform();
    auto* custom = scene.Object("Harvest")->AddComponent<Controller>();
    custom->ControllerType = ControllerType::Car;
    // A controller with a custom vehicle brings its own model, which takes the place of the
    // manager's Vehicle while that controller is current.
    custom->CustomVehicle = true;
    custom->CustomVehicleModel = harvester;
    auto* shared = scene.Object("Drive")->AddComponent<Controller>();
    shared->ControllerType = ControllerType::Car;
    scene.Wake();

    scene.manager->ChangeController(custom);
    scene.hud->RespawnVehicle();
    EXPECT_NEAR(harvester->GetTransform().Position().x, 20.0f, 1e-5f);
    EXPECT_NEAR(harvester->GetTransform().EulerAngles().y, 180.0f, 1e-3f);
    // The tractor is still the manager's Vehicle, yet it must stay put as long as the harvester's
    // controller is in use.
    EXPECT_NEAR(tractor->GetTransform().Position().x, 0.0f, 1e-5f);

    // This controller has no custom vehicle, so the respawn falls back to the manager's Vehicle,
    // the tractor.
    scene.manager->ChangeController(shared);
    scene.hud->RespawnVehicle();
    EXPECT_NEAR(tractor->GetTransform().Position().x, 20.0f, 1e-5f);
}

// The countdown ran while the objective and help panels were up, and the tractor drove on
// behind the help dialog. The Parts leave it open (game time must run on: the objective types
// itself out on it), so while either panel shows the countdown stands and the player's
// control is held; hidden again, as the scene's OK does it, both go on at once.
TEST(UIHandlerTest, TheObjectiveAndHelpPanelsHoldTheCountdownAndTheControls) {
    using PanelField = platform::Handle<platform::SceneObject> UIHandler::*;
    // Each case pairs a way of opening a panel with the field that holds it, so the hold is
    // checked the same way for all three. Every case gets a new scene, so "help again" opens the
    // dialog with no ShowHelp before it.
    struct Case {
        const char* name;
        void (*show)(UIHandler&);
        PanelField panel;
    };
    const Case cases[] = {
        {"objective", [](UIHandler& hud) { hud.ShowObjective(); }, &UIHandler::ObjectivePanel},
        {"help", [](UIHandler& hud) { hud.ShowHelp(0); }, &UIHandler::HelpDialog},
        {"help again", [](UIHandler& hud) { hud.ShowHelpDialog(); }, &UIHandler::HelpDialog}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            CoreScene scene;
            // The test keeps its own shared pointer to the scripted input, so it can still move
            // the axes after handing it to the world.
            auto input = std::make_shared<platform::ScriptedInput>();
            platform::InstallInput(scene.world, input);
            scene.AddLevels(1, {0});
            scene.levels->Levels[0].Time = 60;
            scene.levels->Levels[0].Instructions = {{"drive", "Drive to the field"}};
            platform::Text* objective = scene.Label("ObjectiveText");
            objective->GameObject().AddComponent<Typer>()->ObjectiveText = true;
            scene.hud->ObjectiveText = objective;
            auto* tractor =
                scene.Object("Tractor")->AddComponent<platform::kits::VehicleController>();
            scene.manager->Vehicle = &tractor->GameObject();
            scene.manager->CurrentController = ControllerType::Car;
            auto* countdown = scene.Object("Countdown")->AddComponent<TimeHandler>();
            scene.Wake();
            scene.levels->StartLevel(0);
            countdown->StartTime();
            input->SetAxis(platform::InputAxis::Throttle, 1.0f);
            scene.Frames(90);  // 1.5 s: the ticks at 0 and 1 s
            // A reference to the transform, so each Position() below reads where the tractor is at
            // that moment, while stoodAt is a copy of where it stood.
            platform::Transform& moved = tractor->GetTransform();
            // The tractor must already be moving, or its standing still under the panel would
            // prove nothing.
            ASSERT_GT(tractor->Speed(), 1.0f);
            // The first tick comes at the start and takes 60 to 59, the next one a second later
            // gives 58. Running on through the five seconds below, the display would reach 00:53.
            EXPECT_EQ(scene.hud->TimeText->GetText(), "00:58");

            c.show(*scene.hud);
            EXPECT_TRUE((scene.hud->*c.panel)->ActiveSelf());
            EXPECT_TRUE(countdown->Held());
            EXPECT_TRUE(countdown->isTimerOn);  // the level's switch is left alone
            EXPECT_TRUE(platform::Input::AxesIgnored());
            const platform::Vector3 stoodAt = moved.Position();
            const double gameTime = scene.world.Clock().time;
            scene.Frames(5 * 60);
            // The distance must be exactly zero: the tractor stops on the spot, although it had
            // speed and the throttle is still pressed.
            EXPECT_EQ(platform::Vector3::Distance(moved.Position(), stoodAt), 0.0f);
            EXPECT_EQ(scene.hud->TimeText->GetText(), "00:58");
            // The hold does not work through the time scale as a pause does. A scale of 0 would
            // also stop the typewriter, and the objective would never finish.
            EXPECT_NEAR(scene.world.Clock().time, gameTime + 5.0, 1e-6);  // game time runs on
            if (c.panel == &UIHandler::ObjectivePanel) {
                EXPECT_EQ(objective->GetText(), "REACH LEVEL 0");  // typed out meanwhile
            }

            // The other panel up as well, then this one closed: still held by the other.
            PanelField other = c.panel == &UIHandler::ObjectivePanel ? &UIHandler::HelpDialog
                                                                     : &UIHandler::ObjectivePanel;
            (scene.hud->*other)->SetActive(true);
            (scene.hud->*c.panel)->SetActive(false);
            // The other panel was opened through SetActive and not through a Show call, so the
            // hold has to follow the panels' active state. Closing one of the two must not release
            // what the other still holds.
            EXPECT_TRUE(countdown->Held());
            EXPECT_TRUE(platform::Input::AxesIgnored());

            // Closed as the scene's OK closes it: both go on in the same frame.
            (scene.hud->*other)->SetActive(false);
            // No frame is stepped between hiding the last panel and this check, so the release has
            // to happen within SetActive itself.
            EXPECT_FALSE(countdown->Held());
            EXPECT_FALSE(platform::Input::AxesIgnored());
            // These 121 frames cover two of the one-second ticks, from 00:58 to 00:56. The
            // throttle was never let go, so the tractor drives on without new input.
            scene.Frames(2 * 60 + 1);
            EXPECT_EQ(scene.hud->TimeText->GetText(), "00:56");
            EXPECT_GT(platform::Vector3::Distance(moved.Position(), stoodAt), 1.0f);
        }
        // The braces above have ended the scene by now, so this looks at the input state that its
        // teardown leaves behind.
        EXPECT_FALSE(platform::Input::AxesIgnored());
        platform::Input::Reset();
    }
}

TEST(UIHandlerTest, AResultShownUnderAHeldPanelKeepsTheControlsHeldAfterIt) {
    CoreScene scene;
    auto input = std::make_shared<platform::ScriptedInput>();
    platform::InstallInput(scene.world, input);
    scene.AddLevels(1, {0});
    scene.levels->Levels[0].Instructions = {{"drive", "Drive to the field"}};
    scene.Wake();
    scene.levels->StartLevel(0);
    scene.hud->ShowHelp(0);
    ASSERT_TRUE(platform::Input::AxesIgnored());
    // The fail panel opens while the help dialog is still up, so for a moment two panels hold the
    // controls. Closing the dialog may only take away its own hold.
    scene.manager->LevelFailed();
    scene.hud->HelpDialog->SetActive(false);
    EXPECT_TRUE(platform::Input::AxesIgnored());  // the fail panel holds on
    EXPECT_TRUE(scene.hud->FailPanel->ActiveSelf());
}

// The same in the packaged gameplay scene, level 1 as a player plays it: the objective holds
// the countdown until its OK; the help for the drive, which comes up once the farmer sits in
// the tractor, holds the countdown and the tractor until its OK.
TEST(UIHandlerTest, InTheGameplaySceneTheObjectiveAndTheHelpHoldTheCountdownAndTheTractor) {
    coretest::ResetProcessState();
    platform::UIEvents::Reset();
    {
        // The inner block destroys the world before the last checks, so they see what remains of
        // the input state once the scene is gone.
        platform::World world;
        platform::InstallPhysics(world);
        auto input = std::make_shared<platform::ScriptedInput>();
        platform::InstallInput(world, input);
        platform::SceneLibrary library(platform::PackageRoot());
        world.SetSceneSource(&library);
        // Stored levels count from 0, so this picks the scene's Level01.
        StaticVariables::CurrentLevel(0);
        ASSERT_TRUE(world.LoadSceneNow("Gameplay"));
        // Adding 0.5 rounds to the nearest whole frame; without it, a quotient that falls just
        // short of a whole number would lose one.
        const auto seconds = [&](double s) {
            for (int i = 0; i < static_cast<int>(s / coretest::kFrame + 0.5); ++i)
                world.Step(coretest::kFrame);
        };
        // Stops as soon as the condition holds and asks once more after the last step, so a change
        // made in the final frame still counts.
        const auto until = [&](const std::function<bool()>& done, double s) {
            for (int i = 0; i < static_cast<int>(s / coretest::kFrame); ++i) {
                if (done()) return true;
                world.Step(coretest::kFrame);
            }
            return done();
        };
        // A path counts as shown when Find returns an object for it. The waits below rely on
        // panels that are not up being left out of that search.
        const auto shown = [&](const char* path) { return world.Find(path) != nullptr; };
        const auto timeShown = [] { return UIHandler::Instance->TimeText->GetText(); };

        ASSERT_TRUE(until([&] { return shown("HUD/ObjectivePanel"); }, 5.0));
        ASSERT_TRUE(until([&] { return !shown("HUD/GameStartFade"); }, 5.0));
        ASSERT_TRUE(TimeHandler::Instance && TimeHandler::Instance->isTimerOn);
        // The level's time comes from the packaged scene, so the test compares the display with
        // itself instead of expecting fixed digits. Three seconds would be several ticks if the
        // countdown were running.
        const std::string full = timeShown();
        seconds(3.0);
        EXPECT_EQ(timeShown(), full);
        EXPECT_TRUE(platform::Input::AxesIgnored());
        ASSERT_TRUE(presses::Click(*world.Find("HUD/ObjectivePanel/OkBtn")));
        // Checked right after the click with no step between, so the OK button releases the
        // controls at once.
        EXPECT_FALSE(platform::Input::AxesIgnored());
        seconds(2.0);
        EXPECT_NE(timeShown(), full);

        // After the opening, the farmer set down at the tractor's cab by the shed (the walk
        // there is the bot's recorded run); in the seat, the help for the drive to the plough.
        ASSERT_TRUE(until([&] { return shown("Levels/Level01/ToShed/CabPoint"); }, 15.0));
        GameManager::Instance->SetPlayerPosition(
            &world.Find("Levels/Level01/ToShed/CabPoint")->GetTransform());
        ASSERT_TRUE(until([&] { return shown("HUD/HelpDialog"); }, 2.0));
        seconds(0.1);
        // CurrentPlayer has to be the tractor by now and no longer the farmer. The
        // VehicleController check confirms it, as the distances measured below would otherwise be
        // those of the farmer.
        platform::SceneObject* tractor = GameManager::Instance->CurrentPlayer();
        ASSERT_NE(tractor, nullptr);
        ASSERT_NE(tractor->GetComponent<platform::kits::VehicleController>(), nullptr);
        input->SetAxis(platform::InputAxis::Throttle, 1.0f);  // the player holds the pedal
        const platform::Vector3 stoodAt = tractor->GetTransform().Position();
        const std::string stood = timeShown();
        seconds(3.0);
        EXPECT_EQ(timeShown(), stood);
        // This scene runs with physics installed, so the check allows a tiny drift instead of
        // asking for exactly zero. Full throttle for three seconds would move the tractor far
        // more.
        EXPECT_LT(platform::Vector3::Distance(tractor->GetTransform().Position(), stoodAt), 1e-4f);

        ASSERT_TRUE(presses::Click(*world.Find("HUD/HelpDialog/OkBtn")));
        // The throttle has been held since before the click, so the tractor must set off by itself
        // once the dialog closes.
        seconds(2.0);
        EXPECT_NE(timeShown(), stood);
        EXPECT_GT(platform::Vector3::Distance(tractor->GetTransform().Position(), stoodAt), 1.0f);
        input->SetAxis(platform::InputAxis::Throttle, 0.0f);
    }
    // No hold may outlast the world, since the input state is shared by the tests that follow in
    // the same process.
    EXPECT_FALSE(platform::Input::AxesIgnored());
    platform::Input::Reset();
    platform::UIEvents::Reset();
    coretest::ResetProcessState();
}

// The level flow controller: the event runner's timings, scene preparation, the game start,
// the two results and what they store, what the player controls, and the placing of the
// player and the vehicle.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>
#include <vector>

#include "core/PrefsConstants.h"
#include "core/StaticVariables.h"
#include "gameplay/Anim.h"
#include "gameplay/AnimHandler.h"
#include "gameplay/TimeHandler.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/kits/FollowCameraRig.h"
#include "platform/kits/HorseController.h"
#include "platform/kits/VehicleCamera.h"
#include "platform/kits/VehicleController.h"
#include "platform/kits/VehicleSettings.h"
#include "platform/kits/WalkingController.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "tests/core/CoinCases.h"
#include "tests/gameplay/CoreSceneKit.h"

using coretest::CoreScene;
using coretest::kFrame;
using coretest::Logged;
using coretest::RunLog;
using Halvo::Tillbrook::Core::ControllerType;
using platform::kits::VehicleInputMode;
using platform::kits::VehicleSettings;

namespace {

// Absorbs the rounding that builds up when kFrame is added many times, as 1/60 has no exact binary
// form.
constexpr double kTolerance = 1e-6;

// The first frame whose game time reaches `target`, as a game time.
double FirstFrameAtOrAfter(double start, double delay) {
    // Adds whole frames the way game time advances: a delay of 2.0 takes 120 steps, and a delay of
    // 0 returns start itself. Without the tolerance, a sum a hair below the target would cost one
    // frame too many.
    double t = start;
    while (t + kTolerance < start + delay) t += kFrame;
    return t;
}

}  // namespace

// Each delay counts from the moment the previous event ran, not from the call: "first" is due at
// 2.0 seconds, "second" one frame after it, and "third" 1.0 second after "second".
TEST(GameManagerTest, EventDelaysAddUpAndZeroWaitsOneFrame) {
    CoreScene scene;
    scene.Wake();
    RunLog log;
    platform::SceneObject* shown = scene.Object("Shown");
    shown->SetActive(false);
    platform::SceneObject* hidden = scene.Object("Hidden");

    GameplayEvent first = Logged(log, "first", 2.0f);
    first.ObjectsToEnable = {shown};
    first.ObjectsToDisable = {hidden};
    // The objects are switched before the callbacks run.
    first.DoWork.AddListener([&] {
        // These checks are a second listener next to the logging one, so they see the objects as
        // they are when the event runs. That they ran at all is shown by "first" being in the log.
        EXPECT_TRUE(shown->ActiveSelf());
        EXPECT_FALSE(hidden->ActiveSelf());
    });
    const double start = platform::Time::GameTime();
    scene.manager->InvokeEvents({first, Logged(log, "second", 0.0f), Logged(log, "third", 1.0f)});
    EXPECT_TRUE(log.labels.empty());  // nothing runs within the call

    // Four seconds leave room for the whole list, which needs 2.0 seconds, one frame and 1.0
    // second, a little over 3.
    scene.Frames(60 * 4);
    ASSERT_EQ(log.labels, (std::vector<std::string>{"first", "second", "third"}));
    const double firstAt = FirstFrameAtOrAfter(start, 2.0);
    EXPECT_NEAR(log.times[0], firstAt, kTolerance);
    // The zero delay is checked in frames, because it has to be exactly one: not the same frame as
    // "first" and not two later.
    EXPECT_EQ(log.frames[1], log.frames[0] + 1);
    EXPECT_NEAR(log.times[2], FirstFrameAtOrAfter(log.times[1], 1.0), kTolerance);
}

// Each list counts its own delays, so b1 is due at 0.5 seconds, a1 at 1.0, b2 at 1.5 and a2 at
// 2.0. Were the second list queued behind the first, both a's would come before any b.
TEST(GameManagerTest, ListsStartedTogetherInterleave) {
    CoreScene scene;
    scene.Wake();
    RunLog log;
    scene.manager->InvokeEvents({Logged(log, "a1", 1.0f), Logged(log, "a2", 1.0f)});
    scene.manager->InvokeEvents({Logged(log, "b1", 0.5f), Logged(log, "b2", 1.0f)});
    scene.manager->InvokeEvents({});  // an empty list ends at once and changes nothing
    // Two routines after three calls: the empty list leaves none waiting. The count of 0 at the
    // end shows that finished lists do not linger either.
    EXPECT_EQ(scene.world.Routines().RunningCount(), 2u);
    scene.Frames(60 * 3);
    EXPECT_EQ(log.labels, (std::vector<std::string>{"b1", "a1", "b2", "a2"}));
    EXPECT_EQ(scene.world.Routines().RunningCount(), 0u);
}

// Each run has its own copy: changing the list after the call changes nothing, and a copy
// reused for a later, shorter list runs only that list.
TEST(GameManagerTest, EachRunKeepsItsOwnCopyOfTheList) {
    CoreScene scene;
    scene.Wake();
    RunLog log;
    std::vector<GameplayEvent> list = {Logged(log, "one"), Logged(log, "two"),
                                       Logged(log, "three")};
    scene.manager->InvokeEvents(list);
    // The list is emptied before any frame has passed, so the three labels can come only from the
    // copy made in the call.
    list.clear();
    scene.Frames(5);
    EXPECT_EQ(log.labels, (std::vector<std::string>{"one", "two", "three"}));

    // The next list is shorter than the one before it; entries left over in a reused copy would
    // show up as "two" and "three" after "alone".
    log.labels.clear();
    scene.manager->InvokeEvents({Logged(log, "alone")});
    scene.Frames(5);
    EXPECT_EQ(log.labels, std::vector<std::string>{"alone"});
}

// Of the 1.0 second wait, 30 frames pass first, about half of it. The 600 frames at scale zero add
// nothing, and the other half takes about 30 of the last 40 frames, which leaves room for "next"
// one frame later.
TEST(GameManagerTest, EventWaitsStandStillAtTimeScaleZero) {
    CoreScene scene;
    scene.Wake();
    RunLog log;
    scene.manager->InvokeEvents({Logged(log, "late", 1.0f), Logged(log, "next", 0.0f)});
    scene.Frames(30);
    platform::Time::TimeScale(0.0f);
    scene.Frames(600);
    EXPECT_TRUE(log.labels.empty());
    platform::Time::TimeScale(1.0f);
    const double resumed = platform::Time::GameTime();
    scene.Frames(40);
    ASSERT_EQ(log.labels.size(), 2u);
    // A whole frame of leeway, because the half second left is an estimate and the real wait may
    // end on the frame beside it.
    EXPECT_NEAR(log.times[0], FirstFrameAtOrAfter(resumed, 0.5), kFrame + kTolerance);
}

TEST(GameManagerTest, FirstFramePreparesTheScene) {
    CoreScene scene;
    auto* near = scene.Object("NearCamera")->AddComponent<platform::Camera>();
    auto* far = scene.Object("FarCamera")->AddComponent<platform::Camera>();
    scene.manager->GameplayCulling.GameCameras = {near, far};
    // The distances go by layer index: layer 1 gets 50 and layer 2 gets 120, while layer 3 lies
    // past the end of the list and stays at 0. Each camera in GameCameras must get the same
    // values.
    scene.manager->GameplayCulling.CullingDistances = {0.0f, 50.0f, 120.0f};
    SoundHandler* sound = scene.AddSoundPlayer();
    // Any scale other than 1 will do here. With the default in place, the check after the first
    // frame could not tell a reset from a value that was never touched.
    platform::Time::TimeScale(0.25f);
    scene.Wake();

    EXPECT_FLOAT_EQ(platform::Time::TimeScale(), 1.0f);
    EXPECT_EQ(VehicleSettings::InputMode(), VehicleInputMode::Mobile);
    for (platform::Camera* camera : {near, far}) {
        EXPECT_FLOAT_EQ(camera->LayerCullDistances()[1], 50.0f);
        EXPECT_FLOAT_EQ(camera->LayerCullDistances()[2], 120.0f);
        EXPECT_FLOAT_EQ(camera->LayerCullDistances()[3], 0.0f);
    }
    ASSERT_TRUE(sound->MainSource->IsPlaying());
    EXPECT_EQ(sound->MainSource->Clip()->Name(), "gameplay_music");
}

TEST(GameManagerTest, StartGameSeatsTheChosenCharacterAndStartsTheSelectedLevel) {
    CoreScene scene;
    // The second argument is the play order, from play position to level record. The selected
    // level 1 counts from zero, so it finds position 1 of {2, 0, 1}, which is record 0.
    scene.AddLevels(3, {2, 0, 1});
    // Five parallel lists, one per place a character can appear, all indexed by the same player
    // number. Player 1 must leave index 1 active in every list and 0 and 2 inactive, or two
    // characters would show in one seat.
    std::vector<std::vector<platform::Handle<platform::SceneObject>>*> seats = {
        &scene.manager->PlayerTypes, &scene.manager->TractorDrivers, &scene.manager->VehicleDrivers,
        &scene.manager->HarvesterDrivers, &scene.manager->Riders};
    for (auto* seat : seats)
        for (int i = 0; i < 3; ++i) seat->push_back(scene.Object("Model" + std::to_string(i)));
    scene.Wake();
    StaticVariables::CurrentPlayer(1);
    StaticVariables::CurrentLevel(1);
    StaticVariables::Control(3);

    scene.manager->StartGame();
    for (auto* seat : seats)
        for (int i = 0; i < 3; ++i) EXPECT_EQ((*seat)[i]->ActiveSelf(), i == 1) << i;
    EXPECT_EQ(VehicleSettings::MobileController(), 3);
    EXPECT_EQ(scene.levels->CurrentLevel.Name, "L0");  // play number 2 is record 0
    // Without an ads manager there is no gameplay placement, so no ad timer.
    EXPECT_TRUE(scene.manager->routine.IsEmpty());
}

// Runs the whole completion once per case and checks what is stored, what the HUD and the panel
// show, and that the countdown and the music stop.
TEST(GameManagerTest, CompletionPaysAndUnlocksByTheRule) {
    struct Case {
        int unlocked, selected, levels, coins, reward;
        int expectUnlocked;
    };
    // A level is added when the selected one, counted from zero, is the last unlocked and more
    // levels exist: 2 + 1 = 3 unlocked gives 4. With 0 + 1 against 3 nothing opens, 11 + 1 = 12
    // has no thirteenth level to open, and 5 + 1 = 6 lies beyond the 5 unlocked. The reward is
    // paid in all five cases.
    const Case cases[] = {
        {3, 2, 12, 50, 200, 4},    // the highest unlocked level: one more
        {3, 0, 12, 50, 200, 3},    // an older level again: unchanged, reward all the same
        {12, 11, 12, 0, 500, 12},  // the last level with all unlocked: unchanged
        {1, 0, 12, 0, 100, 2},     // a fresh install completing level 1
        {5, 5, 12, 10, 100, 5},    // selected beyond the unlocked: unchanged
    };
    for (const Case& c : cases) {
        CoreScene scene;
        scene.AddLevels(c.levels, {});
        // The order was passed empty, so it is filled here with each record at its own position.
        // Play position and record index are then equal, and the reward can be set directly on the
        // selected record.
        for (int i = 0; i < c.levels; ++i) scene.levels->LevelOrder.push_back(i);
        scene.levels->Levels[static_cast<size_t>(c.selected)].Reward = c.reward;
        auto* countdown = scene.Object("Countdown")->AddComponent<TimeHandler>();
        SoundHandler* sound = scene.AddSoundPlayer();
        scene.Wake();
        StaticVariables::UnlockedLevels(c.unlocked);
        StaticVariables::CurrentLevel(c.selected);
        StaticVariables::TotalCoins(c.coins);
        scene.levels->StartLevel(c.selected);
        // Switched on by hand, so that finding it off afterwards shows that completion stopped it.
        countdown->isTimerOn = true;

        scene.manager->LevelComplete();
        EXPECT_EQ(StaticVariables::UnlockedLevels(), c.expectUnlocked)
            << c.unlocked << "/" << c.selected;
        EXPECT_EQ(StaticVariables::TotalCoins(), c.coins + c.reward);
        // The HUD shows the stored total, as the top bar does, and the panel the reward.
        EXPECT_EQ(scene.hud->CashText->GetText(), std::to_string(c.coins + c.reward));
        // The panel names the level and the new total, and counts the reward up from nothing.
        EXPECT_EQ(scene.hud->LevelText->GetText(), "LEVEL " + std::to_string(c.selected + 1));
        EXPECT_EQ(scene.hud->TotalText->GetText(),
                  "TOTAL " + std::to_string(c.coins + c.reward) + " COINS");
        EXPECT_EQ(scene.hud->RewardText->GetText(), "+0 COINS");
        platform::Time::TimeScale(0);  // an ad over the panel does not hold the count
        // One step of half the count's time must show something strictly between nothing and the
        // full reward; the exact number is left open. The second step brings the total to one and
        // a half times the duration, where the text must rest at the reward and not run past it.
        scene.world.Step(GameManager::kRewardCountSeconds / 2);
        const std::string halfway = scene.hud->RewardText->GetText();
        EXPECT_NE(halfway, "+0 COINS");
        EXPECT_NE(halfway, "+" + std::to_string(c.reward) + " COINS");
        scene.world.Step(GameManager::kRewardCountSeconds);
        platform::Time::TimeScale(1);
        EXPECT_EQ(scene.hud->RewardText->GetText(), "+" + std::to_string(c.reward) + " COINS");
        EXPECT_EQ(StaticVariables::CurrentLevel(), c.selected);
        EXPECT_TRUE(scene.hud->CompletePanel->ActiveSelf());
        EXPECT_FALSE(scene.hud->FailPanel->ActiveSelf());
        EXPECT_FALSE(countdown->isTimerOn);
        EXPECT_FALSE(sound->MainSource->IsPlaying());
        EXPECT_EQ(coretest::Plays(*sound->ClipSource, "level_complete"), 1);
    }
}

// The total is held between 0 and MaxCoins whatever the reward. The shared coin cases are extended
// with the extreme int values, where a plain int sum goes wrong.
TEST(GameManagerTest, TheRewardSaturatesAtTheCoinCap) {
    struct Case {
        const char* name;
        int stored, reward, expected;
    };
    std::vector<Case> cases;
    for (const cointest::CoinCase& c : cointest::kAddCases)
        cases.push_back({c.name, c.stored, cointest::kAdd, c.expected});
    // The cap plus INT_MAX does not fit in an int, and signed overflow is undefined in C++. The
    // limit therefore has to be applied without first forming that sum as an int.
    cases.push_back({"the largest reward at the cap", PrefsConstants::MaxCoins, INT_MAX,
                     PrefsConstants::MaxCoins});
    cases.push_back({"the largest reward from nothing", 0, INT_MAX, PrefsConstants::MaxCoins});
    cases.push_back({"a negative reward takes no more than there is", 50, INT_MIN, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreScene scene;
        scene.AddLevels(1, {});
        scene.levels->LevelOrder.push_back(0);
        scene.levels->Levels[0].Reward = c.reward;
        scene.Wake();
        // Written straight to the preferences, so the starting total is exactly the case's value,
        // whatever the TotalCoins setter would make of it.
        platform::Preferences().SetInt(PrefsConstants::Coins, c.stored);
        scene.levels->StartLevel(0);
        scene.manager->LevelComplete();
        EXPECT_EQ(StaticVariables::TotalCoins(), c.expected);
        // Checks the stored number as well as the getter, which might limit the value only while
        // reading it. The default of -1 keeps a missing key apart from a stored 0.
        EXPECT_EQ(platform::Preferences().GetInt(PrefsConstants::Coins, -1), c.expected);
        EXPECT_TRUE(scene.hud->CompletePanel->ActiveSelf());
    }
}

TEST(GameManagerTest, FailureStoresNothing) {
    CoreScene scene;
    scene.AddLevels(3, {0, 1, 2});
    auto* countdown = scene.Object("Countdown")->AddComponent<TimeHandler>();
    SoundHandler* sound = scene.AddSoundPlayer();
    scene.Wake();
    StaticVariables::UnlockedLevels(1);
    StaticVariables::CurrentLevel(0);
    StaticVariables::TotalCoins(70);
    scene.levels->StartLevel(0);
    countdown->isTimerOn = true;
    sound->PlayAudio(Halvo::Tillbrook::Core::Audio::Milk, true);  // a looping cue before

    scene.manager->LevelFailed();
    EXPECT_EQ(StaticVariables::UnlockedLevels(), 1);
    EXPECT_EQ(StaticVariables::TotalCoins(), 70);
    EXPECT_EQ(StaticVariables::CurrentLevel(), 0);
    EXPECT_TRUE(scene.hud->FailPanel->ActiveSelf());
    EXPECT_FALSE(scene.hud->CompletePanel->ActiveSelf());
    EXPECT_FALSE(countdown->isTimerOn);
    EXPECT_EQ(coretest::Plays(*sound->ClipSource, "level_fail"), 1);
    // The fail cue plays on the same source as the looping cue before it. If the loop flag were
    // left set, the fail cue would repeat under the panel.
    EXPECT_FALSE(sound->ClipSource->Loop());
    EXPECT_FALSE(sound->MainSource->IsPlaying());
}

// A level ends once. The countdown's finish and the task's last event call the two ends as
// the scene binds them; whichever begins first wins, through its end sequence when it has an
// enabled one, and the other end, or the same one again, pays, unlocks, posts and plays
// nothing.
TEST(GameManagerTest, ALevelEndsInOneResultOnly) {
    // The ways an end can be reached, as small steps that a case lists in order. NoResultYet only
    // checks; the others advance the scene or call into the manager.
    enum Step {
        TimeRunsOut,    // the countdown reaches zero and runs its finish event
        FieldFinished,  // the task's last event
        TimeUpAnyway,   // the countdown's finish event, with the countdown stopped
        SequenceEnds,   // the end sequence's last step calls its result
        Complete,       // a result called directly, as an end sequence's last event does
        Fail,
        NoResultYet,  // neither panel is up
    };
    struct Case {
        const char* name;
        bool sequences;  // both ends have an enabled end sequence
        bool completed;  // else failed
        std::vector<Step> steps;
    };
    // The first step in each list that reaches the manager decides the outcome, and the later ones
    // try to overturn or repeat it. With sequences on, the winner is fixed when its sequence
    // starts, not when the panel appears: in the third case the field is finished first, so the
    // time running out during the sequence changes nothing.
    const Case cases[] = {
        {"time runs out, then the tool finishes the field",
         false,
         false,
         {TimeRunsOut, FieldFinished, Complete}},
        {"the field finished, then the time-out event runs",
         false,
         true,
         {FieldFinished, TimeUpAnyway, Fail}},
        {"time runs out while the completion sequence plays",
         true,
         true,
         {FieldFinished, TimeRunsOut, NoResultYet, SequenceEnds}},
        {"the field finished while the failure sequence plays",
         true,
         false,
         {TimeRunsOut, NoResultYet, FieldFinished, Complete, SequenceEnds}},
        {"completed twice", false, true, {FieldFinished, Complete, FieldFinished}},
        {"failed twice", false, false, {TimeRunsOut, Fail, TimeUpAnyway}},
    };
    // With a level time of 3 seconds, the countdown can reach zero while a 5 second sequence is
    // still playing. A shorter sequence would be over first, and the two ends would never overlap.
    constexpr float kSequenceStep = 5.0f;  // longer than the level's time
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoreScene scene;
        scene.AddLevels(2, {0, 1});
        LevelInfo& level = scene.levels->Levels[0];
        level.Time = 3;
        auto* countdown = scene.Object("Countdown")->AddComponent<TimeHandler>();
        // The countdown's finish goes to LevelFailedAnim, the entry that looks for an end sequence
        // first, and not straight to LevelFailed. FieldFinished uses the matching entry for
        // completion.
        countdown->OnTimeFinish.DoWork.AddListener([&] { scene.manager->LevelFailedAnim(); });
        scene.Object("Sequencer")->AddComponent<AnimHandler>();
        // Builds an end sequence with a single event, which calls the given result after
        // kSequenceStep. The actors' parent starts inactive, so finding it active at the end shows
        // that this sequence was started.
        const auto endSequence = [&](const char* name, void (GameManager::*result)()) {
            auto* anim = scene.Object(name)->AddComponent<Anim>();
            anim->Enabled = c.sequences;
            anim->ParentObject = scene.Object(std::string(name) + "Actors");
            anim->ParentObject->SetActive(false);
            GameplayEvent last;
            last.Time = kSequenceStep;
            // The result pointer is copied into the listener because it is a parameter of this
            // helper and is gone by the time the event runs; the scene outlives the listener's use
            // and is held by reference.
            last.DoWork.AddListener([&scene, result] { (scene.manager->*result)(); });
            anim->EnabledTasks = {last};
            return anim;
        };
        Anim* completeAnim = endSequence("CompleteAnim", &GameManager::LevelComplete);
        Anim* failAnim = endSequence("FailAnim", &GameManager::LevelFailed);
        level.CompleteAnim = completeAnim;
        level.FailAnim = failAnim;
        SoundHandler* sound = scene.AddSoundPlayer();
        scene.Wake();
        // Has to come before StartLevel, because the log checked at the end begins with the post
        // for the level's start.
        scene.AddReadyAnalytics();
        StaticVariables::UnlockedLevels(1);
        StaticVariables::CurrentLevel(0);
        StaticVariables::TotalCoins(40);
        scene.levels->StartLevel(0);
        countdown->StartTime();

        for (Step step : c.steps) {
            switch (step) {
                case TimeRunsOut:
                    // Allows about 240 frames for a countdown of 3 seconds. If zero is never
                    // reached, the assert ends the whole test, since the remaining steps would
                    // prove nothing.
                    scene.FramesUntil([&] { return countdown->currentTime == 0; },
                                      static_cast<int>(4 / kFrame));
                    ASSERT_EQ(countdown->currentTime, 0);
                    scene.Frames(2);  // the finish event waits a frame
                    break;
                case FieldFinished:
                    scene.manager->LevelCompleteAnim();
                    break;
                case TimeUpAnyway:
                    // Runs the finish event by hand through the event runner, for the cases where
                    // the countdown is already stopped and will not fire it. Its zero delay takes
                    // a frame, hence the two frames after it.
                    scene.manager->InvokeEvents({countdown->OnTimeFinish});
                    scene.Frames(2);
                    break;
                case SequenceEnds:
                    // Half a second more than the sequence's only delay, so its result has been
                    // called by the time the next step runs.
                    scene.Frames(static_cast<int>((kSequenceStep + 0.5f) / kFrame));
                    break;
                case Complete:
                    scene.manager->LevelComplete();
                    break;
                case Fail:
                    scene.manager->LevelFailed();
                    break;
                case NoResultYet:
                    EXPECT_FALSE(scene.hud->CompletePanel->ActiveSelf());
                    EXPECT_FALSE(scene.hud->FailPanel->ActiveSelf());
                    break;
            }
        }
        // Gives a second sequence that should not have started enough time to reach its result.
        // Checked at once, a late second panel or payment would go unnoticed.
        scene.Frames(static_cast<int>((kSequenceStep + 0.5f) / kFrame));  // a sequence left over

        EXPECT_EQ(scene.hud->CompletePanel->ActiveSelf(), c.completed);
        EXPECT_EQ(scene.hud->FailPanel->ActiveSelf(), !c.completed);
        EXPECT_EQ(StaticVariables::TotalCoins(), c.completed ? 40 + level.Reward : 40);
        EXPECT_EQ(StaticVariables::UnlockedLevels(), c.completed ? 2 : 1);
        // The whole log is compared, so an extra post from the losing end or from a repeated
        // result fails here just as a missing one does.
        EXPECT_EQ(scene.AnalyticsLog(),
                  (std::vector<std::string>{"LevelPlay_1",
                                            c.completed ? "LevelComplete_1" : "LevelFail_1"}));
        EXPECT_EQ(coretest::Plays(*sound->ClipSource, "level_complete"), c.completed ? 1 : 0);
        EXPECT_EQ(coretest::Plays(*sound->ClipSource, "level_fail"), c.completed ? 0 : 1);
        EXPECT_FALSE(countdown->isTimerOn);
        // Only the winner's sequence played.
        EXPECT_EQ(completeAnim->ParentObject->ActiveSelf(), c.sequences && c.completed);
        EXPECT_EQ(failAnim->ParentObject->ActiveSelf(), c.sequences && !c.completed);
    }
}

// Under a result panel the held axes move nothing: not the farmer, the tractor or the horse,
// whichever the player controls, and a tractor at speed does not roll on. The next scene
// reads the axes again.
TEST(GameManagerTest, NothingMovesUnderAResultPanel) {
    using platform::InputAxis;
    struct Case {
        const char* name;
        ControllerType controlled;
        bool completed;
    };
    const Case cases[] = {{"walking, failed", ControllerType::ThirdPerson, false},
                          {"driving, completed", ControllerType::Car, true},
                          {"driving, failed", ControllerType::Car, false},
                          {"riding, completed", ControllerType::Horse, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The scene has a block of its own, so that the AxesIgnored check after it runs once
            // the scene is gone and shows that nothing carries over to the next one.
            CoreScene scene;
            auto input = std::make_shared<platform::ScriptedInput>();
            platform::InstallInput(scene.world, input);
            auto* farmer =
                scene.manager->MainPlayer->AddComponent<platform::kits::WalkingController>();
            auto* tractor =
                scene.Object("Tractor")->AddComponent<platform::kits::VehicleController>();
            auto* horse = scene.Object("Horse")->AddComponent<platform::kits::HorseController>();
            scene.manager->Vehicle = &tractor->GameObject();
            scene.manager->HorsePlayer = &horse->GameObject();
            // Only the mover named by the case can be controlled, and CurrentController is set to
            // match, so CurrentPlayer() below returns that same mover.
            farmer->canControl = c.controlled == ControllerType::ThirdPerson;
            tractor->canControl = c.controlled == ControllerType::Car;
            horse->canControl = c.controlled == ControllerType::Horse;
            scene.manager->CurrentController = c.controlled;
            scene.Wake();

            // The axes are held from here on and are not released when the level ends, so standing
            // still under the panel cannot come from the input having stopped.
            for (InputAxis axis :
                 {InputAxis::Throttle, InputAxis::Steer, InputAxis::WalkX, InputAxis::WalkY})
                input->SetAxis(axis, 1.0f);
            platform::Transform& player = scene.manager->CurrentPlayer()->GetTransform();
            const platform::Vector3 start = player.Position();
            scene.Frames(120);
            // The mover must really have moved before the result. Otherwise one that never moves
            // at all would pass the checks for standing still.
            EXPECT_GT(platform::Vector3::Distance(player.Position(), start), 1.0f);

            if (c.completed)
                scene.manager->LevelComplete();
            else
                scene.manager->LevelFailed();
            // All three movers are compared, not just the controlled one. Their places are taken
            // right after the result call with no frame in between, and the distance must be
            // exactly 0, so a tractor that coasts on for even one frame is caught.
            const std::array<platform::Transform*, 3> movers = {
                &farmer->GetTransform(), &tractor->GetTransform(), &horse->GetTransform()};
            std::array<platform::Vector3, 3> placed;
            for (size_t i = 0; i < movers.size(); ++i) placed[i] = movers[i]->Position();
            scene.Frames(120);
            for (size_t i = 0; i < movers.size(); ++i)
                EXPECT_EQ(platform::Vector3::Distance(movers[i]->Position(), placed[i]), 0.0f)
                    << movers[i]->GameObject().Name();
        }
        EXPECT_FALSE(platform::Input::AxesIgnored());
        // The input is reached through static calls and does not end with the scene, so it is
        // reset before the next case installs its own.
        platform::Input::Reset();
    }
}

TEST(GameManagerTest, AnEnabledFailSequenceWithoutSequencerShowsNoResult) {
    CoreScene scene;
    scene.AddLevels(1, {0});
    auto* failAnim = scene.Object("FailAnim")->AddComponent<Anim>();
    failAnim->Enabled = true;
    scene.levels->Levels[0].FailAnim = failAnim;
    // Both ends share one enabled sequence, and the scene has no AnimHandler to play it. The
    // different outcomes below therefore come from how the manager treats each end.
    scene.levels->Levels[0].CompleteAnim = failAnim;
    scene.Wake();
    scene.levels->StartLevel(0);
    // This call shows nothing and must not count as the level's end either: if it did, the rule of
    // one result per level would block the completion that follows.
    scene.manager->LevelFailedAnim();
    EXPECT_FALSE(scene.hud->FailPanel->ActiveSelf());
    // Completion without a sequencer still completes rather than leaving the level hanging.
    scene.manager->LevelCompleteAnim();
    EXPECT_TRUE(scene.hud->CompletePanel->ActiveSelf());
}

TEST(GameManagerTest, CurrentPlayerFollowsTheCurrentController) {
    CoreScene scene;
    platform::SceneObject* farmer = scene.manager->MainPlayer.Get();
    platform::SceneObject* rider = scene.Object("Rider");
    platform::SceneObject* tractor = scene.Object("Tractor");
    platform::SceneObject* harvester = scene.Object("Harvester");
    scene.manager->HorsePlayer = rider;
    scene.manager->Vehicle = tractor;
    auto* walk = scene.Object("Walk")->AddComponent<Controller>();
    walk->ControllerType = ControllerType::ThirdPerson;
    auto* shared = scene.Object("Drive")->AddComponent<Controller>();
    shared->ControllerType = ControllerType::Car;
    auto* custom = scene.Object("Harvest")->AddComponent<Controller>();
    // Two controllers have the type Car, so the type alone does not decide what is driven.
    // CustomVehicle makes CurrentPlayer() return this controller's own model in place of the
    // manager's Vehicle.
    custom->ControllerType = ControllerType::Car;
    custom->CustomVehicle = true;
    custom->CustomVehicleModel = harvester;
    auto* horse = scene.Object("Ride")->AddComponent<Controller>();
    horse->ControllerType = ControllerType::Horse;
    scene.Wake();

    EXPECT_EQ(scene.manager->CurrentPlayer(), farmer);  // before any change: as set, walking
    struct Case {
        Controller* controller;
        platform::SceneObject* expected;
    };
    // The custom vehicle comes just before the shared one on purpose of the check: with both of
    // type Car, the harvester must not stay current once the shared controller takes over.
    const Case cases[] = {{horse, rider}, {custom, harvester}, {shared, tractor}, {walk, farmer}};
    for (const Case& c : cases) {
        scene.manager->ChangeController(c.controller);
        EXPECT_EQ(scene.manager->CurrentPlayer(), c.expected) << c.controller->GameObject().Name();
        EXPECT_EQ(scene.manager->PlayerController.Get(), c.controller);
    }
    // Only the recorded type changes: the horse type with the walking controller current.
    scene.manager->SetControllerType(static_cast<int>(ControllerType::Horse));
    EXPECT_EQ(scene.manager->CurrentPlayer(), rider);
    EXPECT_EQ(scene.manager->PlayerController.Get(), walk);
    // The walking controller is still the current one and has no custom vehicle set, so the type
    // Car leads to the manager's Vehicle.
    scene.manager->SetControllerType(static_cast<int>(ControllerType::Car));
    EXPECT_EQ(scene.manager->CurrentPlayer(), tractor);
}

// The type changes within the call, while the controller's own events keep the event runner's
// timing: the one without a delay runs after one frame, and "place" follows 0.5 seconds later,
// about 30 frames, within the 40 run here.
TEST(GameManagerTest, ChangingControllerRunsItsEventsOneFrameLater) {
    CoreScene scene;
    auto* drive = scene.Object("Drive")->AddComponent<Controller>();
    drive->ControllerType = ControllerType::Car;
    RunLog log;
    drive->OnEnable = {Logged(log, "switch canvases"), Logged(log, "place", 0.5f)};
    scene.Wake();
    scene.manager->ChangeController(drive);
    EXPECT_EQ(scene.manager->CurrentController, ControllerType::Car);
    EXPECT_TRUE(log.labels.empty());
    scene.Frames(1);
    EXPECT_EQ(log.labels, std::vector<std::string>{"switch canvases"});
    scene.Frames(40);
    EXPECT_EQ(log.labels.size(), 2u);
}

TEST(GameManagerTest, PlacingThePlayerSnapsTheFollowCamera) {
    CoreScene scene;
    platform::SceneObject* rigObject = scene.Object("CameraRig");
    auto* rig = rigObject->AddComponent<platform::kits::FollowCameraRig>();
    rig->target = scene.manager->MainPlayer;
    scene.manager->MainCamera = rigObject;
    platform::SceneObject* spot = scene.Object("Spot");
    spot->GetTransform().Position({3.0f, 1.0f, -4.0f});
    spot->GetTransform().EulerAngles({0.0f, 90.0f, 0.0f});
    scene.Wake();

    scene.manager->SetPlayerPosition(&spot->GetTransform());
    platform::Transform& farmer = scene.manager->MainPlayer->GetTransform();
    EXPECT_NEAR((farmer.Position() - platform::Vector3{3.0f, 1.0f, -4.0f}).Magnitude(), 0.0f,
                1e-5f);
    EXPECT_NEAR(farmer.EulerAngles().y, 90.0f, 1e-3f);
    // No frame has passed since the player was placed, so a rig that eased towards its target
    // would still be at its old angle. Reading 90 degrees at once is what makes this a snap.
    EXPECT_NEAR(rig->LookAngle(), 90.0f, 1e-3f);
    EXPECT_NEAR(platform::Quaternion::Angle(rig->TargetRotation(), farmer.Rotation()), 0.0f, 1e-3f);
}

TEST(GameManagerTest, VehiclePlacementAndCameraSettings) {
    CoreScene scene;
    platform::SceneObject* tractor = scene.Object("Tractor");
    scene.manager->Vehicle = tractor;
    platform::SceneObject* rccObject = scene.Object("RCCCamera");
    auto* rcc = rccObject->AddComponent<platform::kits::VehicleCamera>();
    scene.manager->RCCCamera = rccObject;
    platform::SceneObject* spot = scene.Object("Spot");
    spot->GetTransform().Position({-7.0f, 0.0f, 12.0f});
    scene.Wake();

    scene.manager->SetVehiclePosition(&spot->GetTransform());
    // The manager remembers the spot's transform itself and not a copy of its coordinates.
    EXPECT_EQ(scene.manager->LastVehiclePOS.Get(), &spot->GetTransform());
    EXPECT_NEAR(tractor->GetTransform().Position().x, -7.0f, 1e-5f);
    EXPECT_TRUE(tractor->ActiveSelf());

    // Both values are read back from the camera component without a frame in between, so the
    // setters have to reach the VehicleCamera on RCCCamera directly.
    scene.manager->SetRCCDistance(9.5f);
    scene.manager->SetRCCHeight(3.25f);
    EXPECT_FLOAT_EQ(rcc->TPSDistance(), 9.5f);
    EXPECT_FLOAT_EQ(rcc->TPSHeight(), 3.25f);
}

TEST(GameManagerTest, AxeCueWaitsItsGameTimeAndReachPointPlaysAtOnce) {
    CoreScene scene;
    SoundHandler* sound = scene.AddSoundPlayer();
    scene.Wake();
    scene.manager->PlayReachPointSound();
    EXPECT_EQ(coretest::Plays(*sound->ClipSource, "reach_point"), 1);

    scene.manager->PlayAxeSound(0.5f);
    // Steps frame by frame until the cue appears in the voice's log and gives the time that took.
    // The limit of 200 frames is over 3 seconds, so a cue that never plays ends the wait and fails
    // the check. One frame of leeway is needed because the wait can end only on a frame.
    const double waited =
        scene.FramesUntil([&] { return coretest::Plays(*sound->ClipSource, "axe") > 0; }, 200);
    EXPECT_NEAR(waited, 0.5, kFrame + kTolerance);
    EXPECT_FALSE(sound->ClipSource->Loop());
}

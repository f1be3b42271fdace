// A level script written as scene data: every call in it reaches its method through the
// class method tables, and the pieces hand on to each other as a level's would.

#include <gtest/gtest.h>

#include <filesystem>

#include "gameplay/AnimHandler.h"
#include "gameplay/ChatHandler.h"
#include "gameplay/CheckpointHandler.h"
#include "gameplay/Dialogue.h"
#include "gameplay/LevelFunction.h"
#include "gameplay/LevelHandler.h"
#include "gameplay/TaskHandler.h"
#include "gameplay/TimeHandler.h"
#include "gameplay/UIHandler.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/Text.h"
#include "tests/gameplay/ScriptTestKit.h"

using namespace scripttest;

namespace {

// Root of a small package kept with the test data, from which the library reads the scene named
// Script.
const std::filesystem::path kPackage =
    std::filesystem::path(TILLBROOK_TEST_DATA) / "gameplay" / "script";

// These handles are static and outlive a world, so they are cleared before the scene loads.
// Otherwise a check such as the one on TaskHandler::Instance could pass on a handle left by an
// earlier test. A handler class that gains such a handle and is used by the script scene belongs
// in this list too.
void ResetInstances() {
    GameManager::Instance.Reset();
    LevelHandler::Instance.Reset();
    UIHandler::Instance.Reset();
    TaskHandler::Instance.Reset();
    CheckpointHandler::Instance.Reset();
    TimeHandler::Instance.Reset();
    AnimHandler::Instance.Reset();
    ChatHandler::Instance.Reset();
}

}  // namespace

// Follows one chain from a single call: the task shows the trail, the trail's end leads to the
// next task after a wait, and that task's cut-scene and chat end by showing Done. The test itself
// only starts the first task, moves the farmer and lets frames pass; the other steps have to come
// from the scene's data.
TEST(ScriptSceneTest, ATrailThenACutSceneRunFromSceneData) {
    platform::InstallPreferences(nullptr);
    ResetInstances();
    // Declared before the world, which is given a pointer to it. Locals are destroyed in reverse
    // order, so the library outlives the world that reads from it.
    platform::SceneLibrary library(kPackage);
    std::vector<std::string> errors;
    // Validated before loading, so that a mistake in the scene data is reported with its messages
    // rather than as a failed step later on.
    ASSERT_TRUE(library.Validate("Script", errors)) << ::testing::PrintToString(errors);

    platform::World world;
    platform::InstallPhysics(world);
    world.SetSceneSource(&library);
    ASSERT_TRUE(world.LoadSceneNow("Script"));
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) world.Step(kFrame);
    };
    platform::SceneObject* farmer = world.Find("Farmer");
    platform::SceneObject* p0 = world.Find("Trail/P0");
    // A null result from Find is how this test recognises a hidden object: the trail can't be
    // found until its task shows it.
    ASSERT_TRUE(farmer && TaskHandler::Instance && world.Find("Trail") == nullptr);
    step(1);

    TaskHandler::Instance->PerformAction();  // as the level's start events would
    step(2);
    // Looked up afresh, because the trail was still hidden at the earlier lookup.
    p0 = world.Find("Trail/P0");
    ASSERT_NE(p0, nullptr) << "the trail is shown with its first point";
    EXPECT_EQ(world.Find("Trail/P1"), nullptr);
    // Two frames in, the clock text stands for 89 seconds, written as minutes and seconds with two
    // digits each.
    EXPECT_EQ(UIHandler::Instance->TimeText->GetText(), "01:29");

    // Setting the position replaces the walk to the point. The frames that follow leave time for
    // the arrival to be noticed and for the point's events to run.
    farmer->GetTransform().Position({5, 0, 0});
    step(3);
    EXPECT_EQ(world.Find("Trail/P0"), nullptr) << "a reached point hides itself";
    ASSERT_NE(world.Find("Trail/P1"), nullptr);
    // The index names the point now awaited: 1 once P0 is reached, then 2, one past P1, when the
    // trail is finished.
    EXPECT_EQ(CheckpointHandler::Instance->currentIndex, 1);

    farmer->GetTransform().Position({10, 0, 0});
    step(3);
    EXPECT_EQ(CheckpointHandler::Instance->currentIndex, 2);
    EXPECT_EQ(world.Find("Done"), nullptr) << "the next task waits its half second";

    // One second of world time, enough for the half-second wait and for the cut-scene and chat
    // that follow it.
    step(static_cast<int>(1.0 / kFrame));
    platform::SceneObject* done = world.Find("Done");
    ASSERT_NE(done, nullptr) << "the chat's end asked the cut-scene for its last step";
    EXPECT_NE(world.Find("Cutscene/Actors"), nullptr);
    EXPECT_EQ(world.Find("HUD/ChatLine")->GetComponent<platform::Text>()->GetText(), "WELL DONE");
    EXPECT_EQ(AnimHandler::Instance->currentIndex, 2);
    platform::InstallPreferences(nullptr);
}

// What scene files name: every field and bound method of the level-script classes, so that a
// rename shows up here and not as a broken level file.
TEST(ScriptSceneTest, ScenesReachEveryFieldAndMethodByName) {
    // One class as scene data knows it: the name it is registered under, and the fields and
    // methods that must be found by name.
    struct Entry {
        const char* className;
        std::vector<const char*> fields;
        std::vector<const char*> methods;
    };
    // The strings must match the registered names letter for letter, odd spellings such as
    // Dialouges included. The check runs one way only: a listed name that is gone fails, but a
    // newly registered member goes unnoticed until it is added here.
    const Entry entries[] = {
        {"TaskFunction", {"GameplayTasks", "currentIndex"}, {"DoWork", "DoTaskWork"}},
        {"TaskHandler", {"Levels"}, {"PerformAction"}},
        {"TriggerHandler",
         {"CompareTags", "TriggerEnterEvents", "TriggerStayEvents", "TriggerExitEvents"},
         {}},
        {"TimedObjectHandler", {"OnEnableEvents", "OnDisableEvents"}, {}},
        {"Checkpoints", {"Points", "OnComplete"}, {}},
        {"CheckpointHandler",
         {"checkpoints", "currentIndex"},
         {"StartCheckpoints", "NextCheckPoint", "ClearCheckpoints"}},
        {"LineHandler",
         {"onRoadLineRenderer", "onRoadYPosition", "onRoadLineWidth", "wayPoint"},
         {"ToggleLineRenderer"}},
        {"TimeHandler",
         {"OnTimeFinish", "currentTime", "isTimerOn"},
         {"StartTime", "ToggleTime", "CountDown"}},
        {"Chat", {"Dialouges", "OnChatComplete"}, {}},
        {"ChatVoiceOver", {"dialogues"}, {}},
        {"ChatHandler",
         {"ChatText", "chat", "chatVoiceOver", "index", "currentVoiceOver"},
         {"StartChat", "ContinueChat", "StartChatVoiceOver", "DeliverDialogue"}},
        {"Typer",
         {"ObjectiveText", "OnTypeComplete", "textBox"},
         {"TypeText", "ShowText", "ClearText", "stopTyping"}},
        {"Anim",
         {"Enabled", "ParentObject", "EnabledTasks", "OnDisabledTasks", "OnSkipTasks"},
         {"DoWork"}},
        {"AnimHandler", {"currentIndex", "currentAnim"}, {"StartAnim", "DoAnimWork", "SkipAnim"}},
        {"AnimEventHandler", {"OnAnimEvents"}, {"TriggerAnimEvent"}},
        {"AnimTriggerHandler",
         {"BooleanParameters", "IntegerParameters", "FloatParameter", "anim"},
         {"ToggleBoolean", "ToggleAnimPause"}},
        {"PositionHandler", {}, {"SetPosition"}},
        {"OnEnableDisable", {"DoWorkOnEnable", "DoWorkOnDisable"}, {}},
        {"GameManager",
         {"MainPlayer", "HorsePlayer", "PlayerWalkController", "PlayerRunController", "PlayerTypes",
          "TractorDrivers", "VehicleDrivers", "HarvesterDrivers", "Riders", "VehicleSpawnPOS",
          "Vehicle", "MainCamera", "RCCCamera", "GameplayCulling", "CurrentController"},
         {"StartGame", "SetCullingDate", "LevelCompleteAnim", "LevelFailedAnim", "LevelComplete",
          "LevelFailed", "ChangeController", "SetControllerType", "SetPlayerPosition",
          "SetVehiclePosition", "SetRCCDistance", "SetRCCHeight", "ReleaseMemory", "PlayAxeSound",
          "PlayReachPointSound"}},
        {"LevelHandler", {"Levels", "LevelOrder", "CurrentLevel", "adIndex"}, {"StartLevel"}},
        {"UIHandler",
         {"HUDCanvas", "ObjectivePanel", "RespawnPanel", "HelpDialog", "PausePanel",
          "CompletePanel", "FailPanel", "TimeText", "CashText", "HelpText", "ObjectiveText",
          "RunBtn", "TaskFade", "GameStartFade", "sceneToLoad"},
         {"ShowObjective", "ObjectiveOkBtn", "ShowHelp", "ShowHelpDialog", "Pause", "Resume",
          "Replay", "Home", "Next", "LoadScene", "ToggleRun", "ToggleCoin", "ChangeControl",
          "ShowRespawnPanel", "RespawnAccept", "RespawnReject", "RespawnVehicle"}},
        {"FadeHandler", {"GameStartEvents", "RespawnEvents", "reason"}, {"ShowFade", "DoFadeWork"}},
        {"Controller",
         {"ControllerType", "CustomVehicle", "CustomVehicleModel", "OnEnable"},
         {"TogglePlayer", "ToggleVehicle", "SetControllerPosition"}},
        {"ControlHandler",
         {"ControlOn", "ControlOff", "ControlBtns"},
         {"ChangeControl", "SetControl"}},
        {"LoadingHandler", {"LoadingScreen"}, {"ShowLoading", "LoadScene"}},
    };
    for (const Entry& e : entries) {
        const platform::ClassInfo* info = platform::ClassRegistry::Find(e.className);
        // A missing class ends the whole test, since info is dereferenced next. A missing field or
        // method is only recorded, so one run can report several of them.
        ASSERT_NE(info, nullptr) << e.className;
        for (const char* field : e.fields)
            EXPECT_TRUE(info->FindField(field)) << e.className << "." << field;
        for (const char* method : e.methods) {
            // A fresh list for each name, as several bindings can share one; finding at least one
            // is enough here.
            std::vector<const platform::MethodInfo*> found;
            info->FindMethods(method, found);
            EXPECT_FALSE(found.empty()) << e.className << "." << method;
        }
    }
    // A step can be replayed by index from a callback list, beside the cursor's DoWork.
    std::vector<const platform::MethodInfo*> doWork;
    // Used without a null check because the loop above has already asserted that TaskFunction is
    // registered, and UIHandler likewise. Both bindings of DoWork come back in one list, and the
    // check accepts the one without a parameter in either place, so the order of registration
    // doesn't matter.
    platform::ClassRegistry::Find("TaskFunction")->FindMethods("DoWork", doWork);
    ASSERT_EQ(doWork.size(), 2u);
    EXPECT_TRUE(doWork[0]->param == nullptr || doWork[1]->param == nullptr);
    // The HUD's walk/run button flips; a callback list may also set it.
    std::vector<const platform::MethodInfo*> toggleRun;
    platform::ClassRegistry::Find("UIHandler")->FindMethods("ToggleRun", toggleRun);
    EXPECT_EQ(toggleRun.size(), 2u);

    // Records are reached through their C++ type instead of a registered class name, and unlike
    // the classes above their field lists must match in full.
    const struct {
        const platform::RecordInfo& info;
        std::vector<const char*> fields;
    } records[] = {
        {platform::RecordInfoOf<LevelFunction>(), {"Name", "Type", "LevelTasks"}},
        {platform::RecordInfoOf<Halvo::Tillbrook::Core::Dialogue>(),
         {"text", "voiceOverType", "VoiceOvers"}},
    };
    for (const auto& r : records) {
        // The sizes must agree before the loop uses one index for both lists. This also makes an
        // added field fail, not just a removed one.
        ASSERT_EQ(r.info.fields.size(), r.fields.size()) << r.info.name;
        // Compares place by place: LevelFunction needs Name, Type and LevelTasks at 0, 1 and 2, so
        // swapping two of them fails even though all three names are still there.
        for (size_t i = 0; i < r.fields.size(); ++i)
            EXPECT_EQ(r.info.fields[i].name, r.fields[i]) << r.info.name << " keeps its order";
    }
}

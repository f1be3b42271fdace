// One level played from scene data, from the loading overlay's scene load to a result:
// the completion (reward and unlock stored) when the player walks the trail, meets the
// farmer and reads the chat, the failure (nothing stored) when the countdown runs out.
// Input comes as a player's would: button clicks by object and the walking axis.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/PrefsConstants.h"
#include "core/StaticVariables.h"
#include "frontend/LoadingHandler.h"
#include "gameplay/ChatHandler.h"
#include "gameplay/CheckpointHandler.h"
#include "gameplay/TimeHandler.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "plugins/analytics/HalvoAnalytics.h"
#include "tests/gameplay/CoreSceneKit.h"
#include "tests/platform/Presses.h"

namespace {

const std::filesystem::path kPackage =
    std::filesystem::path(TILLBROOK_TEST_DATA) / "gameplay" / "flow";
constexpr double kFrame = coretest::kFrame;

class GameplayFlowTest : public ::testing::Test {
protected:
    // One folder per test: ctest runs the cases side by side.
    const std::filesystem::path dataDir =
        std::filesystem::path(::testing::TempDir()) /
        (std::string("tillbrook-flow-") +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        coretest::ResetProcessState();
        // The device's own store, so the results are checked in prefs.sqlite3 itself.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        platform::InstallPreferences(std::make_unique<platform::SqlitePreferenceStore>(dataDir));
        platform::UIEvents::Reset();
        input = std::make_shared<platform::ScriptedInput>();
        platform::InstallPhysics(world);
        platform::InstallInput(world, input);
        platform::InstallAnalyticsSdk(world);
        world.SetSceneSource(&library);
        StaticVariables::TotalCoins(30);
        StaticVariables::UnlockedLevels(1);
        StaticVariables::CurrentLevel(0);
        StaticVariables::CurrentPlayer(1);
    }
    void TearDown() override {
        platform::UIEvents::Reset();
        coretest::ResetProcessState();
    }

    // What a fresh connection reads from prefs.sqlite3 (-1 when absent).
    int Stored(const char* key) const {
        platform::SqlitePreferenceStore file(dataDir);
        return file.GetInt(key, -1);
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) world.Step(kFrame);
    }
    // Steps until `done` holds; false after `seconds` of frames without it.
    bool Until(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (done()) return true;
            world.Step(kFrame);
        }
        return done();
    }
    platform::SceneObject* Find(const char* path) const { return world.Find(path); }
    bool Shown(const char* path) const { return Find(path) != nullptr; }
    std::string TextOf(const char* path) const {
        platform::SceneObject* o = world.Find(path);
        auto* text = o ? o->GetComponent<platform::Text>() : nullptr;
        return text ? text->GetText() : "<none>";
    }
    ::testing::AssertionResult Click(const char* path) {
        platform::SceneObject* o = world.Find(path);
        if (!o) return ::testing::AssertionFailure() << "no " << path;
        return presses::Click(*o);
    }

    // From the splash scene through the loading overlay into the level, up to the moment
    // the game-start fade has started the game.
    void LoadTheLevel() {
        std::vector<std::string> errors;
        ASSERT_TRUE(library.Validate("FlowFixture", errors)) << ::testing::PrintToString(errors);
        ASSERT_TRUE(world.LoadSceneNow("FlowSplash"));
        ASSERT_TRUE(Until(
            [] {
                auto* analytics = Halvo::AnalyticPlugin::HalvoAnalytics::Instance.Get();
                return analytics && analytics->Initialized();
            },
            2.0));
        LoadingHandler* loading = LoadingHandler::Instance.Get();
        ASSERT_TRUE(loading);
        loading->ShowLoading("FlowFixture");
        loading->LoadScene();  // what the overlay's presentation calls
        Frames(1);
        ASSERT_EQ(world.ActiveSceneName(), "FlowFixture");
        ASSERT_TRUE(GameManager::Instance && UIHandler::Instance && LevelHandler::Instance);
        EXPECT_TRUE(loading->LoadingScreen->ActiveSelf());

        Frames(1);  // the first frame of the level scene
        EXPECT_FALSE(loading->LoadingScreen->ActiveSelf());
        EXPECT_FALSE(Shown("HUD/HUDCanvas"));
        EXPECT_TRUE(Shown("HUD/GameStartFade"));
        EXPECT_TRUE(LevelHandler::Instance->CurrentLevel.Name.empty());

        // The fade covers the screen after half a second and starts the game.
        ASSERT_TRUE(Until([] { return !LevelHandler::Instance->CurrentLevel.Name.empty(); }, 1.0));
        EXPECT_EQ(LevelHandler::Instance->CurrentLevel.Name, "Water");  // play 1 is record 1
        EXPECT_TRUE(Shown("HUD/HUDCanvas"));
        EXPECT_TRUE(Shown("WaterContent"));
        EXPECT_FALSE(Shown("PloughContent"));
        EXPECT_TRUE(Shown("Farmer/Model1"));
        EXPECT_FALSE(Shown("Farmer/Model0"));
        EXPECT_EQ(TextOf("HUD/HUDCanvas/Cash"), "30");
        EXPECT_LT(platform::Vector3::Distance(Find("Farmer")->GetTransform().Position(), {}),
                  1e-4f);
        EXPECT_FALSE(StaticVariables::IsFirstTime());
    }

    std::vector<std::string> Analytics() const { return coretest::AnalyticsLog(); }

    coretest::ScopedDataFolder dataFolder;
    platform::World world;
    platform::SceneLibrary library{kPackage};
    std::shared_ptr<platform::ScriptedInput> input;
};

}  // namespace

TEST_F(GameplayFlowTest, TheLevelIsPlayedToTheCompletionPanel) {
    LoadTheLevel();

    // The start events: the objective is typed, the countdown shows 00:19.
    ASSERT_TRUE(
        Until([&] { return TextOf("HUD/ObjectivePanel/Objective") == "FOLLOW THE TRAIL"; }, 3.0));
    EXPECT_EQ(TextOf("HUD/HUDCanvas/Time").substr(0, 3), "00:");
    EXPECT_TRUE(TimeHandler::Instance->isTimerOn);
    ASSERT_TRUE(Click("HUD/ObjectivePanel/Ok"));
    Frames(1);
    EXPECT_FALSE(Shown("HUD/ObjectivePanel"));

    // The first task shows the trail with its first point only.
    ASSERT_TRUE(Until([&] { return Shown("WaterContent/Trail/P0"); }, 1.0));
    EXPECT_FALSE(Shown("WaterContent/Trail/P1"));
    EXPECT_FALSE(Shown("WrongList"));

    // Walk forward (the camera was snapped behind the farmer, who faces +x).
    input->SetAxis(platform::InputAxis::WalkY, 1.0f);
    ASSERT_TRUE(Until([&] { return Shown("WaterContent/Trail/P1"); }, 3.0));
    EXPECT_FALSE(Shown("WaterContent/Trail/P0"));
    ASSERT_TRUE(Until([&] { return Shown("HUD/TaskFade"); }, 3.0)) << "the trail's end fades";
    EXPECT_FALSE(Shown("WaterContent/Trail/P1"));
    ASSERT_TRUE(Until([&] { return Shown("WaterContent/MeetZone"); }, 1.0)) << "the second task";

    // The tagged zone starts the chat.
    ASSERT_TRUE(Until([&] { return ChatHandler::Instance->chat.Get() != nullptr; }, 3.0));
    input->SetAxis(platform::InputAxis::WalkY, 0.0f);
    EXPECT_FALSE(Shown("WaterContent/MeetZone"));
    ASSERT_TRUE(Until([&] { return TextOf("HUD/HUDCanvas/ChatLine") == "GOOD MORNING"; }, 2.0));
    ASSERT_TRUE(Click("HUD/HUDCanvas/ChatNext"));
    ASSERT_TRUE(Until([&] { return TextOf("HUD/HUDCanvas/ChatLine") == "THE FIELD IS DRY"; }, 2.0));
    EXPECT_FALSE(Shown("WaterContent/Ending/Actors"));
    ASSERT_TRUE(Click("HUD/HUDCanvas/ChatNext"));

    // The third task ends the level through its two-step end sequence.
    ASSERT_TRUE(Until([&] { return Shown("WaterContent/Ending/Actors"); }, 1.0));
    EXPECT_FALSE(Shown("HUD/CompletePanel"));
    ASSERT_TRUE(Until([&] { return Shown("WaterContent/Ending/Actors/Bow"); }, 2.0));
    EXPECT_FALSE(Shown("HUD/CompletePanel"));
    ASSERT_TRUE(Until([&] { return Shown("HUD/CompletePanel"); }, 1.0));

    EXPECT_EQ(Stored(PrefsConstants::Coins), 280);
    EXPECT_EQ(Stored(PrefsConstants::UnlockedLevels), 2);
    EXPECT_FALSE(TimeHandler::Instance->isTimerOn);
    EXPECT_EQ(Analytics(), (std::vector<std::string>{"LevelPlay_1", "LevelComplete_1"}));

    // The stopped countdown never fails the finished level.
    Frames(static_cast<int>(25 / kFrame));
    EXPECT_FALSE(Shown("HUD/FailPanel"));

    // Next stores the following play number and covers the screen for the level screen.
    ASSERT_TRUE(Click("HUD/CompletePanel/Next"));
    EXPECT_EQ(StaticVariables::CurrentLevel(), 1);
    EXPECT_EQ(LoadingHandler::Instance->SceneToLoad(), "LevelSelection");
    EXPECT_TRUE(LoadingHandler::Instance->LoadingScreen->ActiveSelf());
    EXPECT_EQ(StaticVariables::UnlockedLevels(), 2);
}

TEST_F(GameplayFlowTest, TheCountdownRunningOutShowsTheFailurePanelAndStoresNothing) {
    LoadTheLevel();
    // The countdown stands while the objective panel shows: it runs from its OK.
    ASSERT_TRUE(Until([&] { return Shown("HUD/ObjectivePanel"); }, 1.0));
    Frames(static_cast<int>(3 / kFrame));
    EXPECT_EQ(TextOf("HUD/HUDCanvas/Time"), "00:20");
    ASSERT_TRUE(Click("HUD/ObjectivePanel/Ok"));
    const double started = platform::Time::GameTime();
    ASSERT_TRUE(Until([&] { return Shown("HUD/FailPanel"); }, 25.0));
    // 20 ticks that count, the first within a second of the OK.
    EXPECT_GT(platform::Time::GameTime() - started, 19.0);
    EXPECT_LE(platform::Time::GameTime() - started, 20.0 + 2 * kFrame);
    EXPECT_EQ(TextOf("HUD/HUDCanvas/Time"), "00:00");
    EXPECT_FALSE(Shown("HUD/CompletePanel"));
    EXPECT_EQ(Stored(PrefsConstants::Coins), 30);
    EXPECT_EQ(Stored(PrefsConstants::UnlockedLevels), 1);
    EXPECT_EQ(Stored(PrefsConstants::SelectedLevel), 0);
    EXPECT_EQ(Analytics(), (std::vector<std::string>{"LevelPlay_1", "LevelFail_1"}));
}

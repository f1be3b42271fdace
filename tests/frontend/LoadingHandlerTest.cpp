// The loading overlay: its first frame, what ShowLoading does with and without its
// collaborators, and the load of the remembered scene.

#include <gtest/gtest.h>

#include "core/StaticVariables.h"
#include "frontend/LoadingHandler.h"
#include "tests/gameplay/CoreSceneKit.h"

namespace {

// Builds its scenes in code with just the overlay and its screen, no bar, so the tests call
// LoadScene themselves to move on.
class LoadingHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        coretest::ResetProcessState();
        scenes.order = {"Splash", "MainMenu", "Gameplay"};
        scenes.scenes["Splash"] = [](platform::World& w) {
            auto* loading = w.CreateObject("Loading")->AddComponent<LoadingHandler>();
            platform::SceneObject* screen = w.CreateObject("LoadingScreen", &loading->GameObject());
            // Starts hidden, so a visible screen after the first frame is the handler's work.
            screen->SetActive(false);
            loading->LoadingScreen = screen;
        };
        scenes.scenes["MainMenu"] = [](platform::World& w) { w.CreateObject("Menu"); };
        scenes.scenes["Gameplay"] = [](platform::World& w) { w.CreateObject("Level"); };
        world.SetSceneSource(&scenes);
    }
    // Clears the process-wide state while the world and its objects still exist, as members are
    // destroyed after TearDown.
    void TearDown() override { coretest::ResetProcessState(); }

    platform::World world;
    coretest::CodeScenes scenes;
};

}  // namespace

TEST_F(LoadingHandlerTest, FirstFrameHeadsForTheMenuAndSurvivesLoads) {
    // Set as if an ad had been shown, so the first frame has something to clear.
    StaticVariables::AppOpenShown(true);
    ASSERT_TRUE(world.LoadSceneNow("Splash"));
    world.Step(coretest::kFrame);
    LoadingHandler* loading = LoadingHandler::Instance.Get();
    ASSERT_TRUE(loading);
    EXPECT_FALSE(StaticVariables::AppOpenShown());
    EXPECT_EQ(loading->SceneToLoad(), "MainMenu");
    EXPECT_TRUE(loading->LoadingScreen->ActiveSelf());
    EXPECT_EQ(world.ActiveSceneName(), "Splash");  // the presentation decides when to load

    // LoadScene only asks for the load; the next step carries it out. The same handler pointer
    // afterwards shows that the overlay was kept and not built again.
    loading->LoadScene();
    world.Step(coretest::kFrame);
    EXPECT_EQ(world.ActiveSceneName(), "MainMenu");
    EXPECT_EQ(LoadingHandler::Instance.Get(), loading);

    // Replaces the remembered MainMenu, so the second LoadScene goes to another scene through the
    // same handler.
    loading->ShowLoading("Gameplay");
    loading->LoadScene();
    world.Step(coretest::kFrame);
    EXPECT_EQ(world.ActiveSceneName(), "Gameplay");
    EXPECT_EQ(LoadingHandler::Instance.Get(), loading);
}

TEST_F(LoadingHandlerTest, ShowLoadingStopsTheMusicAndCoversTheScreen) {
    // Uses a scene of its own with a sound player; the fixture's world stays empty here.
    coretest::CoreScene scene;
    SoundHandler* sound = scene.AddSoundPlayer();
    auto* loading = scene.Object("Loading")->AddComponent<LoadingHandler>();
    platform::SceneObject* screen = scene.Object("LoadingScreen", &loading->GameObject());
    loading->LoadingScreen = screen;
    scene.Wake();
    // Hidden again after waking, and music started, so both changes below must come from
    // ShowLoading. No frame is stepped in between: they take effect within the call.
    screen->SetActive(false);
    sound->PlayMusic(Halvo::Tillbrook::Core::Music::Gameplay);

    loading->ShowLoading("LevelSelection");
    EXPECT_FALSE(sound->MainSource->IsPlaying());
    EXPECT_TRUE(screen->ActiveSelf());
    EXPECT_EQ(loading->SceneToLoad(), "LevelSelection");
}

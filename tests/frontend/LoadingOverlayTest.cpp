// The packaged loading overlay: the splash's first frame covers the screen and allows one
// app-open ad this launch, the bar fills in real time and then loads the scene once, also
// while the game is frozen, and a load asked for directly ends the fill.

#include <gtest/gtest.h>

#include <vector>

#include "core/StaticVariables.h"
#include "frontend/LoadingHandler.h"
#include "frontend/MenuHandler.h"
#include "tests/frontend/MainMenuTestKit.h"

using menutest::MenuWorld;

namespace {

class LoadingOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        m.Load("Splash");
        m.Frames(1);
        loading = LoadingHandler::Instance.Get();
        ASSERT_TRUE(loading);
    }
    float Fill() const { return loading->LoadingBar->FillAmount(); }

    MenuWorld m;
    LoadingHandler* loading = nullptr;
};

}  // namespace

TEST_F(LoadingOverlayTest, TheSplashFillsTheBarThenLoadsTheMenuOnce) {
    EXPECT_TRUE(loading->LoadingScreen->ActiveSelf());
    EXPECT_EQ(loading->SceneToLoad(), "MainMenu");
    EXPECT_LT(Fill(), 0.05f);
    m.Seconds(0.75);
    EXPECT_NEAR(Fill(), 0.5f, 0.03f);
    EXPECT_EQ(m.world.ActiveSceneName(), "Splash");
    m.Seconds(0.8);
    EXPECT_EQ(m.world.ActiveSceneName(), "MainMenu");
    EXPECT_FALSE(loading->Filling());
    const MenuHandler* menu = MenuHandler::Instance.Get();
    ASSERT_TRUE(menu);
    EXPECT_FALSE(loading->LoadingScreen->ActiveSelf());  // the menu hid it
    m.Seconds(3);
    EXPECT_EQ(MenuHandler::Instance.Get(), menu);  // no second load
    EXPECT_EQ(LoadingHandler::Instance.Get(), loading);
}

TEST(LoadingOverlay, EveryLaunchThroughTheSplashAllowsOneAppOpenAd) {
    MenuWorld m;
    StaticVariables::AppOpenShown(true);  // what the last launch left behind
    m.Load("Splash");
    EXPECT_TRUE(StaticVariables::AppOpenShown());
    m.Frames(1);
    EXPECT_FALSE(StaticVariables::AppOpenShown());
}

TEST_F(LoadingOverlayTest, AFrozenGameStillLoadsAndADirectLoadEndsTheFill) {
    m.Seconds(2);
    ASSERT_EQ(m.world.ActiveSceneName(), "MainMenu");
    platform::Time::TimeScale(0);  // a paused level going home
    loading->ShowLoading("Splash");
    EXPECT_TRUE(loading->LoadingScreen->ActiveSelf());
    m.Seconds(1.6);
    EXPECT_EQ(m.world.ActiveSceneName(), "Splash");

    // Asked to load before the bar is full: the scene loads now, and not again at the fill.
    m.Seconds(2);
    ASSERT_EQ(m.world.ActiveSceneName(), "MainMenu");
    loading->ShowLoading("Splash");
    loading->LoadScene();
    EXPECT_FALSE(loading->Filling());
    m.Frames(1);
    EXPECT_EQ(m.world.ActiveSceneName(), "Splash");
}

TEST_F(LoadingOverlayTest, TheSplashLoadedAgainLeavesOneOverlayAndNothingOverTheMenu) {
    m.Seconds(2);
    ASSERT_EQ(m.world.ActiveSceneName(), "MainMenu");
    StaticVariables::AppOpenShown(true);
    loading->ShowLoading("Splash");
    ASSERT_TRUE(m.Until([&] { return m.world.ActiveSceneName() == "Splash"; }));
    m.Frames(1);
    EXPECT_FALSE(StaticVariables::AppOpenShown());
    ASSERT_TRUE(m.Until([&] { return m.world.ActiveSceneName() == "MainMenu"; }));
    m.Seconds(3);
    EXPECT_EQ(m.world.ActiveSceneName(), "MainMenu");
    std::vector<LoadingHandler*> overlays;
    m.world.FindObjectsOfType(overlays, /*includeInactive=*/true);
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0], loading);
    EXPECT_FALSE(loading->LoadingScreen->ActiveSelf());
}

// The gameplay ad timer: started by the game start only when the configuration's Gameplay
// placement is enabled, counting game time (so it stands still while the game is paused),
// and asking the top bar for its three-second countdown at each interval. The configuration
// comes from a loopback file host serving this test's documents.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/StaticVariables.h"
#include "frontend/TopBarHandler.h"
#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Text.h"
#include "plugins/ads/HalvoAdsHandler.h"
#include "tests/gameplay/CoreSceneKit.h"

using Halvo::AdPlugin::Manager::HalvoAdsHandler;

namespace {

const std::filesystem::path kHost =
    std::filesystem::path(TILLBROOK_TEST_DATA) / "gameplay" / "adhost";

class GameplayAdTimerTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::Device::PackageIdentifier(platform::Device::kDefaultPackageIdentifier);
        platform::FileHost::Stop();  // the next user starts the package's own host
    }

    // A gameplay scene with the top bar and an ads manager whose configuration, served for
    // `package`, has been downloaded.
    void Build(coretest::CoreScene& scene, const char* package) {
        ASSERT_TRUE(platform::Device::PackageIdentifier(package));
        std::string error;
        ASSERT_TRUE(platform::FileHost::Install(platform::FileHost::kEmbedded, &error, kHost))
            << error;
        platform::InstallHttp(scene.world);
        platform::SceneObject* bar = scene.Object("TopBar");
        topBar = bar->AddComponent<TopBarHandler>();
        topBar->ShowingAdPanel = scene.Object("ShowingAd", bar);
        topBar->ShowingAdPanel->SetActive(false);
        topBar->CountDownText = scene.Object("CountDown", bar)->AddComponent<platform::Text>();
        ads = scene.Object("Ads")->AddComponent<HalvoAdsHandler>();
        scene.Wake();
        // The download is real loopback HTTP: wait for it against a wall-clock deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ads->IsDownloaded() && std::chrono::steady_clock::now() < deadline) scene.Frames(1);
        ASSERT_TRUE(ads->IsDownloaded());
    }
    bool CountdownShown() const { return topBar->ShowingAdPanel->ActiveSelf(); }

    TopBarHandler* topBar = nullptr;
    HalvoAdsHandler* ads = nullptr;
};

}  // namespace

TEST_F(GameplayAdTimerTest, TheTimerStandsStillWhileTheGameIsPaused) {
    coretest::CoreScene scene;
    Build(scene, "com.tillbrook.adtimer.on");
    scene.manager->StartGame();
    ASSERT_FALSE(scene.manager->routine.IsEmpty());
    ASSERT_TRUE(StaticVariables::waitGameplayAd);
    EXPECT_FLOAT_EQ(StaticVariables::waitGameplayAd->Seconds(), 5.0f);

    scene.Frames(120);  // 2 s of the 5 s interval
    scene.hud->Pause();
    scene.Frames(60 * 20);
    EXPECT_FALSE(CountdownShown());
    scene.hud->Resume();
    const double waited = scene.FramesUntil([&] { return CountdownShown(); }, 60 * 10);
    EXPECT_NEAR(waited, 3.0, 2 * coretest::kFrame);
    EXPECT_EQ(topBar->CountDownText->GetText(), "SHOWING AD IN: 3");
    EXPECT_FLOAT_EQ(platform::Time::TimeScale(), 0.0f);  // the countdown holds the game

    // The next interval counts only once the player continues.
    scene.Frames(60 * 10);
    topBar->ContinueGame();
    EXPECT_FALSE(CountdownShown());
    const double next = scene.FramesUntil([&] { return CountdownShown(); }, 60 * 10);
    EXPECT_NEAR(next, 5.0, 2 * coretest::kFrame);

    // The result stops the timer.
    topBar->ContinueGame();
    scene.manager->LevelFailed();
    EXPECT_TRUE(scene.manager->routine.IsEmpty());
    scene.Frames(60 * 12);
    EXPECT_FALSE(CountdownShown());
}

TEST_F(GameplayAdTimerTest, ADisabledPlacementRunsNoTimer) {
    coretest::CoreScene scene;
    Build(scene, "com.tillbrook.adtimer.off");
    ASSERT_NE(ads->GetAdEvent(Halvo::AdPlugin::Models::AdEvent::Gameplay), nullptr);
    scene.manager->StartGame();
    EXPECT_TRUE(scene.manager->routine.IsEmpty());
    EXPECT_FALSE(StaticVariables::waitGameplayAd);
    scene.Frames(60 * 12);
    EXPECT_FALSE(CountdownShown());
}

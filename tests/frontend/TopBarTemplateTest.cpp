// The packaged top bar template: every field bound, panels hidden at start, its buttons
// reaching the handler, the panels laid out where a finger finds them, and its connectivity
// check answered by the embedded file host.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/PrefsConstants.h"
#include "frontend/TopBarHandler.h"
#include "platform/core/Paths.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/net/HttpRequest.h"
#include "platform/prefs/Preferences.h"
#include "platform/scene/TemplateAsset.h"
#include "platform/ui/UIEvents.h"
#include "tests/platform/Presses.h"

using namespace platform;

namespace {

class TopBarTemplateTest : public ::testing::Test {
protected:
    void TearDown() override {
        FileHost::Stop();
        Device::ClearOpenedUrls();
    }
    void SetUp() override {
        InstallPreferences(nullptr);
        TopBarHandler::Instance.Reset();
        UIEvents::Reset();
        Device::ScreenSize(1920, 1080);
        // The loader puts the file host's address into the test address: make it ours.
        std::string error;
        ASSERT_TRUE(FileHost::Install(FileHost::kEmbedded, &error)) << error;
        std::vector<std::string> errors;
        const auto topBar = TemplateAsset::LoadFile(PackageRoot(), "TopBar", errors);
        ASSERT_TRUE(topBar) << (errors.empty() ? "" : errors[0]);
        root = topBar->Build(world, nullptr);
        bar = root->GetComponent<TopBarHandler>();
        ASSERT_NE(bar, nullptr);
    }
    SceneObject& At(const char* path) {
        SceneObject* o = root->FindChild(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // The object a finger at this point of a 1920 x 1080 screen lands on.
    std::string Hit(float x, float y) {
        SceneObject* o = UIEvents::HitTest(world, {x, y}, {1920, 1080});
        return o ? o->Path() : "";
    }

    World world;
    SceneObject* root = nullptr;
    TopBarHandler* bar = nullptr;
};

}  // namespace

TEST_F(TopBarTemplateTest, EveryFieldIsBoundAndThePanelsStartHidden) {
    EXPECT_EQ(TopBarHandler::Instance.Get(), bar);
    for (const auto* panel : {&bar->MessagePanel, &bar->PrivacyPanel, &bar->NoInternetPanel,
                              &bar->ShowingAdPanel, &bar->BlackPanel, &bar->TapContinuePanel,
                              &bar->TopBannerBG, &bar->AdaptiveBG, &bar->WatchAdPanel}) {
        ASSERT_TRUE(*panel);
        EXPECT_FALSE((*panel)->ActiveSelf()) << (*panel)->Name();
    }
    ASSERT_TRUE(bar->CoinBox);
    EXPECT_TRUE(bar->CoinBox->ActiveSelf());
    for (const auto* label :
         {&bar->CoinsText, &bar->MessageText, &bar->CountDownText, &bar->WatchAdDescription})
        EXPECT_TRUE(*label);
    EXPECT_EQ(bar->TestUrl, FileHost::BaseUrl() + "connectivity");  // placed by the loader
    EXPECT_FALSE(bar->PrivacyLink.empty());
}

TEST_F(TopBarTemplateTest, ButtonsReachTheHandler) {
    world.Step(0);
    ASSERT_TRUE(presses::Click(At("CoinBox/FreeCoinsBtn")));
    EXPECT_TRUE(bar->WatchAdPanel->ActiveSelf());
    EXPECT_EQ(bar->WatchAdDescription->GetText(), "DO YOU WANT TO WATCH AD TO GET FREE COINS");
    EXPECT_FLOAT_EQ(world.Clock().timeScale, 0.0f);
    // The question covers the screen; its buttons sit on top of it.
    EXPECT_EQ(Hit(960 - 200, 540 - 170), "TopBar/WatchAdPanel/Dialog/YesBtn");
    EXPECT_EQ(Hit(960 + 200, 540 - 170), "TopBar/WatchAdPanel/Dialog/NoBtn");
    EXPECT_EQ(Hit(1900, 1060), "TopBar/WatchAdPanel");  // the coin box is out of reach
    ASSERT_TRUE(presses::Click(At("WatchAdPanel/Dialog/NoBtn")));
    EXPECT_FALSE(bar->WatchAdPanel->ActiveSelf());
    EXPECT_FLOAT_EQ(world.Clock().timeScale, 1.0f);

    for (const bool agree : {true, false}) {
        bar->ShowPrivacyPanel();
        ASSERT_TRUE(presses::Click(
            At(agree ? "PrivacyPanel/Dialog/AgreeBtn" : "PrivacyPanel/Dialog/DeclineBtn")));
        EXPECT_FALSE(bar->PrivacyPanel->ActiveSelf());
        EXPECT_EQ(Preferences().GetInt(PrefsConstants::UserConsent, -1), agree ? 1 : 0);
    }
    Device::ClearOpenedUrls();
    bar->ShowPrivacyPanel();
    ASSERT_TRUE(presses::Click(At("PrivacyPanel/Dialog/PrivacyLinkBtn")));
    ASSERT_EQ(Device::OpenedUrls().size(), 1u);
    EXPECT_EQ(Device::OpenedUrls()[0], bar->PrivacyLink);

    bar->ShowAdCountDown(0, Halvo::AdPlugin::Models::AdEvent::Gameplay);
    for (int i = 0; i < 2; ++i) world.Step(0.25);
    ASSERT_TRUE(bar->TapContinuePanel->ActiveSelf());
    EXPECT_EQ(Hit(100, 100), "TopBar/TapContinuePanel");  // tap anywhere
    ASSERT_TRUE(presses::Click(At("TapContinuePanel")));
    EXPECT_FALSE(bar->ShowingAdPanel->ActiveSelf());
    EXPECT_FLOAT_EQ(world.Clock().timeScale, 1.0f);
}

TEST_F(TopBarTemplateTest, TheEmbeddedFileHostAnswersTheConnectivityCheck) {
    InstallHttp(world);
    world.Step(0);
    for (int i = 0; i < 12; ++i) world.Step(0.25);  // 3 s: the first check goes out
    // A few frames of no time for the answer, then another 3 s for a second check.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int i = 0; i < 20000 && std::chrono::steady_clock::now() < deadline; ++i) world.Step(0);
    EXPECT_FALSE(bar->NoInternetPanel->ActiveSelf());
    EXPECT_FLOAT_EQ(world.Clock().timeScale, 1.0f);
}

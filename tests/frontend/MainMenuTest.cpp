// The main menu arrived at through the splash and the loading overlay: its first frame, the
// daily-reward check and its coin cue 1.5 s after every arrival, claiming a prize through the
// top bar's count-up, the buttons' events, pages and scenes, the exit confirmation, and the
// app-open ad once per launch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StaticVariables.h"
#include "frontend/LoadingHandler.h"
#include "frontend/MenuHandler.h"
#include "platform/core/WallClock.h"
#include "platform/device/Device.h"
#include "platform/prefs/Preferences.h"
#include "platform/sdk/AdSimulators.h"
#include "plugins/ads/AdHelper.h"
#include "plugins/ads/HalvoAdsHandler.h"
#include "tests/core/CoinCases.h"
#include "tests/frontend/MainMenuTestKit.h"
#include "tests/plugins/ads/AdsTestKit.h"

using menutest::kFrame;
using menutest::kWallClockStart;
using menutest::MenuWorld;
using menutest::Plays;

namespace {

constexpr int64_t kDay = 24 * 60 * 60;

class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        sound = m.AddSoundPlayer();
        topBar = m.AddTopBar();
        m.AddReadyAnalytics();
    }
    // Through the splash and its loading overlay, up to the menu's first frame.
    void Arrive() {
        m.Load("Splash");
        ASSERT_TRUE(m.Until([&] { return m.world.ActiveSceneName() == "MainMenu"; }));
        m.Frames(1);
        ASSERT_TRUE(MenuHandler::Instance);
    }
    int CoinCues() const { return Plays(*sound->ClipSource, "coin"); }
    int Logged(const std::string& event) const {
        int n = 0;
        for (const std::string& e : m.AnalyticsLog()) n += e == event;
        return n;
    }

    MenuWorld m;
    SoundHandler* sound = nullptr;
    TopBarHandler* topBar = nullptr;
};

}  // namespace

TEST_F(MainMenuTest, FirstFrameSetsTheMenuUpAndTheRewardCheckFollows) {
    platform::Time::TimeScale(0.5f);
    Arrive();
    EXPECT_FLOAT_EQ(m.world.Clock().timeScale, 1.0f);
    EXPECT_FALSE(LoadingHandler::Instance->LoadingScreen->ActiveSelf());
    EXPECT_TRUE(topBar->CoinBox->ActiveSelf());
    EXPECT_TRUE(sound->MainSource->IsPlaying());
    EXPECT_EQ(sound->MainSource->Clip(), sound->MainMusic);
    EXPECT_FLOAT_EQ(sound->MainSource->Volume(), 0.2f);
    EXPECT_TRUE(m.Shown("Canvas/PlayBtn"));
    EXPECT_FALSE(m.Shown("Panels/SettingPanel"));
    EXPECT_FALSE(m.Shown("Panels/ExitPanel"));

    // Day 1 is due on a first launch: the calendar opens 1.5 s after the arrival.
    m.Seconds(1.4);
    EXPECT_FALSE(m.Shown("DailyReward/Panel"));
    EXPECT_EQ(CoinCues(), 0);
    m.Seconds(0.15);
    EXPECT_TRUE(m.Shown("DailyReward/Panel"));
    EXPECT_EQ(m.TextOf("DailyReward/Panel/NextRewardText"), "YOU CAN CLAIM YOUR REWARD!");
    EXPECT_EQ(m.TextOf("DailyReward/Panel/ClaimPrize/TimeText"), "CLAIM PRIZE");
    EXPECT_EQ(m.TextOf("DailyReward/Panel/Day7/Amount"), "1000 COINS");
    EXPECT_EQ(CoinCues(), 1);

    // The button that reads "CLAIM PRIZE" claims the day due.
    const int coins = StaticVariables::TotalCoins();
    ASSERT_TRUE(m.Click("DailyReward/Panel/ClaimPrize"));
    EXPECT_EQ(StaticVariables::TotalCoins(), coins + 100);
    EXPECT_TRUE(m.Shown("DailyReward/Panel/Day1/Claimed"));
}

TEST_F(MainMenuTest, TheCoinCueSoundsAfterEveryArrivalDueOrNot) {
    // Claimed an hour ago: nothing is due, the panel stays shut, the cue still plays.
    platform::Preferences().SetInt("DailyRewardDay", 1);
    platform::Preferences().SetString("DailyRewardTime", std::to_string(kWallClockStart - 3600));
    for (int arrival = 1; arrival <= 2; ++arrival) {
        SCOPED_TRACE(arrival);
        if (arrival == 1)
            Arrive();
        else {
            m.world.LoadScene("MainMenu");
            m.Frames(2);
        }
        const int before = CoinCues();
        m.Seconds(1.4);
        EXPECT_EQ(CoinCues(), before);
        m.Seconds(0.15);
        EXPECT_EQ(CoinCues(), before + 1);
        EXPECT_FALSE(m.Shown("DailyReward/Panel"));
    }
    // The menu music goes on across the second arrival instead of starting over.
    EXPECT_TRUE(sound->MainSource->IsPlaying());
}

TEST_F(MainMenuTest, ClaimingADayOfTwoHundredCountsTheCoinsUpByTwoHundred) {
    StaticVariables::TotalCoins(50);
    platform::Preferences().SetInt("DailyRewardDay", 1);
    platform::Preferences().SetString("DailyRewardTime", std::to_string(kWallClockStart - kDay));
    Arrive();
    m.Seconds(1.6);
    ASSERT_TRUE(m.Shown("DailyReward/Panel/Day2/Outline"));
    EXPECT_FALSE(m.Shown("DailyReward/Panel/Day1/Outline"));
    EXPECT_TRUE(m.Shown("DailyReward/Panel/Day1/Claimed"));
    ASSERT_TRUE(m.Click("DailyReward/Panel/Day2"));
    EXPECT_EQ(StaticVariables::TotalCoins(), 250);  // stored at once
    EXPECT_TRUE(m.Shown("DailyReward/RewardPopup"));
    EXPECT_EQ(m.TextOf("DailyReward/RewardPopup/Message"), "You got 200 COINS!");
    EXPECT_TRUE(sound->ClipSource->Loop());  // the count-up's cue loops
    m.Seconds(0.5);
    const int halfway = std::stoi(topBar->CoinsText->GetText());
    EXPECT_GT(halfway, 50);
    EXPECT_LT(halfway, 250);
    m.Seconds(0.55);
    EXPECT_EQ(topBar->CoinsText->GetText(), "250");
    EXPECT_FALSE(sound->ClipSource->Loop());
    m.Seconds(1.0);
    EXPECT_FALSE(m.Shown("DailyReward/RewardPopup"));
    EXPECT_EQ(m.TextOf("DailyReward/Panel/NextRewardText"), "NEXT REWARD TIME : 24:00:00");
    ASSERT_TRUE(m.Click("DailyReward/Panel/CloseBtn"));
    EXPECT_FALSE(m.Shown("DailyReward/Panel"));
}

TEST(MainMenuDailyPrizeTest, TheDailyPrizeSaturatesAtTheCoinCap) {
    for (const cointest::CoinCase& c : cointest::kAddCases) {
        SCOPED_TRACE(c.name);
        MenuWorld m;
        m.AddSoundPlayer();
        TopBarHandler* topBar = m.AddTopBar();
        m.AddReadyAnalytics();
        platform::Preferences().SetInt("Coins", c.stored);
        m.Load("Splash");
        ASSERT_TRUE(m.Until([&] { return m.world.ActiveSceneName() == "MainMenu"; }));
        m.Seconds(1.6);  // day 1 is due on a first launch
        ASSERT_EQ(m.TextOf("DailyReward/Panel/Day1/Amount"),
                  std::to_string(cointest::kAdd) + " COINS");
        ASSERT_TRUE(m.Click("DailyReward/Panel/Day1"));
        EXPECT_EQ(StaticVariables::TotalCoins(), c.expected);  // stored at once
        EXPECT_EQ(platform::Preferences().GetInt("Coins", -1), c.expected);
        m.Seconds(1.1);  // the count-up
        EXPECT_EQ(topBar->CoinsText->GetText(), std::to_string(c.expected));
    }
}

TEST_F(MainMenuTest, ButtonsReportOpenTheirPagesAndPlayGoesToLevelSelection) {
    Arrive();
    ASSERT_TRUE(m.Click("Canvas/RateUsBtn"));
    ASSERT_TRUE(m.Click("Canvas/MoreGamesBtn"));
    const auto urls = platform::Device::OpenedUrls();
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0], "https://play.google.com/store/apps/details?id=com.halvo.tillbrook");
    EXPECT_EQ(urls[1], MenuHandler::Instance->MoreGamesLink);
    ASSERT_TRUE(m.Click("Canvas/PrivacyBtn"));
    EXPECT_TRUE(topBar->PrivacyPanel->ActiveSelf());
    topBar->AgreePolicy(true);

    ASSERT_TRUE(m.Click("Canvas/PlayBtn"));
    m.Frames(1);
    EXPECT_EQ(m.world.ActiveSceneName(), "LevelSelection");
    EXPECT_EQ(m.AnalyticsLog(), (std::vector<std::string>{"RateUsBtn", "MoreGamesBtn", "PlayBtn"}));
}

// The packaged settings panel tells the chosen quality and control from the others.
TEST_F(MainMenuTest, SettingsMarkTheChosenQualityAndControl) {
    Arrive();
    ASSERT_TRUE(m.Click("Canvas/SettingsBtn"));
    ASSERT_TRUE(m.Click("Panels/SettingPanel/Quality2"));
    ASSERT_TRUE(m.Click("Panels/SettingPanel/Control1"));
    const MenuHandler& menu = *MenuHandler::Instance;
    ASSERT_TRUE(menu.QualityOn && menu.QualityOff && menu.ControlOn && menu.ControlOff);
    EXPECT_NE(menu.QualityOn, menu.QualityOff);
    const auto marks = [](const std::vector<platform::Handle<platform::Image>>& buttons,
                          const std::shared_ptr<platform::Sprite>& on) {
        std::string out;
        for (const auto& b : buttons) out += b && b->GetSprite() == on ? '1' : '0';
        return out;
    };
    EXPECT_EQ(marks(menu.QualityBtns, menu.QualityOn), "001");
    EXPECT_EQ(marks(menu.ControlBtns, menu.ControlOn), "0100");
}

TEST_F(MainMenuTest, ConfirmingExitPostsExitBtnTwiceAndQuits) {
    Arrive();
    ASSERT_TRUE(m.Click("Canvas/ExitBtn"));
    EXPECT_TRUE(m.Shown("Panels/ExitPanel"));
    EXPECT_FALSE(topBar->CoinBox->ActiveSelf());
    ASSERT_TRUE(m.Click("Panels/ExitPanel/NoBtn"));
    EXPECT_FALSE(m.Shown("Panels/ExitPanel"));
    EXPECT_TRUE(m.Shown("Canvas"));
    EXPECT_TRUE(topBar->CoinBox->ActiveSelf());
    EXPECT_EQ(Logged("ExitBtn"), 1);
    EXPECT_FALSE(m.world.QuitRequested());

    ASSERT_TRUE(m.Click("Canvas/ExitBtn"));
    ASSERT_TRUE(m.Click("Panels/ExitPanel/YesBtn"));
    EXPECT_EQ(Logged("ExitBtn"), 3);  // twice for the confirmed exit, once for the one declined
    EXPECT_TRUE(m.world.QuitRequested());
}

namespace {

// The menu with the ads manager and the simulators, whose ads fill at once and close after 1 s.
class MainMenuAdsTest : public MainMenuTest {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        platform::InstallAdSimulators(m.world, adstest::QuickSettings(1));
        platform::SceneObject* manager = m.AddTemplate("AdsManager");
        ads = manager->GetComponent<Halvo::AdPlugin::Manager::HalvoAdsHandler>();
        // The configuration comes from the embedded file host over loopback.
        ASSERT_TRUE(m.Until([&] { return ads->IsAppOpenAvailable(); }, 2'000'000));
    }

    Halvo::AdPlugin::Manager::HalvoAdsHandler* ads = nullptr;
};

}  // namespace

TEST_F(MainMenuAdsTest, TheAppOpenAdShowsOncePerLaunchThenTheTopBanner) {
    StaticVariables::AppOpenShown(true);  // what the last launch left behind
    Arrive();
    EXPECT_TRUE(StaticVariables::AppOpenShown());
    m.Frames(1);
    ASSERT_NE(platform::AdSimulators::ShowingAd(), nullptr);
    EXPECT_EQ(platform::AdSimulators::ShowingAd()->kind, platform::AdKind::AppOpen);
    EXPECT_FALSE(AdHelper::isShowingTopBanner());
    ASSERT_TRUE(m.Until([] { return AdHelper::isShowingTopBanner(); }, 600));
    EXPECT_EQ(platform::AdSimulators::ShowingAd(), nullptr);

    // Back at the menu in the same launch: no second app-open ad, the banner at once.
    ASSERT_TRUE(ads->IsAppOpenAvailable());
    m.world.LoadScene("MainMenu");
    m.Frames(3);
    EXPECT_EQ(platform::AdSimulators::ShowingAd(), nullptr);
    EXPECT_TRUE(AdHelper::isShowingTopBanner());
}

TEST_F(MainMenuAdsTest, LeavingThroughTheOverlayCoversTheMenuAndHidesBothBanners) {
    Arrive();
    ASSERT_TRUE(m.Until([] { return AdHelper::isShowingTopBanner(); }, 600));
    ASSERT_TRUE(sound->MainSource->IsPlaying());
    ASSERT_TRUE(topBar->CoinBox->ActiveSelf());
    LoadingHandler* loading = LoadingHandler::Instance.Get();
    loading->ShowLoading("Gameplay");
    EXPECT_FALSE(sound->MainSource->IsPlaying());
    EXPECT_FALSE(topBar->CoinBox->ActiveSelf());
    EXPECT_EQ(loading->SceneToLoad(), "Gameplay");
    EXPECT_TRUE(loading->LoadingScreen->ActiveSelf());
    EXPECT_FALSE(AdHelper::isShowingTopBanner());

    // The level's lower banner goes as well.
    loading->LoadingScreen->SetActive(false);
    AdHelper::ShowAdaptiveBanner();
    ASSERT_TRUE(m.Until([&] { return ads->IsAdaptiveBannerShowing(); }, 600));
    loading->ShowLoading("MainMenu");
    EXPECT_FALSE(ads->IsAdaptiveBannerShowing());
    EXPECT_FALSE(AdHelper::isShowingTopBanner());
}

// The game's ad facade: safe without a manager, the rewarded fallbacks, a rewarded ad ending
// alike on either network, interstitial callbacks when nothing is ready, the two banners kept
// apart with their backdrops whatever the order of requests and loads, the once-per-run
// app-open ad and the gameplay placement.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "core/StaticVariables.h"
#include "frontend/TopBarHandler.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/sdk/admob/AdmobSdk.h"
#include "platform/ui/Text.h"
#include "plugins/ads/AdHelper.h"
#include "tests/plugins/ads/AdsTestKit.h"

using namespace adstest;
using Halvo::AdPlugin::Models::AdEvent;
using nlohmann::json;
using platform::AdKind;
using platform::AdSimulators;

namespace {

class AdHelperTest : public AdsTest {
protected:
    void AddTopBar() {
        platform::SceneObject* bar = world_.CreateObject("TopBar");
        topBar_ = bar->AddComponent<TopBarHandler>();
        topBar_->TopBannerBG = world_.CreateObject("TopBannerBG", bar);
        topBar_->AdaptiveBG = world_.CreateObject("AdaptiveBG", bar);
        topBar_->TopBannerBG->SetActive(false);
        topBar_->AdaptiveBG->SetActive(false);
        platform::SceneObject* panel = world_.CreateObject("MessagePanel", bar);
        topBar_->MessagePanel = panel;
        topBar_->MessageText =
            world_.CreateObject("MessageText", panel)->AddComponent<platform::Text>();
        panel->SetActive(false);
    }
    json Fills(double rewarded, double rewardedInterstitial, double interstitial) {
        json s = QuickSettings();
        s["admob"]["rewarded"]["fillRate"] = rewarded;
        s["unity"]["rewarded"]["fillRate"] = 0;
        s["admob"]["rewardedInterstitial"]["fillRate"] = rewardedInterstitial;
        s["admob"]["interstitial"]["fillRate"] = interstitial;
        s["unity"]["interstitial"]["fillRate"] = 0;
        return s;
    }

    TopBarHandler* topBar_ = nullptr;
};

}  // namespace

TEST(AdHelperAlone, EveryOperationIsSafeWithoutAManager) {
    platform::World world;
    int calls = 0;
    AdHelper::ShowTopBanner();
    AdHelper::ShowAdaptiveBanner();
    AdHelper::HideBanner();
    AdHelper::ShowInterstitial(AdEvent::Pause, [&] { ++calls; });
    AdHelper::ShowRewardedAd([&] { ++calls; }, [&] { ++calls; });
    AdHelper::ShowAppOpen([&] { ++calls; });
    world.Step(kFrame);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(AdHelper::isShowingTopBanner());
    EXPECT_EQ(AdHelper::GameplayAdData(), nullptr);
    EXPECT_EQ(AdHelper::GameplayIntervalTime(), 180.0f);
}

TEST_F(AdHelperTest, InterstitialWithNothingReadyRunsTheCallbackAtOnce) {
    StartLoaded(ReadData("config.json"), Fills(1, 1, 0));
    bool called = false;
    AdHelper::ShowInterstitial(AdEvent::Pause, [&] { called = true; });
    EXPECT_TRUE(called);
}

struct RewardedCase {
    double rewarded, rewardedInterstitial, interstitial;
    bool shows;
    AdKind kind;
};

class RewardedFallbackTest : public AdHelperTest,
                             public ::testing::WithParamInterface<RewardedCase> {};

TEST_P(RewardedFallbackTest, TriesRewardedThenRewardedInterstitialThenInterstitial) {
    const RewardedCase c = GetParam();
    AddTopBar();
    StartLoaded(ReadData("config.json"), Fills(c.rewarded, c.rewardedInterstitial, c.interstitial));
    int successes = 0, failures = 0;
    AdHelper::ShowRewardedAd([&] { ++successes; }, [&] { ++failures; });
    world_.Step(kFrame);
    const platform::ShowingAdState* showing = AdSimulators::ShowingAd();
    if (!c.shows) {
        EXPECT_EQ(showing, nullptr);
        EXPECT_TRUE(topBar_->MessagePanel->ActiveSelf());
        EXPECT_EQ(topBar_->MessageText->GetText(),
                  "Sorry! Rewarded Ad is not availabled right now.");
    } else {
        ASSERT_NE(showing, nullptr);
        EXPECT_EQ(showing->kind, c.kind);
        EXPECT_EQ(showing->network, platform::AdNetworkId::Admob);
    }
    StepSeconds(1.2);
    EXPECT_EQ(successes, c.shows ? 1 : 0);  // an interstitial rewards when it closes
    EXPECT_EQ(failures, 0);
}

std::string FallbacksName(const ::testing::TestParamInfo<RewardedCase>& info) {
    static const char* const names[] = {"Rewarded", "RewardedInterstitial", "Interstitial",
                                        "NothingReady"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Fallbacks, RewardedFallbackTest,
                         ::testing::Values(RewardedCase{1, 1, 1, true, AdKind::Rewarded},
                                           RewardedCase{0, 1, 1, true,
                                                        AdKind::RewardedInterstitial},
                                           RewardedCase{0, 0, 1, true, AdKind::Interstitial},
                                           RewardedCase{0, 0, 0, false, AdKind::Interstitial}),
                         FallbacksName);

namespace {

struct RewardedEndCase {
    const char* name;
    const char* network;  // the network whose ad serves: "admob" or "unity"
    const char* kind;     // "rewarded" or "rewardedInterstitial"
    const char* outcome;  // how the show ends: "complete", "skip" (closed early) or "fail"
    const char* message;
    int coins;
};

void PrintTo(const RewardedEndCase& c, std::ostream* os) {
    *os << c.name;
}

class RewardedEndTest : public AdHelperTest,
                        public ::testing::WithParamInterface<RewardedEndCase> {};

constexpr const char* kPaid = "CONGRATULATIONS! YOU HAVE RECEIVED 100 COINS.";
constexpr const char* kTryAgain = "Ad could not be completed. Try Again!";

}  // namespace

// The top bar's free-coins offer: whichever network serves, only a watched ad pays, and an
// ad closed early asks to try again just as one that failed to show.
TEST_P(RewardedEndTest, EitherNetworkEndsTheOfferAlike) {
    const RewardedEndCase& c = GetParam();
    AddTopBar();
    json settings = Fills(0, 0, 0);
    settings[c.network][c.kind]["fillRate"] = 1;
    for (const char* outcome : {"complete", "skip", "fail"})
        settings[c.network][c.kind][outcome] = std::string(outcome) == c.outcome ? 1 : 0;
    StartLoaded(ReadData("config.json"), settings);
    StaticVariables::TotalCoins(250);

    topBar_->ShowWatchAdPanel();
    topBar_->WatchAdYes();
    world_.Step(kFrame);
    if (std::string(c.outcome) != "fail") {
        ASSERT_NE(AdSimulators::ShowingAd(), nullptr);
        EXPECT_EQ(AdSimulators::ShowingAd()->network, std::string(c.network) == "admob"
                                                          ? platform::AdNetworkId::Admob
                                                          : platform::AdNetworkId::Unity);
    }
    StepSeconds(1.2);  // the ad is up for 1 s
    EXPECT_EQ(AdSimulators::ShowingAd(), nullptr);
    EXPECT_TRUE(topBar_->MessagePanel->ActiveSelf());
    EXPECT_EQ(topBar_->MessageText->GetText(), c.message);
    StepSeconds(1.5);
    EXPECT_FALSE(topBar_->MessagePanel->ActiveSelf());
    EXPECT_EQ(StaticVariables::TotalCoins(), c.coins);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RewardedEndTest,
    ::testing::Values(
        RewardedEndCase{"AdmobWatched", "admob", "rewarded", "complete", kPaid, 350},
        RewardedEndCase{"AdmobClosedEarly", "admob", "rewarded", "skip", kTryAgain, 250},
        RewardedEndCase{"AdmobFailed", "admob", "rewarded", "fail", kTryAgain, 250},
        RewardedEndCase{"UnityWatched", "unity", "rewarded", "complete", kPaid, 350},
        RewardedEndCase{"UnityClosedEarly", "unity", "rewarded", "skip", kTryAgain, 250},
        RewardedEndCase{"UnityFailed", "unity", "rewarded", "fail", kTryAgain, 250},
        RewardedEndCase{"RewardedInterstitialClosedEarly", "admob", "rewardedInterstitial", "skip",
                        kTryAgain, 250}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdHelperTest, BannersAreKeptApartWithTheirBackdrops) {
    AddTopBar();
    StartLoaded(ReadData("config.json"), QuickSettings());
    AdHelper::ShowTopBanner();
    EXPECT_TRUE(topBar_->TopBannerBG->ActiveSelf());
    StepSeconds(1);
    ASSERT_TRUE(AdHelper::isShowingTopBanner());
    const size_t loads = platform::admob::MobileAds::LoadedUnitIds().size();
    AdHelper::ShowTopBanner();  // already showing: nothing
    StepSeconds(1);
    EXPECT_EQ(platform::admob::MobileAds::LoadedUnitIds().size(), loads);

    AdHelper::ShowAdaptiveBanner();
    EXPECT_FALSE(AdHelper::isShowingTopBanner());
    EXPECT_FALSE(topBar_->TopBannerBG->ActiveSelf());
    EXPECT_TRUE(topBar_->AdaptiveBG->ActiveSelf());
    world_.Step(kFrame);
    EXPECT_TRUE(manager_->IsAdaptiveBannerShowing());
    EXPECT_EQ(AdSimulators::VisibleBannerCount(), 1u);

    AdHelper::HideBanner();
    EXPECT_FALSE(topBar_->AdaptiveBG->ActiveSelf());
    EXPECT_FALSE(manager_->IsAdaptiveBannerShowing());
    EXPECT_EQ(AdSimulators::VisibleBannerCount(), 0u);
}

// Requests as the gameplay HUD makes them: Pause asks for its interstitial with a callback
// that shows the adaptive banner, Resume asks for the top banner.
namespace {

enum class BannerAsk { Top, Adaptive, Pause };

struct BannerOrderCase {
    const char* name;
    double bannerLoadSeconds;
    double admobInitSeconds;
    bool interstitialReady;
    BannerAsk first;
    double between;  // seconds of frames between the two requests
    BannerAsk second;
    BannerAsk expected;  // the kind on screen once everything has settled
};

void PrintTo(const BannerOrderCase& c, std::ostream* os) {
    *os << c.name;
}

class BannerOrderTest : public AdHelperTest, public ::testing::WithParamInterface<BannerOrderCase> {
protected:
    static void Ask(BannerAsk ask) {
        switch (ask) {
            case BannerAsk::Top:
                AdHelper::ShowTopBanner();
                break;
            case BannerAsk::Adaptive:
                AdHelper::ShowAdaptiveBanner();
                break;
            case BannerAsk::Pause:
                AdHelper::ShowInterstitial(AdEvent::Pause, [] { AdHelper::ShowAdaptiveBanner(); });
                break;
        }
    }
    // Steps frames, failing on any frame that shows both banner kinds.
    void StepChecked(double seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) {
            world_.Step(kFrame);
            ASSERT_LE(AdSimulators::VisibleBannerCount(), 1u) << "at " << world_.Clock().realTime;
        }
    }
    static bool OnScreen(const Halvo::AdPlugin::GoogleAdmob::AdmobBannerBase* banner) {
        return banner && banner->View() && banner->View()->State() &&
               banner->View()->State()->visible;
    }
};

}  // namespace

TEST_P(BannerOrderTest, OnlyTheKindLastAskedForIsOnScreen) {
    const BannerOrderCase& c = GetParam();
    AddTopBar();
    json document = json::parse(ReadData("config.json"));
    for (json& placement : document["Events"])
        if (placement["Name"] == "pause") placement["Name"] = "Pause";
    json settings = Fills(1, 1, c.interstitialReady ? 1 : 0);
    settings["admob"]["banner"]["loadSeconds"] = c.bannerLoadSeconds;
    settings["admob"]["initSeconds"] = c.admobInitSeconds;
    Serve(document.dump());
    Build(settings);
    ASSERT_TRUE(StepUntil([&] { return manager_->IsDownloaded(); }));
    // The interstitial loads a second after Admob has started.
    StepSeconds(c.admobInitSeconds > 1 ? 0 : 1.5);
    ASSERT_EQ(manager_->IsInterstitialAvailable(), c.interstitialReady);

    Ask(c.first);
    ASSERT_NO_FATAL_FAILURE(StepChecked(c.between));
    Ask(c.second);
    ASSERT_NO_FATAL_FAILURE(StepChecked(c.admobInitSeconds + c.bannerLoadSeconds + 3));

    const bool top = c.expected == BannerAsk::Top;
    EXPECT_EQ(AdSimulators::VisibleBannerCount(), 1u);
    EXPECT_EQ(OnScreen(admob_->Banner()), top);
    EXPECT_EQ(OnScreen(admob_->AdmobAdaptiveBanner()), !top);
    // What the adapters report is what is on screen, and the backdrop follows it.
    EXPECT_EQ(manager_->IsBannerShowing(), top);
    EXPECT_EQ(manager_->IsAdaptiveBannerShowing(), !top);
    EXPECT_EQ(topBar_->TopBannerBG->ActiveSelf(), top);
    EXPECT_EQ(topBar_->AdaptiveBG->ActiveSelf(), !top);
}

using enum BannerAsk;

INSTANTIATE_TEST_SUITE_P(
    Orders, BannerOrderTest,
    ::testing::Values(
        // No interstitial: the pause callback runs at once, and Resume comes in the same frame.
        BannerOrderCase{"PauseThenResumeInOneFrame", 0, 0, false, Pause, 0, Top, Top},
        BannerOrderCase{"ResumeThenPauseInOneFrame", 0, 0, false, Top, 0, Pause, Adaptive},
        // The adaptive banner is still loading when the top banner is asked for.
        BannerOrderCase{"ResumeWhileTheAdaptiveBannerLoads", 1, 0, false, Pause, 0.5, Top, Top},
        // The interstitial's close asks for the adaptive banner while the top one still loads.
        BannerOrderCase{"InterstitialClosesWhileTheTopBannerLoads", 2, 0, true, Pause, 0, Top,
                        Adaptive},
        // The top banner waits for Admob to start; the adaptive one is asked for meanwhile.
        BannerOrderCase{"TopBannerWaitingForTheNetwork", 0, 2, false, Top, 0.2, Adaptive,
                        Adaptive}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdHelperTest, AppOpenShowsOncePerRun) {
    StartLoaded(ReadData("config.json"), QuickSettings());
    StaticVariables::AppOpenShown(false);
    int closes = 0;
    AdHelper::ShowAppOpen([&] { ++closes; });
    EXPECT_TRUE(StaticVariables::AppOpenShown());
    world_.Step(kFrame);
    ASSERT_NE(AdSimulators::ShowingAd(), nullptr);
    EXPECT_EQ(AdSimulators::ShowingAd()->kind, AdKind::AppOpen);
    StepSeconds(1.2);
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(manager_->IsAppOpenAvailable());  // loaded again after closing
    AdHelper::ShowAppOpen([&] { ++closes; });
    EXPECT_EQ(closes, 2);  // at once, no ad
    world_.Step(kFrame);
    EXPECT_EQ(AdSimulators::ShowingAd(), nullptr);
}

TEST_F(AdHelperTest, GameplayPlacementAndIntervalComeFromTheConfiguration) {
    Serve(ReadData("config.json"));
    Build(QuickSettings());
    EXPECT_EQ(AdHelper::GameplayIntervalTime(), 180.0f);
    EXPECT_EQ(AdHelper::GameplayAdData(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return manager_->IsDownloaded(); }));
    EXPECT_EQ(AdHelper::GameplayIntervalTime(), 90.5f);
    ASSERT_NE(AdHelper::GameplayAdData(), nullptr);
    EXPECT_EQ(AdHelper::GameplayAdData()->Name, "Gameplay");
    EXPECT_TRUE(AdHelper::GameplayAdData()->Enabled);
}

// A document without the interval reads it as 0, which would ask for a gameplay ad every frame.
TEST_F(AdHelperTest, AMissingIntervalReadsAsTheDefault) {
    auto document = json::parse(ReadData("config.json"));
    document.erase("GameplayAdInterval");
    StartLoaded(document.dump(), Fills(1, 1, 1));
    EXPECT_EQ(AdHelper::GameplayIntervalTime(), 180.0f);
}

TEST_F(AdHelperTest, ANegativeIntervalReadsAsTheDefault) {
    auto document = json::parse(ReadData("config.json"));
    document["GameplayAdInterval"] = -5;
    StartLoaded(document.dump(), Fills(1, 1, 1));
    EXPECT_EQ(AdHelper::GameplayIntervalTime(), 180.0f);
}

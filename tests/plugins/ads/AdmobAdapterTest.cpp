// The Admob network adapter's units on the simulated SDK: id rotation, shows with and without
// an ad, loads that fail, banner sizes and the banner's reload loop, and the initialisation
// continuation a frame after the SDK's completion.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/sdk/admob/AdmobSdk.h"
#include "plugins/ads/admob/Admob.h"
#include "tests/plugins/ads/AdsTestKit.h"

using namespace adstest;
using namespace Halvo::AdPlugin::GoogleAdmob;
using nlohmann::json;
using platform::admob::MobileAds;

namespace {

// Each test builds its own world and calls Install before anything else, since object_ stays null
// until then. The unit under test is added to object_ as a component, and time moves only through
// Step, so whatever is checked before a Step happened inside the call itself.
class AdmobTest : public ::testing::Test {
protected:
    // The settings are taken by value when the simulators go in, so a test edits its fill rates
    // and load times first; changing its own json afterwards has no effect here.
    void Install(json settings = QuickSettings()) {
        platform::InstallAdSimulators(world_, settings);
        object_ = world_.CreateObject("Admob");
    }
    // Needs at least one load on record, as back() on an empty list is undefined. An id is listed
    // when the load is asked for, not when it finishes.
    const std::string& LastLoad() const { return MobileAds::LoadedUnitIds().back(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world_.Step(kFrame);
    }

    platform::World world_;
    platform::SceneObject* object_ = nullptr;
};

}  // namespace

TEST_F(AdmobTest, RewardedRotatesItsIdsWithEachShow) {
    Install();
    auto* rewarded = object_->AddComponent<AdmobRewarded>();
    rewarded->Load({"rewarded-1", "rewarded-2"});
    EXPECT_EQ(LastLoad(), "rewarded-1");
    EXPECT_EQ(rewarded->CurrentIndex(), 0);
    // With the quick settings one frame is enough for the load to finish.
    Step();
    ASSERT_TRUE(rewarded->IsAvailable());
    int rewards = 0, failures = 0;
    rewarded->ShowAdmobRewarded([&] { ++rewards; }, [&] { ++failures; });
    EXPECT_EQ(LastLoad(), "rewarded-2");  // the next ad is asked for right away
    // Long enough for the ad to run to its end and for the second id to load behind it.
    Step(70);
    EXPECT_EQ(rewards, 1);  // the reward of the released ad still arrives
    ASSERT_TRUE(rewarded->IsAvailable());
    rewarded->ShowAdmobRewarded([&] { ++rewards; }, [&] { ++failures; });
    // The index wraps: with two ids it goes 0, 1 and back to 0.
    EXPECT_EQ(LastLoad(), "rewarded-1");
    Step(70);
    EXPECT_EQ(rewards, 2);
    EXPECT_EQ(failures, 0);
}

TEST_F(AdmobTest, RewardedWithoutAnAdFailsAtOnceAndLoadsAgain) {
    json settings = QuickSettings();
    settings["admob"]["rewarded"]["fillRate"] = 0;
    Install(settings);
    auto* rewarded = object_->AddComponent<AdmobRewarded>();
    rewarded->Load({"only"});
    Step(5);
    ASSERT_FALSE(rewarded->IsAvailable());
    // Counted once the first load has already come back empty, so the one extra load below can
    // only come from the show.
    const size_t loads = MobileAds::LoadedUnitIds().size();
    bool failed = false;
    // No frame is stepped before the check: the failure callback has to run inside this call.
    rewarded->ShowAdmobRewarded({}, [&] { failed = true; });
    EXPECT_TRUE(failed);
    EXPECT_EQ(MobileAds::LoadedUnitIds().size(), loads + 1);
}

TEST_F(AdmobTest, AFailedLoadIsNotRetried) {
    json settings = QuickSettings();
    settings["admob"]["interstitial"]["fillRate"] = 0;
    Install(settings);
    auto* interstitial = object_->AddComponent<AdmobIntersitial>();
    interstitial->Load({"i-1", "i-2"});
    // Plenty of frames for a retry to turn up; a count of one means neither i-1 again nor i-2 was
    // asked for.
    Step(120);
    EXPECT_FALSE(interstitial->IsAvailable());
    EXPECT_EQ(MobileAds::LoadedUnitIds().size(), 1u);
    bool called = false;
    // Unlike the rewarded unit, this one drops the callback when it has no ad, so a caller that
    // must carry on has to check IsAvailable first.
    interstitial->ShowAdmobInterstitial([&] { called = true; });
    Step(120);
    EXPECT_FALSE(called);
    EXPECT_EQ(platform::AdSimulators::ShowingAd(), nullptr);
}

TEST_F(AdmobTest, InterstitialCloseRunsTheCallbackThenLoadsTheNextId) {
    Install();
    auto* interstitial = object_->AddComponent<AdmobIntersitial>();
    interstitial->Load({"i-1", "i-2"});
    Step();
    std::vector<std::string> log;
    // The entry records the last id asked for at the moment the callback runs, which makes the
    // order visible: "i-1" means the load of i-2 had not started yet.
    interstitial->ShowAdmobInterstitial([&] { log.push_back("success after " + LastLoad()); });
    Step();
    EXPECT_FALSE(interstitial->IsAvailable());
    Step(65);
    EXPECT_EQ(log, std::vector<std::string>{"success after i-1"});
    EXPECT_EQ(LastLoad(), "i-2");
    Step();
    EXPECT_TRUE(interstitial->IsAvailable());
}

TEST_F(AdmobTest, AppOpenClosesAtOnceWithoutAnAdAndAfterTheAdWithOne) {
    Install();
    auto* appOpen = object_->AddComponent<AdmobAppOpen>();
    int closes = 0;
    // Nothing has been loaded yet, so the close callback runs inside the call.
    appOpen->ShowAdIfAvailable([&] { ++closes; });
    EXPECT_EQ(closes, 1);
    appOpen->Load({"a-1"});
    Step();
    ASSERT_TRUE(appOpen->IsAdAvailable());
    appOpen->ShowAdIfAvailable([&] { ++closes; });
    Step();
    ASSERT_NE(platform::AdSimulators::ShowingAd(), nullptr);
    EXPECT_EQ(platform::AdSimulators::ShowingAd()->kind, platform::AdKind::AppOpen);
    // The ad is still up, so the second callback has to wait for it to close.
    EXPECT_EQ(closes, 1);
    Step(65);
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(MobileAds::LoadedUnitIds().size(), 2u);  // reloaded on close
}

TEST_F(AdmobTest, BannerSizeIsChosenOnceAdaptiveFromTheScreenWidth) {
    // The screen size is shared by the whole process, so the old one is kept to be put back.
    const int width = platform::Device::ScreenWidth(), height = platform::Device::ScreenHeight();
    platform::Device::ScreenSize(2400, 1080);
    Install();
    auto* banner = object_->AddComponent<AdmobBanner>();
    Halvo::AdPlugin::Models::AdmobBannerData data;
    data.Ids = {"b-1"};
    data.Size = Halvo::AdPlugin::Models::BannerSize::Adaptive;
    banner->Load(data);
    const platform::admob::AdSize expected =
        platform::admob::AdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(2400);
    ASSERT_NE(banner->View(), nullptr);
    EXPECT_EQ(banner->View()->Size(), expected);
    data.Size = Halvo::AdPlugin::Models::BannerSize::Leaderboard;
    platform::Device::ScreenSize(width, height);
    banner->Load(data);
    // Both the requested size and the screen width have changed since the first load, yet the
    // first size stands.
    EXPECT_EQ(banner->View()->Size(), expected);
    Step();
    EXPECT_TRUE(banner->IsBannerShowing());

    auto* adaptive = object_->AddComponent<AdaptiveBanner>();
    Halvo::AdPlugin::Models::AdaptiveBannerData custom;
    custom.Ids = {"c-1"};
    custom.Width = 320;
    custom.Height = 100;
    adaptive->Load(custom);
    // The custom banner takes its width and height straight from its data, not from the screen.
    EXPECT_EQ(adaptive->View()->Size(), (platform::admob::AdSize{320, 100}));
}

TEST_F(AdmobTest, AFailingBannerReloadsAtOnceWithTheNextId) {
    json settings = QuickSettings();
    settings["admob"]["banner"]["fillRate"] = 0;
    Install(settings);
    auto* banner = object_->AddComponent<AdmobBanner>();
    Halvo::AdPlugin::Models::AdmobBannerData data;
    data.Ids = {"b-1", "b-2"};
    banner->Load(data);
    banner->HideAdmobBanner();  // hidden or not, it keeps trying
    // Each failure arrives a frame after its request and asks for the next id: one load from Load
    // plus four from the frames makes five, alternating between the two ids.
    Step(4);
    EXPECT_EQ(MobileAds::LoadedUnitIds(),
              (std::vector<std::string>{"b-1", "b-2", "b-1", "b-2", "b-1"}));
    EXPECT_FALSE(banner->IsBannerShowing());
    EXPECT_EQ(platform::AdSimulators::Banners().size(), 1u);  // released views are gone
}

// The SDK puts a view on screen when its load finishes, hidden meanwhile or not.
TEST_F(AdmobTest, ABannerHiddenWhileItLoadsStaysHidden) {
    json settings = QuickSettings();
    // Half a second puts the end of the load after the hide at frame 10 and before the checks at
    // frame 40.
    settings["admob"]["banner"]["loadSeconds"] = 0.5;
    Install(settings);
    auto* banner = object_->AddComponent<AdmobBanner>();
    Halvo::AdPlugin::Models::AdmobBannerData data;
    data.Ids = {"b-1"};
    banner->Load(data);
    Step(10);
    banner->HideAdmobBanner();
    Step(30);
    ASSERT_NE(banner->View()->State(), nullptr);
    // Proves the load did finish, so the view is invisible because of the hide and not because it
    // is still waiting.
    EXPECT_TRUE(banner->View()->State()->loaded);
    EXPECT_FALSE(banner->View()->State()->visible);
    EXPECT_FALSE(banner->IsBannerShowing());
    // Asked for again, it comes up; what the adapter reports is what the player sees.
    banner->Load(data);
    // Leaves time for another half-second load, should the request start one.
    Step(40);
    EXPECT_TRUE(banner->IsBannerShowing());
    EXPECT_TRUE(banner->View()->State()->visible);
    EXPECT_EQ(platform::AdSimulators::VisibleBannerCount(), 1u);
}

TEST_F(AdmobTest, InitialisationCompletesOnTheFrameAfterTheSdk) {
    Install();
    auto* admob = object_->AddComponent<Admob>();
    admob->Initialize();
    EXPECT_EQ(MobileAds::GetRequestConfiguration().tagForChildDirectedTreatment,
              platform::admob::TagForChildDirectedTreatment::Unspecified);
    Step();
    EXPECT_TRUE(MobileAds::IsInitialized());
    // The SDK is ready a frame before the adapter says so; code that waits for the adapter must go
    // by its own flag.
    EXPECT_FALSE(admob->Initialized());
    Step();
    EXPECT_TRUE(admob->Initialized());
}

TEST_F(AdmobTest, AUnitWithoutIdsLoadsNothing) {
    Install();
    auto* interstitial = object_->AddComponent<AdmobIntersitial>();
    auto* banner = object_->AddComponent<AdmobBanner>();
    interstitial->Load({});
    // Default data carries no ids, so not even a view is created.
    banner->Load(Halvo::AdPlugin::Models::AdmobBannerData{});
    Step(3);
    EXPECT_TRUE(MobileAds::LoadedUnitIds().empty());
    EXPECT_FALSE(interstitial->IsAvailable());
    EXPECT_FALSE(banner->IsBannerShowing());
    EXPECT_TRUE(platform::AdSimulators::Banners().empty());
    bool called = false;
    interstitial->ShowAdmobInterstitial([&] { called = true; });
    Step(3);
    EXPECT_FALSE(called);
}

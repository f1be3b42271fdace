// The ads manager: placements and units found by name, placements resolved to one network
// in their listed order, the banner routine's waits, and the rewarded-interstitial and
// app-open paths.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/sdk/AdSimulators.h"
#include "platform/sdk/admob/AdmobSdk.h"
#include "platform/sdk/unityads/UnityAdsSdk.h"
#include "tests/plugins/ads/AdsTestKit.h"

using namespace adstest;
using namespace Halvo::AdPlugin::Models;
using nlohmann::json;
using platform::AdKind;
using platform::AdNetworkId;
using platform::AdSimulators;

namespace {

// Takes the settings by value and returns the changed copy, so calls can be chained. A fill of 0
// makes every load of that kind fail, and 1 makes every load succeed.
json WithFill(json settings, const char* network, const char* kind, double fill) {
    settings[network][kind]["fillRate"] = fill;
    return settings;
}

long Count(const std::vector<std::string>& ids, const std::string& id) {
    return static_cast<long>(std::count(ids.begin(), ids.end(), id));
}

}  // namespace

// Relies on entries placed in the fixture for this purpose: a name that differs only in case, a
// placement listed twice, and one that starts with an unknown network code.
TEST_F(AdsTest, FindsEntriesByExactNameFirstEntryWinning) {
    StartLoaded(ReadData("config.json"), QuickSettings());
    EXPECT_EQ(manager_->GetAdEvent(AdEvent::Pause), nullptr);  // only "pause" is listed
    ASSERT_NE(manager_->GetAdEvent(AdEvent::Retry), nullptr);
    EXPECT_TRUE(manager_->GetAdEvent(AdEvent::Retry)->Enabled);  // the first of two
    ASSERT_NE(manager_->GetAdEvent(AdEvent::LevelComplete), nullptr);
    ASSERT_NE(manager_->GetAdmobAdverstisementData(AdUnit::Rewarded), nullptr);
    // A second id in the list shows that the unit keeps all its ids, not just the first.
    EXPECT_EQ(manager_->GetAdmobAdverstisementData(AdUnit::Rewarded)->Ids.at(1), "rewarded-2");
    EXPECT_EQ(manager_->GetUnityAdverstiementData(AdUnit::AppOpen), nullptr);

    bool called = false;
    manager_->ShowInterstitial(AdEvent::Pause, [&] { called = true; });
    // A show takes effect on a later frame, so one step is needed before the absence of an ad
    // means anything.
    world_.Step(kFrame);
    EXPECT_EQ(AdSimulators::ShowingAd(), nullptr);
    // Retry lists [2, 0]: the unknown code is skipped and Admob serves.
    manager_->ShowInterstitial(AdEvent::Retry);
    world_.Step(kFrame);
    ASSERT_NE(AdSimulators::ShowingAd(), nullptr);
    EXPECT_EQ(AdSimulators::ShowingAd()->network, AdNetworkId::Admob);
    EXPECT_FALSE(called);
}

// One row of the resolution table: which networks have an interstitial loaded, and which of them
// should serve it.
struct Readiness {
    bool unity, admob;
    const char* shown;  // "unity", "admob" or "" for nothing
};

class ResolutionTest : public AdsTest, public ::testing::WithParamInterface<Readiness> {};

// LevelComplete lists Unity before Admob, so Admob serves only when Unity has nothing loaded. With
// Unity at fill 0 and Admob at 1, the lookup passes over Unity and shows Admob; with both at 1,
// Unity wins.
TEST_P(ResolutionTest, LevelCompleteTriesUnityThenAdmob) {
    const Readiness r = GetParam();
    json settings = WithFill(QuickSettings(), "unity", "interstitial", r.unity ? 1 : 0);
    settings = WithFill(settings, "admob", "interstitial", r.admob ? 1 : 0);
    StartLoaded(ReadData("config.json"), settings);
    // Confirms that the fill rates produced the intended readiness, so a wrong network below
    // points to the resolution order and not to the setup.
    ASSERT_EQ(unity_->InterstitialAvailable(), r.unity);
    ASSERT_EQ(admob_->Interstitial()->IsAvailable(), r.admob);
    int successes = 0;
    manager_->ShowInterstitial(AdEvent::LevelComplete, [&] { ++successes; });
    EXPECT_EQ(AdSimulators::ShowingAd(), nullptr);  // never inside the call
    world_.Step(kFrame);
    const platform::ShowingAdState* showing = AdSimulators::ShowingAd();
    if (std::string(r.shown).empty()) {
        EXPECT_EQ(showing, nullptr);
    } else {
        ASSERT_NE(showing, nullptr);
        EXPECT_EQ(showing->network,
                  std::string(r.shown) == "unity" ? AdNetworkId::Unity : AdNetworkId::Admob);
    }
    // The ad closes after 1 s, so 1.2 s covers the whole show. The success callback runs exactly
    // once, or not at all when nothing was shown.
    StepSeconds(1.2);
    EXPECT_EQ(successes, std::string(r.shown).empty() ? 0 : 1);
    EXPECT_EQ(AdSimulators::ShowingAd(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Combinations, ResolutionTest,
                         ::testing::Values(Readiness{false, true, "admob"},
                                           Readiness{true, true, "unity"},
                                           Readiness{true, false, "unity"},
                                           Readiness{false, false, ""}),
                         [](const auto& info) {
                             // Builds names such as UnityNotAdmobReady. Test names must be unique
                             // and made of letters and digits, which the two flags guarantee for
                             // these four rows.
                             return std::string(info.param.unity ? "UnityReady" : "UnityNot") +
                                    (info.param.admob ? "AdmobReady" : "AdmobNot");
                         });

// An interstitial is ready, so the placement's own switch is what stops the show. The callback is
// dropped, not run, so a caller must not depend on it to continue.
TEST_F(AdsTest, DisabledPlacementShowsNothing) {
    StartLoaded(ReadData("config.json"), QuickSettings());
    ASSERT_TRUE(manager_->IsInterstitialAvailable());
    bool called = false;
    manager_->ShowInterstitial(AdEvent::Home, [&] { called = true; });
    StepSeconds(2);
    EXPECT_FALSE(called);
    EXPECT_TRUE(platform::admob::MobileAds::LoadedUnitIds().size() > 0);
    EXPECT_TRUE(manager_->IsInterstitialAvailable());  // nothing was used up
}

// A banner network list in document order, where 0 is Admob, 1 is Unity and 2 is a code no network
// uses.
struct BannerCase {
    std::vector<int> networks;
    bool admobInitFails;
    const char* shown;  // network whose banner ends up on screen, "" for none
};

class BannerRoutineTest : public AdsTest, public ::testing::WithParamInterface<BannerCase> {};

// The routine settles on the first known network in the list and waits for that one. {2, 1} skips
// the unknown code and shows Unity, while {0, 1} with a failing Admob shows nothing, because it
// does not move on to Unity.
TEST_P(BannerRoutineTest, UsesTheFirstListedNetworkOnceItHasStarted) {
    const BannerCase c = GetParam();
    json document = json::parse(ReadData("config.json"));
    // Replaces only the network list, so the banner units and the rest of the fixture stay the
    // same in every case.
    document["Banner"]["Networks"] = c.networks;
    json settings = QuickSettings();
    if (c.admobInitFails) settings["admob"]["initFailRate"] = 1;
    Serve(document.dump());
    Build(settings);
    manager_->ShowBanner();  // asked before anything has loaded: it waits
    ASSERT_TRUE(StepUntil([&] { return manager_->IsDownloaded(); }));
    // Long enough for Unity's delayed start and its loads, so in the failing case a switch to
    // Unity would have become visible.
    StepSeconds(5);
    const platform::BannerState* unityBanner = platform::unityads::Advertisement::Banner::State();
    // The state is null-checked because there may be no Unity banner, as when Admob serves.
    const bool unityShown = unityBanner && unityBanner->visible;
    EXPECT_EQ(unityShown, std::string(c.shown) == "unity");
    // IsBannerShowing reports the Admob banner only: it is expected to be false while Unity's
    // banner is on screen, which is why Unity's is read from its own state.
    EXPECT_EQ(manager_->IsBannerShowing(), std::string(c.shown) == "admob");
    if (std::string(c.shown) == "admob") {
        const platform::admob::BannerView* view = admob_->Banner()->View();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->UnitId(), "banner-1");
        EXPECT_EQ(view->Position(), platform::admob::AdPosition::Bottom);
        EXPECT_EQ(AdSimulators::VisibleBannerCount(), 1u);
        // Hiding is checked in the manager and in the simulator, so a flag that changes while the
        // banner stays on screen would be caught.
        manager_->HideBanner();
        EXPECT_FALSE(manager_->IsBannerShowing());
        EXPECT_EQ(AdSimulators::VisibleBannerCount(), 0u);
    }
    if (unityShown) {
        EXPECT_EQ(unityBanner->positionCode, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Networks, BannerRoutineTest,
                         ::testing::Values(BannerCase{{0, 1}, false, "admob"},
                                           BannerCase{{1, 0}, false, "unity"},
                                           BannerCase{{2, 1}, false, "unity"},
                                           BannerCase{{0, 1}, true, ""}),
                         [](const auto& info) {
                             std::string name = "Networks";
                             for (int network : info.param.networks)
                                 name += std::to_string(network);
                             // The suffix keeps names unique: two rows use the list {0, 1} and
                             // would otherwise both be called Networks01.
                             return name + (info.param.admobInitFails ? "AdmobFails" : "");
                         });

// With a fill of 0 no rewarded interstitial ever loads, so the show has to take its failure path.
TEST_F(AdsTest, RewardedInterstitialWithoutAdReportsFailureAndLoadsAgain) {
    StartLoaded(ReadData("config.json"),
                WithFill(QuickSettings(), "admob", "rewardedInterstitial", 0));
    ASSERT_FALSE(manager_->IsRewardedInterstitialAvailable());
    // The list records load requests, not successful loads: it grows below even though no load can
    // fill.
    const long before = Count(platform::admob::MobileAds::LoadedUnitIds(), "rewinter-1");
    bool failed = false, succeeded = false;
    manager_->ShowRewardedInterstitial([&] { succeeded = true; }, [&] { failed = true; });
    // No frame is stepped after the call, so both the failure callback and the new load request
    // must happen inside it.
    EXPECT_TRUE(failed);
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(Count(platform::admob::MobileAds::LoadedUnitIds(), "rewinter-1"), before + 1);
}

// Switches off the first Admob unit, which is the app-open one in the fixture. The ad stays
// loaded, but showing it does nothing and the close callback does not run, so callers cannot treat
// availability as a promise that the callback will come.
TEST_F(AdsTest, DisabledAppOpenUnitShowsNothingAndNeverCloses) {
    json document = json::parse(ReadData("config.json"));
    document["AdmobAdUnits"][0]["Enabled"] = false;
    StartLoaded(document.dump(), QuickSettings());
    ASSERT_TRUE(manager_->IsAppOpenAvailable());  // availability ignores the gate
    bool closed = false;
    manager_->ShowAppOpen([&] { closed = true; });
    StepSeconds(2);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(manager_->IsAppOpenAvailable());
}

// A second download that parses replaces the configuration and starts the networks again, unlike
// one that fails to parse.
TEST_F(AdsTest, RefetchReplacesTheConfigurationAndRestartsTheNetworks) {
    StartLoaded(ReadData("config.json"), QuickSettings());
    json document = json::parse(ReadData("config.json"));
    document["GameplayAdInterval"] = 60;
    Serve(document.dump());
    const int before = platform::unityads::Advertisement::InitializeCalls();
    manager_->Download();
    // Waits for the new interval, since IsDownloaded is still true from the first load. AdConfig
    // is dereferenced on each check, so this also relies on the old configuration staying in place
    // until the new one replaces it.
    ASSERT_TRUE(StepUntil([&] { return manager_->AdConfig->GameplayAdInterval == 60.0f; }));
    // Passes the half-second delay before Unity's start, so the extra initialize call has been
    // made by the time it is counted.
    StepSeconds(1);
    EXPECT_EQ(platform::unityads::Advertisement::InitializeCalls(), before + 1);
}

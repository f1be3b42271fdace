// The Unity network adapter on the simulated SDK: initialisation retried without end, only
// the first id used, skipped ads failing without reward, show failures, and the banner's
// wanted and loaded states.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/sdk/AdSimulators.h"
#include "platform/sdk/unityads/UnityAdsSdk.h"
#include "plugins/ads/unity/UnityAds.h"
#include "tests/plugins/ads/AdsTestKit.h"

using namespace adstest;
using namespace Halvo::AdPlugin::Unity;
using Halvo::AdPlugin::Models::AdvertisementData;
using nlohmann::json;
using platform::unityads::Advertisement;

namespace {

// Runs the Unity ad components against a simulated SDK in a world that advances only when a test
// steps it, so initialisation, loading and showing play out over counted frames. A test first
// edits its settings, then calls Install, adds components to the one scene object, loads and
// shows, and steps between calls. Outcomes are read in two places: the components' callbacks and
// flags, and the SDK's static records of calls and placements. Settings have to be complete before
// Install, because that is where they reach the simulators.
class UnityTest : public ::testing::Test {
protected:
    void Install(json settings = QuickSettings(), bool initialise = true) {
        platform::InstallAdSimulators(world_, settings);
        object_ = world_.CreateObject("Unity");
        if (!initialise) return;
        // Initialising the SDK directly, then stepping a frame for the answer, lets the placement
        // tests run without a UnityAds component. The two initialisation tests pass false so that
        // the component makes the calls itself.
        Advertisement::Initialize("1234567", false, {});
        Step();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world_.Step(kFrame);
    }
    static AdvertisementData Entry(std::vector<std::string> ids) {
        AdvertisementData data;
        data.Name = "Rewarded";
        data.Enabled = true;
        data.Ids = std::move(ids);
        return data;
    }

    platform::World world_;
    platform::SceneObject* object_ = nullptr;
};

}  // namespace

TEST_F(UnityTest, FailedInitialisationIsRetriedAtOnceWithoutLimit) {
    json settings = QuickSettings();
    settings["unity"]["initFailRate"] = 1;
    Install(settings, false);
    auto* ads = object_->AddComponent<UnityAds>();
    ads->Load("1234567", {}, {});
    Step(30);
    EXPECT_FALSE(ads->Initialized());
    // Load makes the first call and each of the 30 stepped frames brings a failure that is
    // retried: 1 + 30 = 31.
    EXPECT_EQ(Advertisement::InitializeCalls(), 31);  // one answer per frame, each retried
}

TEST_F(UnityTest, InitialisationSucceedsAfterFailuresAndLoadsTheBanner) {
    json settings = QuickSettings();
    settings["unity"]["initFailRate"] = 0.7;
    // A fixed seed makes the run of failures repeatable. It has to give at least one failure, or
    // the call count below would stay at 1.
    settings["seed"] = 5;
    Install(settings, false);
    auto* ads = object_->AddComponent<UnityAds>();
    // The test never loads the banner itself, so the adapter needs this link before initialisation
    // succeeds.
    ads->banner = object_->AddComponent<UnityBanner>();
    Halvo::AdPlugin::Models::UnityBannerData banner;
    banner.Id = "unity_banner";
    banner.Position = 4;
    ads->Load("1234567", {}, banner);
    Step(60);
    EXPECT_TRUE(ads->Initialized());
    EXPECT_GT(Advertisement::InitializeCalls(), 1);
    EXPECT_TRUE(Advertisement::Banner::isLoaded());  // half a second after initialisation
    EXPECT_TRUE(ads->Banner()->Initialized());
}

TEST_F(UnityTest, OnlyTheFirstIdIsLoadedAndShown) {
    Install();
    auto* rewarded = object_->AddComponent<UnityRewarded>();
    rewarded->Load(Entry({"first_rewarded", "second_rewarded"}));
    Step();
    ASSERT_TRUE(rewarded->IsAvailable());
    // Each show gets 70 frames, enough for the ad to finish and its replacement to load before the
    // next round.
    for (int i = 0; i < 2; ++i) {
        rewarded->Show({}, {});
        Step(70);
    }
    const auto& loaded = Advertisement::LoadedPlacements();
    // One load from Load and one after each of the two shows: 1 + 2 = 3. The second id is in none
    // of them.
    EXPECT_EQ(loaded.size(), 3u);
    EXPECT_TRUE(std::all_of(loaded.begin(), loaded.end(),
                            [](const std::string& id) { return id == "first_rewarded"; }));
    EXPECT_EQ(Advertisement::ShownPlacements(),
              (std::vector<std::string>{"first_rewarded", "first_rewarded"}));
}

TEST_F(UnityTest, ASkippedRewardedAdFailsAndLoadsAgain) {
    json settings = QuickSettings();
    // With complete at 0 and skip at 1, the show ends as skipped.
    settings["unity"]["rewarded"]["complete"] = 0;
    settings["unity"]["rewarded"]["skip"] = 1;
    Install(settings);
    auto* rewarded = object_->AddComponent<UnityRewarded>();
    rewarded->Load(Entry({"Rewarded_Android"}));
    Step();
    bool success = false, failure = false;
    rewarded->Show([&] { success = true; }, [&] { failure = true; });
    Step();
    EXPECT_TRUE(rewarded->IsAvailable());  // still flagged while on screen
    Step(65);
    EXPECT_FALSE(success);
    EXPECT_TRUE(failure);
    // The first load plus the reload that follows the skip. The reload is answered only in the
    // next frame, hence the extra Step before availability is checked.
    EXPECT_EQ(Advertisement::LoadedPlacements().size(), 2u);
    Step();
    EXPECT_TRUE(rewarded->IsAvailable());
}

TEST_F(UnityTest, ShowFailuresReportOnlyForRewarded) {
    json settings = QuickSettings();
    for (const char* kind : {"interstitial", "rewarded"}) {
        settings["unity"][kind]["complete"] = 0;
        settings["unity"][kind]["fail"] = 1;
    }
    Install(settings);
    auto* interstitial = object_->AddComponent<UnityInterstitial>();
    auto* rewarded = object_->AddComponent<UnityRewarded>();
    AdvertisementData entry = Entry({"Interstitial_Android"});
    interstitial->Load(entry);
    rewarded->Load(Entry({"Rewarded_Android"}));
    Step();
    int calls = 0;
    bool failed = false;
    // Show for an interstitial gets a single callback here, so a failed show leaves no trace but
    // the reload. The shared counter also catches a reward granted by mistake.
    interstitial->Show([&] { ++calls; });
    rewarded->Show([&] { ++calls; }, [&] { failed = true; });
    Step();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(Advertisement::LoadedPlacements().size(), 4u);  // both loaded again
}

TEST_F(UnityTest, ShowWithoutALoadedAdOnlyLoads) {
    json settings = QuickSettings();
    // No load is ever filled, so Show finds nothing to present.
    settings["unity"]["rewarded"]["fillRate"] = 0;
    Install(settings);
    auto* rewarded = object_->AddComponent<UnityRewarded>();
    rewarded->Load(Entry({"Rewarded_Android"}));
    Step();
    bool called = false;
    // Both callbacks set the same flag, so a report of either kind would fail the test.
    rewarded->Show([&] { called = true; }, [&] { called = true; });
    Step(5);
    EXPECT_FALSE(called);
    // One load from Load and one from Show. The five frames in between add no third, so an
    // unfilled load is not repeated by itself.
    EXPECT_EQ(Advertisement::LoadedPlacements().size(), 2u);
    EXPECT_TRUE(Advertisement::ShownPlacements().empty());
}

TEST_F(UnityTest, BannerShowsOnlyWhenWantedAndLoaded) {
    json settings = QuickSettings();
    settings["unity"]["banner"]["loadSeconds"] = 0.5;
    Install(settings);
    auto* banner = object_->AddComponent<UnityBanner>();
    Halvo::AdPlugin::Models::UnityBannerData data;
    data.Id = "unity_banner";
    data.Position = 0;
    banner->Load(data);
    banner->Show();  // before it has loaded: shown as soon as it loads
    // The two steps bracket the half-second load: 20 frames must fall short of it and 35 must pass
    // it.
    Step(20);
    EXPECT_FALSE(Advertisement::Banner::State()->visible);
    Step(15);
    EXPECT_TRUE(Advertisement::Banner::State()->visible);
    EXPECT_EQ(Advertisement::Banner::State()->positionCode, 0);

    banner->HideUnityBanner();
    // The reload completes within the 40 frames and leaves the banner initialised, yet hiding
    // withdrew the wish to show it, so it must stay invisible.
    banner->Load();  // a reload in flight while hidden
    Step(40);
    EXPECT_TRUE(banner->Initialized());
    EXPECT_FALSE(Advertisement::Banner::State()->visible);
}

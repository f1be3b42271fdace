// The ad network SDK simulators: settings validation, notifications on a later frame only,
// seeded repeatability, the full-screen show lifecycle and the banner state a front end draws.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/sdk/admob/AdmobSdk.h"
#include "platform/sdk/unityads/UnityAdsSdk.h"
#include "tests/platform/EngineTestKit.h"

using namespace platform;
using nlohmann::json;

namespace {

// Builds the settings object for one ad kind, to be nested under a network section such as
// "admob". A fill of 1 makes loads succeed and 0 seconds removes the load wait, so Kind(1, 0)
// leaves only the frame rule to delay an answer. The show outcome weights are not set here, so
// they keep their defaults unless a test adds them.
json Kind(double fill, double loadSeconds, double showSeconds = 2) {
    return {{"fillRate", fill}, {"loadSeconds", loadSeconds}, {"showSeconds", showSeconds}};
}

}  // namespace

// Feeds the parser one faulty section at a time and looks for the full key path in the error, then
// parses a valid section to check that given values land and others keep their defaults.
TEST(AdSimulatorSettings, ErrorsNameTheKey) {
    struct Case {
        json section;
        std::string expected;
    };
    // Each section must hold exactly one fault, because the loop asserts a single error per case.
    // The expected text is matched as a substring, so "add up to 0" can leave out its key path.
    const Case cases[] = {
        {json::array(), "ads: expected an object"},
        {{{"seed", -1}}, "ads.seed: expected a non-negative integer"},
        {{{"admob", {{"rewarded", {{"fillRate", 2}}}}}},
         "ads.admob.rewarded.fillRate: expected a number in 0..1, got 2"},
        {{{"admob", {{"banner", {{"loadSeconds", "soon"}}}}}},
         "ads.admob.banner.loadSeconds: expected a number, got string"},
        {{{"unity", {{"appOpen", json::object()}}}}, "ads.unity.appOpen: unknown key"},
        {{{"unity", {{"placements", {{"video_1", "video"}}}}}},
         "ads.unity.placements.video_1: expected \"interstitial\" or \"rewarded\""},
        {{{"admob", {{"interstitial", {{"complete", 0}}}}}}, "add up to 0"},
        {{{"colour", 1}}, "ads.colour: unknown key"},
        {{{"a\nb", 1}}, "ads.a\\nb: unknown key"},  // one line, whatever the key holds
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that errors from one case cannot add to the count of the
        // next.
        AdSimulatorSettings settings;
        std::vector<std::string> errors;
        EXPECT_FALSE(AdSimulatorSettings::Parse(c.section, settings, errors)) << c.section;
        // ASSERT rather than EXPECT: an empty list has to end the test here, before errors[0] is
        // read.
        ASSERT_EQ(errors.size(), 1u) << c.section;
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    }
    AdSimulatorSettings settings;
    std::vector<std::string> errors;
    ASSERT_TRUE(AdSimulatorSettings::Parse(
        {{"seed", 9}, {"unity", {{"initFailRate", 0.25}, {"placements", {{"vid", "rewarded"}}}}}},
        settings, errors))
        << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(settings.seed, 9u);
    EXPECT_EQ(settings.unity.initFailRate, 0.25);
    EXPECT_EQ(settings.unityPlacements.at("vid"), AdKind::Rewarded);
    EXPECT_EQ(settings.admob.Kind(AdKind::Banner).fillRate, 1.0);  // untouched defaults
}

// Puts one fault at the top level and one inside a network section. Both keys must appear in the
// one exception message, so installation has to gather errors across sections before it throws.
TEST(AdSimulatorSettings, InstallRefusesInvalidSettingsListingEveryProblem) {
    World world;
    try {
        InstallAdSimulators(world, {{"seed", "x"}, {"admob", {{"initSeconds", -1}}}});
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("ads.seed"), std::string::npos) << message;
        EXPECT_NE(message.find("ads.admob.initSeconds"), std::string::npos) << message;
    }
}

// Checks the rule that no callback runs inside the call that asked for it, even with zero delays,
// and that the rule also holds for requests made from within a callback.
TEST(AdSimulator, NotificationsArriveOnALaterFrameNeverInsideTheCall) {
    World world;
    InstallAdSimulators(
        world, {{"admob", {{"interstitial", Kind(1, 0)}}}, {"unity", {{"initSeconds", 0}}}});
    int loads = 0;
    bool chainedInSameFrame = false;
    uint64_t firstFrame = 0;
    admob::InterstitialAd::Load(
        "unit-1", {},
        [&](std::shared_ptr<admob::InterstitialAd> ad, std::optional<admob::AdError>) {
            ++loads;
            EXPECT_TRUE(ad);
            // Recorded before the nested Load, so that an answer given inside that call would see
            // an equal frame count and set chainedInSameFrame.
            firstFrame = world.Clock().frameCount;
            // Asked from inside a notification: answered a frame later still.
            admob::InterstitialAd::Load("unit-2", {}, [&](auto, auto) {
                ++loads;
                chainedInSameFrame = world.Clock().frameCount == firstFrame;
            });
        });
    bool initialized = false;
    unityads::Advertisement::Initialize("1234567", false, {[&] { initialized = true; }, {}});
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(initialized);
    // One AdMob load and one Unity initialisation are waiting. The chained load is not counted
    // because its request is only made when the first load is answered.
    EXPECT_EQ(AdSimulators::PendingNotifications(), 2u);
    world.Step(1.0 / 60.0);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(initialized);
    EXPECT_TRUE(unityads::Advertisement::isInitialized());
    world.Step(1.0 / 60.0);
    // Needed alongside the flag check below: chainedInSameFrame starts out false, so only the
    // count proves that the second callback ran.
    EXPECT_EQ(loads, 2);
    EXPECT_FALSE(chainedInSameFrame);
}

// With the time scale at zero, scaled time stands still, so the load can only finish if its delay
// follows real time. The frame counts bracket the one second delay at 60 frames a second: 59
// frames are about 0.98 s and 61 are about 1.02 s.
TEST(AdSimulator, LoadDelaysCountRealTimeAtTimeScaleZero) {
    World world;
    InstallAdSimulators(world, {{"admob", {{"rewarded", Kind(1, 1.0)}}}});
    world.SetTimeScale(0);
    bool loaded = false;
    admob::RewardedAd::Load("r", {}, [&](auto ad, auto) { loaded = ad != nullptr; });
    enginetest::StepFrames(world, 59);
    EXPECT_FALSE(loaded);
    enginetest::StepFrames(world, 2);
    EXPECT_TRUE(loaded);
}

// Runs the same mixed sequence of AdMob and Unity loads in a fresh World for each seed and
// compares the whole outcome lists, so order counts as well as totals.
TEST(AdSimulator, SeededRunsRepeat) {
    auto run = [](uint64_t seed) {
        World world;
        InstallAdSimulators(world,
                            {{"seed", seed},
                             {"admob", {{"interstitial", Kind(0.5, 0)}}},
                             {"unity", {{"initSeconds", 0}, {"interstitial", Kind(0.5, 0)}}}});
        std::vector<int> outcomes;
        // Initialisation gets its own frame before the loop, so that Unity is ready when the first
        // load is requested.
        unityads::Advertisement::Initialize("42", false, {});
        world.Step(1.0 / 60.0);
        // Both networks use a fill rate of 0.5 so that results vary. AdMob records 1 or 0 and
        // Unity 3 or 2, which keeps the two apart in one list. Stepping once per pass delivers
        // both answers, giving 24 x 2 = 48 entries.
        for (int i = 0; i < 24; ++i) {
            admob::InterstitialAd::Load("a", {},
                                        [&](auto ad, auto) { outcomes.push_back(ad ? 1 : 0); });
            unityads::Advertisement::Load(
                "b", {[&](const std::string&) { outcomes.push_back(3); },
                      [&](const std::string&, unityads::UnityAdsLoadError, const std::string&) {
                          outcomes.push_back(2);
                      }});
            world.Step(1.0 / 60.0);
        }
        return outcomes;
    };
    const std::vector<int> first = run(7);
    ASSERT_EQ(first.size(), 48u);
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

// Forces each show outcome in turn and checks the order of callbacks: a completed show gives
// opened, reward, closed; a skipped one gives opened, closed; a failed one gives only failed.
TEST(AdSimulator, FullScreenShowsOpenCloseAndRewardAsDrawn) {
    struct Case {
        const char* outcome;
        bool opens, rewards;
    };
    for (const Case& c :
         {Case{"complete", true, true}, Case{"skip", true, false}, Case{"fail", false, false}}) {
        World world;
        json kind = Kind(1, 0, 2);
        // Zero first, then raise the chosen outcome, so that it is the one with weight. The order
        // matters for "complete", which is written twice and must end at 1.
        kind["complete"] = 0;
        kind[c.outcome] = 1;
        InstallAdSimulators(world, {{"admob", {{"rewarded", kind}}}});
        std::shared_ptr<admob::RewardedAd> ad;
        admob::RewardedAd::Load("r-1", {}, [&](auto loaded, auto) { ad = loaded; });
        world.Step(1.0 / 60.0);
        ASSERT_TRUE(ad && ad->CanShowAd());
        std::vector<std::string> log;
        ad->OnAdFullScreenContentOpened = [&] { log.push_back("opened"); };
        ad->OnAdFullScreenContentClosed = [&] { log.push_back("closed"); };
        ad->OnAdFullScreenContentFailed = [&](admob::AdError) { log.push_back("failed"); };
        ad->Show([&](admob::Reward) { log.push_back("reward"); });
        EXPECT_FALSE(ad->CanShowAd());
        ad->Destroy();  // released while on screen: it still reports
        // Show has been called but no frame has passed, so nothing may have been reported yet.
        EXPECT_TRUE(log.empty());
        world.Step(1.0 / 60.0);
        if (!c.opens) {
            EXPECT_EQ(log, std::vector<std::string>{"failed"});
            EXPECT_EQ(AdSimulators::ShowingAd(), nullptr);
            continue;
        }
        ASSERT_NE(AdSimulators::ShowingAd(), nullptr);
        EXPECT_EQ(AdSimulators::ShowingAd()->unitId, "r-1");
        EXPECT_EQ(AdSimulators::ShowingAd()->kind, AdKind::Rewarded);
        // The show lasts 2 s, or 120 frames. After 118 more frames the ad must still be open, and
        // the next 2 bring it to its end.
        enginetest::StepFrames(world, 118);
        EXPECT_EQ(log, std::vector<std::string>{"opened"});
        enginetest::StepFrames(world, 2);
        std::vector<std::string> expected{"opened"};
        // The reward has to arrive before the closed callback, so it is placed between the two.
        if (c.rewards) expected.push_back("reward");
        expected.push_back("closed");
        EXPECT_EQ(log, expected) << c.outcome;
        EXPECT_EQ(AdSimulators::ShowingAd(), nullptr);
    }
}

// The show is set to 30 s and only about 10 frames pass before the close, so the ad cannot have
// run to its end. The missing reward therefore comes from the early close.
TEST(AdSimulator, ClosingARewardedAdEarlyCountsAsSkipped) {
    World world;
    InstallAdSimulators(world, {{"admob", {{"rewarded", Kind(1, 0, 30)}}}});
    std::shared_ptr<admob::RewardedAd> ad;
    admob::RewardedAd::Load("r", {}, [&](auto loaded, auto) { ad = loaded; });
    world.Step(1.0 / 60.0);
    bool rewarded = false, closed = false;
    ad->OnAdFullScreenContentClosed = [&] { closed = true; };
    ad->Show([&](admob::Reward) { rewarded = true; });
    enginetest::StepFrames(world, 10);
    AdSimulators::CloseShowingAd();
    world.Step(1.0 / 60.0);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(rewarded);
}

// Shows a placement before loading it, then twice after a single load. The first and last attempts
// report not ready, because a load is used up by the first Show that follows it.
TEST(AdSimulator, UnityShowsOnlyALoadedPlacementOncePerLoad) {
    World world;
    InstallAdSimulators(world, {{"unity", {{"initSeconds", 0}, {"rewarded", Kind(1, 0, 1)}}}});
    unityads::Advertisement::Initialize("42", false, {});
    world.Step(1.0 / 60.0);
    std::vector<std::string> log;
    // The callbacks are matched by position: failure, start, an unused slot, then completion. All
    // of them write to one log, so the order between separate shows can be checked.
    unityads::ShowListener listener{
        [&](const std::string& id, unityads::UnityAdsShowError e, const std::string&) {
            log.push_back(id +
                          (e == unityads::UnityAdsShowError::NotReady ? " not ready" : " failed"));
        },
        [&](const std::string& id) { log.push_back(id + " start"); },
        {},
        [&](const std::string& id, unityads::UnityAdsShowCompletionState s) {
            log.push_back(id + (s == unityads::UnityAdsShowCompletionState::Completed
                                    ? " completed"
                                    : " skipped"));
        }};
    unityads::Advertisement::Show("Rewarded_Android", listener);
    world.Step(1.0 / 60.0);
    unityads::Advertisement::Load("Rewarded_Android", {});
    world.Step(1.0 / 60.0);
    EXPECT_TRUE(unityads::Advertisement::IsLoaded("Rewarded_Android"));
    unityads::Advertisement::Show("Rewarded_Android", listener);
    unityads::Advertisement::Show("Rewarded_Android", listener);  // already used
    // One second of show time is 60 frames; the 2 extra leave room for the frame on which the show
    // starts.
    enginetest::StepFrames(world, 62);
    // The inner parentheses are required, since the preprocessor would otherwise split the macro
    // arguments at the commas inside the braces.
    EXPECT_EQ(log, (std::vector<std::string>{"Rewarded_Android not ready", "Rewarded_Android start",
                                             "Rewarded_Android not ready",
                                             "Rewarded_Android completed"}));
}

// Covers both banner styles: an AdMob view that becomes visible as soon as it loads, and the
// static Unity banner that needs an explicit Show. In both, hiding is separate from unloading.
TEST(AdSimulator, BannersReportWhatIsOnScreen) {
    World world;
    InstallAdSimulators(world, {{"admob", {{"banner", Kind(1, 0.5)}}},
                                {"unity", {{"initSeconds", 0}, {"banner", Kind(1, 0)}}}});
    auto view = admob::BannerView::Create("b-1", admob::AdSize::Leaderboard(),
                                          admob::AdPosition::BottomRight);
    bool loaded = false;
    view->OnBannerAdLoaded = [&] { loaded = true; };
    view->LoadAd({});
    // The state exists as soon as a load is requested, but stays invisible until the load
    // finishes. The 0.5 s delay is 30 frames, so 31 are stepped.
    ASSERT_NE(view->State(), nullptr);
    EXPECT_FALSE(view->State()->visible);
    enginetest::StepFrames(world, 31);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(view->State()->visible);
    EXPECT_EQ(view->State()->width, 728);
    EXPECT_EQ(view->State()->positionCode, 5);
    view->Hide();
    EXPECT_EQ(AdSimulators::VisibleBannerCount(), 0u);
    view->Show();
    EXPECT_EQ(AdSimulators::VisibleBannerCount(), 1u);
    view->Destroy();
    // Unlike Hide, which only lowers the visible count, Destroy removes the banner from the list.
    EXPECT_TRUE(AdSimulators::Banners().empty());

    // The Unity banner cannot load before initialisation; afterwards it shows at its position.
    std::string error;
    // Set before the failed load and never repeated, so the position check further down also
    // proves that it survives both the failure and initialisation.
    unityads::Advertisement::Banner::SetPosition(unityads::BannerPosition::TopCenter);
    unityads::Advertisement::Banner::Load(
        "banner", {{}, [&](const std::string& message) { error = message; }});
    world.Step(1.0 / 60.0);
    EXPECT_FALSE(error.empty());
    unityads::Advertisement::Initialize("42", false, {});
    world.Step(1.0 / 60.0);
    unityads::Advertisement::Banner::Load("banner", {});
    world.Step(1.0 / 60.0);
    unityads::Advertisement::Banner::Show("banner", {});
    const BannerState* unityBanner = unityads::Advertisement::Banner::State();
    ASSERT_NE(unityBanner, nullptr);
    EXPECT_TRUE(unityBanner->visible);
    EXPECT_EQ(unityBanner->positionCode, 1);
    unityads::Advertisement::Banner::Hide();
    // The state is still available after Hide, and isLoaded stays true, so hiding does not discard
    // the loaded banner.
    EXPECT_FALSE(unityads::Advertisement::Banner::State()->visible);
    EXPECT_TRUE(unityads::Advertisement::Banner::isLoaded());
}

// Height does not simply scale with width: 800 gives 53, while three times that width gives 90
// rather than 159. No World is needed, as the size is computed from the width passed in.
TEST(AdSimulator, AdaptiveSizeFollowsTheWidth) {
    const admob::AdSize size =
        admob::AdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(2400);
    EXPECT_EQ(size.width, 2400);
    EXPECT_EQ(size.height, 90);
    EXPECT_TRUE(size.adaptive);
    EXPECT_EQ(admob::AdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(800).height, 53);
}

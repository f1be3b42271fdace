// The ads manager's start-up: the configuration fetched for this app's package, the packaged
// fallback for every failure class, a document that does not parse, and the network start-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/assets/TextResources.h"
#include "platform/json/JsonRecords.h"
#include "platform/net/HttpRequest.h"
#include "platform/prefs/Preferences.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/sdk/admob/AdmobSdk.h"
#include "platform/sdk/unityads/UnityAdsSdk.h"
#include "plugins/ads/AdHelper.h"
#include "tests/plugins/ads/AdsTestKit.h"

using namespace adstest;
using platform::admob::MobileAds;
using platform::unityads::Advertisement;

TEST_F(AdsTest, FetchesTheConfigurationByPackageIdentifierAndStoresIt) {
    const std::string document = ReadData("config.json");
    Serve(document);
    Build(QuickSettings());
    // Build runs no frame, so the download cannot have finished yet.
    EXPECT_FALSE(manager_->IsDownloaded());
    ASSERT_TRUE(StepUntil([&] { return manager_->IsDownloaded(); }));
    EXPECT_EQ(RequestedPath(), "/Morvelkit/main/Advertisement/com.halvo.tillbrook.json");
    // The preference holds the served text byte for byte, not a version written back from the
    // parsed records.
    EXPECT_EQ(platform::Preferences().GetString("adsData", ""), document);
    ASSERT_TRUE(manager_->AdConfig);
    EXPECT_EQ(manager_->AdConfig->UnityAppId, "1234567");
    // 90.5 has an exact float value, so plain equality is reliable here.
    EXPECT_EQ(manager_->AdConfig->GameplayAdInterval, 90.5f);
    EXPECT_EQ(AdHelper::GameplayIntervalTime(), 90.5f);

    // Admob starts at once; Unity half a second of real time later.
    EXPECT_EQ(MobileAds::GetRequestConfiguration().testDeviceIds,
              std::vector<std::string>{"SIMULATOR"});
    EXPECT_EQ(Advertisement::InitializeCalls(), 0);
    // These two steps bracket the half-second delay: 27 frames reach 0.45 s, before Unity starts,
    // and 6 more reach 0.55 s, after it.
    StepSeconds(0.45);
    EXPECT_TRUE(admob_->Initialized());
    EXPECT_EQ(Advertisement::InitializeCalls(), 0);
    StepSeconds(0.1);
    EXPECT_EQ(Advertisement::InitializeCalls(), 1);
    EXPECT_EQ(Advertisement::GameId(), "1234567");
    EXPECT_FALSE(Advertisement::TestMode());
    // Leaves time for both networks to finish their staggered loads before availability is
    // checked.
    StepSeconds(2.5);
    EXPECT_TRUE(unity_->Initialized());
    EXPECT_TRUE(manager_->IsInterstitialAvailable());
    EXPECT_TRUE(manager_->IsRewardedAdAvailable());
    EXPECT_TRUE(manager_->IsAppOpenAvailable());
    EXPECT_TRUE(manager_->IsRewardedInterstitialAvailable());
    // Every Admob request carries the one keyword.
    for (const auto& request : MobileAds::LoadRequests())
        EXPECT_EQ(request.keywords, std::vector<std::string>{"unity-admob-sample"});
}

// The order matters: EachClassName uses the enumerator's value as an index into its list of names.
enum class Failure { Refused, NotFound, ServerError, Oversized };

class DownloadFailureTest : public AdsTest, public ::testing::WithParamInterface<Failure> {};

// Each case sets a different failure before Build, then expects the same outcome: the packaged
// text is stored, parsed and used to start both networks.
TEST_P(DownloadFailureTest, FallsBackToThePackagedDocument) {
    switch (GetParam()) {
        case Failure::Refused:
            Refuse();
            break;
        case Failure::NotFound:
            Serve("missing", 404);
            break;
        case Failure::ServerError:
            // The body is the valid fixture, so only the status can cause the fallback. If the
            // body were used, the app id below would be 1234567 instead of 5489211.
            Serve(ReadData("config.json"), 500);
            break;
        case Failure::Oversized:
            // Ten bytes over the text limit with status 200, so size is what makes this answer
            // fail.
            Serve(std::string(platform::HttpRequest::kMaxTextBytes + 10, ' '));
            break;
    }
    Build(QuickSettings());
    ASSERT_TRUE(StepUntil([&] { return manager_->IsDownloaded(); }));
    const std::string packaged = platform::LoadText("Advertisement").value_or("");
    // Without this check, a missing packaged resource could match a preference that was never
    // written, and the comparison below would prove nothing.
    ASSERT_FALSE(packaged.empty());
    EXPECT_EQ(platform::Preferences().GetString("adsData", ""), packaged);
    EXPECT_EQ(manager_->AdConfig->UnityAppId, "5489211");
    // Unity starts later than Admob, so this waits for both instead of assuming a number of
    // frames.
    EXPECT_TRUE(StepUntil([&] { return admob_->Initialized() && unity_->Initialized(); }));
}

std::string EachClassName(const ::testing::TestParamInfo<Failure>& info) {
    // Must list the names in the order of the Failure enumerators; a new enumerator needs an entry
    // here, or the index runs past the end.
    static const char* const names[] = {"Refused", "NotFound", "ServerError", "Oversized"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EachClass, DownloadFailureTest,
                         ::testing::Values(Failure::Refused, Failure::NotFound,
                                           Failure::ServerError, Failure::Oversized),
                         EachClassName);

// Parses the documents in the source tree with the same record reader and needs no world or
// server. Walking the AdEvent names means that a newly added placement fails here until both
// documents list it.
TEST(AdsDocuments, ShippedDocumentsCoverEveryPlacementWithBothNetworks) {
    using namespace Halvo::AdPlugin::Models;
    for (const char* path : {"/assets/resources/Advertisement.json",
                             "/filehost/Morvelkit/main/Advertisement/com.halvo.tillbrook.json"}) {
        std::ifstream in(std::string(TILLBROOK_SOURCE_DIR) + path);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        HalvoAdsData data;
        std::string error;
        ASSERT_TRUE(platform::JsonRecords::FromJson(text, data, &error)) << path << ": " << error;
        // The flags gather over all placements of one document, so the check below asks that each
        // network is listed somewhere, not that every placement lists both.
        bool admob = false, unity = false;
        for (const platform::EnumValue& v : EnumNames(AdEvent{})) {
            const auto it = std::find_if(data.Events.begin(), data.Events.end(),
                                         [&](const AdEventData& e) { return e.Name == v.name; });
            // Has to stop the test, since the loop below dereferences the iterator.
            ASSERT_NE(it, data.Events.end()) << path << ": " << v.name;
            for (AdNetwork network : it->AdNetworks) {
                admob |= network == AdNetwork::Admob;
                unity |= network == AdNetwork::Unity;
            }
        }
        EXPECT_TRUE(admob && unity) << path;
        for (const auto* units : {&data.AdmobAdUnits, &data.UnityAdUnits})
            for (const AdvertisementData& unit : *units) EXPECT_FALSE(unit.Ids.empty()) << path;
        // Banners are kept apart from these lists, in the document's Banner record, which is why
        // they are checked separately below.
        EXPECT_EQ(data.AdmobAdUnits.size(), 4u) << path;
        EXPECT_EQ(data.UnityAdUnits.size(), 2u) << path;
        EXPECT_FALSE(data.Banner.AdmobBanner.Ids.empty());
        EXPECT_FALSE(data.Banner.UnityBanner.Id.empty());
        EXPECT_GT(data.GameplayAdInterval, 0);
    }
}

class UnparsableTest : public AdsTest, public ::testing::WithParamInterface<const char*> {};

// A document that arrives but does not parse is stored all the same, yet leaves no configuration,
// starts no network and does not fall back to the packaged text.
TEST_P(UnparsableTest, LeavesTheManagerNotLoaded) {
    const std::string document = GetParam();
    Serve(document);
    Build(QuickSettings());
    manager_->ShowBanner();
    // IsDownloaded stays false in this case, so the stored text serves as the sign that the answer
    // has arrived.
    ASSERT_TRUE(
        StepUntil([&] { return platform::Preferences().GetString("adsData", "") == document; }));
    // Well past the half-second Unity delay, so a network start caused by the bad document would
    // have shown up by now.
    StepSeconds(3);
    EXPECT_FALSE(manager_->IsDownloaded());
    EXPECT_FALSE(manager_->AdConfig);
    EXPECT_FALSE(MobileAds::IsInitialized());
    EXPECT_EQ(Advertisement::InitializeCalls(), 0);
    EXPECT_TRUE(platform::AdSimulators::Banners().empty());  // the banner request still waits
    EXPECT_EQ(AdHelper::GameplayAdData(), nullptr);
    // The interval has a default of 180 s that applies while no configuration is loaded.
    EXPECT_EQ(AdHelper::GameplayIntervalTime(), 180.0f);
    bool called = false;
    manager_->ShowAppOpen([&] { called = true; });
    EXPECT_FALSE(called);
}

std::string DocumentsName(const ::testing::TestParamInfo<const char*>& info) {
    static const char* const names[] = {"Truncated", "NotAnObject", "WrongType"};
    // Indexed by position in the Values list below, so both lists must keep the same order.
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Documents, UnparsableTest,
                         ::testing::Values("{ \"UnityAppId\": ", "[1, 2, 3]",
                                           "{ \"GameplayAdInterval\": \"90\" }"),
                         DocumentsName);

TEST_F(AdsTest, ARefetchThatDoesNotParseKeepsTheLoadedConfiguration) {
    StartLoaded(ReadData("config.json"), QuickSettings());
    // Compared again after the refetch, to show that a document that fails to parse does not start
    // Unity a second time.
    const int before = Advertisement::InitializeCalls();
    Serve("{ \"UnityAppId\": ");
    manager_->Download();
    // IsDownloaded is already true from the first load and would end the wait at once, so this
    // waits for the new text to be stored.
    ASSERT_TRUE(StepUntil(
        [&] { return platform::Preferences().GetString("adsData", "") == "{ \"UnityAppId\": "; }));
    StepSeconds(1);
    EXPECT_TRUE(manager_->IsDownloaded());
    ASSERT_TRUE(manager_->AdConfig);
    EXPECT_EQ(manager_->AdConfig->UnityAppId, "1234567");
    EXPECT_EQ(Advertisement::InitializeCalls(), before);
    EXPECT_TRUE(manager_->IsInterstitialAvailable());
}

// The analytics component: event names from the kind and its parameters, events dropped
// (and a new check started) until the service reported ready, nothing logged when the
// dependencies stay unavailable.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/core/PlatformSettings.h"
#include "platform/core/World.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "plugins/analytics/HalvoAnalytics.h"

using namespace platform;
using Halvo::AnalyticPlugin::GameEvent;
using Halvo::AnalyticPlugin::GameEventName;
using Halvo::AnalyticPlugin::HalvoAnalytics;
namespace fs = std::filesystem;

namespace {

// Checks the analytics component through what it writes: events go to the simulated SDK's log file
// and are read back as names. SetUp gives each test its own data folder, default settings, a fresh
// SDK and an empty Instance; Create then adds the component and steps one frame so that its first
// dependency check starts. Checks take further frames to finish, so a test steps again before it
// expects Initialized to be true. Settings, data folder and Instance are shared by the whole
// process, which is why they are set anew around each test.
class HalvoAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern must end in them and
        // live in a writable string.
        std::string pattern = (fs::temp_directory_path() / "tillbrook-events-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        previousData = DataFolder();
        SetDataFolder(folder);
        PlatformSettings::Install(nlohmann::json::object());
        InstallAnalyticsSdk(world);
        // The first instance wins, so one left over from an earlier test would keep this test's
        // component from becoming Instance.
        HalvoAnalytics::Instance.Reset();
    }
    void TearDown() override {
        // Drops dependencyStatus or checkThrows set by a test, so that they do not reach whatever
        // runs next.
        PlatformSettings::Install(nlohmann::json::object());
        SetDataFolder(previousData);
        // The error_code overload does not throw, so a folder that cannot be removed does not fail
        // the test.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    HalvoAnalytics* Create() {
        HalvoAnalytics* a = world.CreateObject("Analytics")->AddComponent<HalvoAnalytics>();
        world.Step(1.0 / 60.0);  // Start: the first check
        return a;
    }
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) world.Step(1.0 / 60.0);
    }
    std::vector<std::string> Logged() const {
        std::vector<std::string> out;
        // Holds one JSON object per line. When nothing was logged the file may not exist; the
        // first getline then fails and the list stays empty.
        std::ifstream in(AnalyticsSdk::LogPath());
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::json::parse(line)["event"].get<std::string>());
        return out;
    }

    World world;
    fs::path folder, previousData;
};

}  // namespace

TEST_F(HalvoAnalyticsTest, NamesAreTheKindFollowedByItsParameters) {
    HalvoAnalytics* analytics = Create();
    Steps(30);
    ASSERT_TRUE(analytics->Initialized());
    EXPECT_EQ(AnalyticsSdk::ChecksStarted(), 1u);

    struct Case {
        GameEvent event;
        std::vector<std::string> parameters;
        const char* logged;
    };
    // A separator is added for each parameter, even an empty one: no parameters give PauseBtn,
    // while a single empty string gives GameStart_.
    const std::vector<Case> cases = {
        {GameEvent::LevelComplete, {"3"}, "LevelComplete_3"},
        {GameEvent::PauseBtn, {}, "PauseBtn"},
        {GameEvent::LevelPlay, {"a", "b"}, "LevelPlay_a_b"},
        {GameEvent::RewardedAdShown, {}, "RewardedAdShown"},
        {GameEvent::GameStart, {""}, "GameStart_"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        analytics->PostEvent(c.event, c.parameters);
        expected.push_back(c.logged);
    }
    EXPECT_EQ(Logged(), expected);
    EXPECT_EQ(AnalyticsSdk::ChecksStarted(), 1u);  // ready: no further checks
}

TEST_F(HalvoAnalyticsTest, EveryKindHasItsDeclaredName) {
    EXPECT_EQ(GameEventName(GameEvent::GameStart), "GameStart");
    EXPECT_EQ(GameEventName(GameEvent::TeamMemberSelect), "TeamMemberSelect");
    EXPECT_EQ(GameEventName(GameEvent::NextBtn), "NextBtn");
    EXPECT_EQ(GameEventName(GameEvent::RewardedAdShown), "RewardedAdShown");
    EXPECT_EQ(static_cast<int>(GameEvent::RewardedAdShown), 23);
    // 24 is the value right after RewardedAdShown. It names no kind and must give an empty name.
    EXPECT_EQ(GameEventName(static_cast<GameEvent>(24)), "");
}

TEST_F(HalvoAnalyticsTest, PostsBeforeTheServiceIsReadyAreDroppedAndStartANewCheck) {
    HalvoAnalytics* analytics = Create();
    ASSERT_EQ(AnalyticsSdk::ChecksStarted(), 1u);
    analytics->PostEvent(GameEvent::PlayBtn);
    // The check from Start is still running, and the post starts another instead of waiting for
    // it, so two are started and both are pending.
    EXPECT_EQ(AnalyticsSdk::ChecksStarted(), 2u);
    EXPECT_EQ(AnalyticsSdk::ChecksPending(), 2u);
    Steps(30);
    ASSERT_TRUE(analytics->Initialized());
    analytics->PostEvent(GameEvent::SettingsBtn);
    EXPECT_EQ(Logged(), std::vector<std::string>{"SettingsBtn"});  // PlayBtn was not queued
}

TEST_F(HalvoAnalyticsTest, UnavailableDependenciesLogNothingAndEveryPostChecksAgain) {
    // Set before Create, because the first check already runs in the frame that Create steps.
    PlatformSettings::Install(nlohmann::json{{"analytics", {{"dependencyStatus", 3}}}});
    HalvoAnalytics* analytics = Create();
    Steps(30);
    EXPECT_FALSE(analytics->Initialized());
    for (int i = 0; i < 3; ++i) {
        analytics->PostEvent(GameEvent::LevelFail, {"1"});
        Steps(30);
    }
    EXPECT_FALSE(analytics->Initialized());
    // One check from Start and one for each of the three posts: 1 + 3 = 4.
    EXPECT_EQ(AnalyticsSdk::ChecksStarted(), 4u);
    EXPECT_FALSE(fs::exists(AnalyticsSdk::LogPath()));

    // The dependencies get fixed: the next post's check succeeds and later posts are logged.
    PlatformSettings::Install(nlohmann::json::object());
    // This post is itself dropped. Only the check it starts succeeds, so the log below holds
    // LevelFail_2 and no LevelFail_1.
    analytics->PostEvent(GameEvent::LevelFail, {"1"});
    Steps(30);
    EXPECT_TRUE(analytics->Initialized());
    analytics->PostEvent(GameEvent::LevelFail, {"2"});
    EXPECT_EQ(Logged(), std::vector<std::string>{"LevelFail_2"});
}

TEST_F(HalvoAnalyticsTest, ACheckThatThrowsIsIgnored) {
    PlatformSettings::Install(nlohmann::json{{"analytics", {{"checkThrows", true}}}});
    HalvoAnalytics* analytics = Create();
    analytics->PostEvent(GameEvent::HomeBtn);
    Steps(30);
    EXPECT_FALSE(analytics->Initialized());
    // Start and the post both ask for a check, but a check that throws is not counted as started.
    // Reaching this line also shows that neither exception escaped.
    EXPECT_EQ(AnalyticsSdk::ChecksStarted(), 0u);
}

TEST_F(HalvoAnalyticsTest, FirstInstanceWinsAndSurvivesSceneLoads) {
    HalvoAnalytics* analytics = Create();
    world.CreateObject("Second")->AddComponent<HalvoAnalytics>();
    EXPECT_EQ(HalvoAnalytics::Instance.Get(), analytics);
    // A scene source that builds nothing and reports success, so the load replaces the scene
    // without adding objects of its own.
    struct Empty : SceneSource {
        bool Build(World&, std::string_view, std::vector<std::string>&) override { return true; }
        std::span<const std::string> BuildOrder() const override { return {}; }
    } scenes;
    world.SetSceneSource(&scenes);
    ASSERT_TRUE(world.LoadSceneNow("Next"));
    EXPECT_EQ(HalvoAnalytics::Instance.Get(), analytics);
}

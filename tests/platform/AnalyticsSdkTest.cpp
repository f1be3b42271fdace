// The simulated analytics SDK: checks answer on the main loop after their real-time delay,
// with the status the settings give; logged events land as JSON lines in the data folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/core/PlatformSettings.h"
#include "platform/core/World.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Drives the simulated SDK through its static calls against a World stepped by hand, so delays are
// counted in frames instead of waited for. The fixture gives each test a fresh temporary data
// folder, empty settings and a newly installed SDK; a test then installs the settings it needs,
// starts checks or logs events, steps the world and looks at the answers, the counters or the log
// file. Settings, data folder and SDK are shared by the whole process, so TearDown empties the
// settings and restores the folder. The settings parser is tested on its own, without a world.
class AnalyticsSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the six X characters, so it needs a writable buffer;
        // afterwards pattern holds the folder that was made.
        std::string pattern = (fs::temp_directory_path() / "tillbrook-analytics-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // Must be read before the override on the next line, or TearDown would have no earlier
        // folder to go back to.
        previousData = DataFolder();
        SetDataFolder(folder / "data");  // not there yet: the first event creates it
        PlatformSettings::Install(nlohmann::json::object());
        InstallAnalyticsSdk(world);
    }
    void TearDown() override {
        PlatformSettings::Install(nlohmann::json::object());
        SetDataFolder(previousData);
        // With an error_code remove_all reports file system errors there instead of throwing, so a
        // failed clean-up does not fail the test.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Reads the log back from disk, one JSON document per line. A line that is not JSON makes
    // parse throw and so fails the test; a log that cannot be opened gives an empty vector.
    std::vector<nlohmann::json> LoggedLines() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(AnalyticsSdk::LogPath());
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    World world;
    fs::path folder, previousData;
};

}  // namespace

TEST_F(AnalyticsSdkTest, ChecksAnswerOnTheMainLoopAfterTheirRealTime) {
    struct Case {
        const char* settings;
        DependencyStatus status;
        int frames;  // frames of 0.1 s until the answer
    };
    // The frame count is the delay rounded up to steps of 0.1 s: 0.25 s has passed only at 0.3 s,
    // hence 3 frames, while 1.0 s takes 10.
    const Case cases[] = {
        {R"({})", DependencyStatus::Available, 3},  // 0.25 s by default
        {R"({"dependencyStatus": 3})", DependencyStatus::UnavailableMissing, 3},
        {R"({"dependencyStatus": 0, "checkSeconds": 1.0})", DependencyStatus::Available, 10},
        {R"({"checkSeconds": 0})", DependencyStatus::Available, 1},  // never inside the call
    };
    world.SetTimeScale(0);  // the check is the SDK's own work: game time does not matter
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        PlatformSettings::Install(nlohmann::json{{"analytics", nlohmann::json::parse(c.settings)}});
        std::optional<DependencyStatus> answer;
        AnalyticsSdk::CheckAndFixDependenciesAsync([&](DependencyStatus s) { answer = s; });
        EXPECT_FALSE(answer);
        EXPECT_EQ(AnalyticsSdk::ChecksPending(), 1u);
        int frames = 0;
        // The cap keeps a missing answer from hanging the run: the loop ends at 100 frames and the
        // comparisons below fail.
        while (!answer && frames < 100) {
            world.Step(0.1);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(answer, c.status);
        EXPECT_EQ(AnalyticsSdk::ChecksPending(), 0u);
    }
    // Installing settings anew for each row does not reset this counter, so it adds up over the
    // four rows while the pending count returns to 0.
    EXPECT_EQ(AnalyticsSdk::ChecksStarted(), 4u);
}

TEST_F(AnalyticsSdkTest, AContinuationMayStartTheNextCheck) {
    int answers = 0;
    // The continuation passes itself on, so it needs a name with a known type. It captures itself
    // and the counter by reference, and both outlive the frames stepped below.
    std::function<void(DependencyStatus)> again = [&](DependencyStatus) {
        if (++answers < 3) AnalyticsSdk::CheckAndFixDependenciesAsync(again);
    };
    AnalyticsSdk::CheckAndFixDependenciesAsync(again);
    // One second in total: three default delays of 0.25 s in a row need 0.75 s, which leaves room
    // for rounding each up to a frame.
    for (int i = 0; i < 60; ++i) world.Step(1.0 / 60.0);
    EXPECT_EQ(answers, 3);
    EXPECT_EQ(AnalyticsSdk::ChecksStarted(), 3u);
}

TEST_F(AnalyticsSdkTest, ACheckThatCannotStartThrowsAndLeavesNothingPending) {
    PlatformSettings::Install(nlohmann::json{{"analytics", {{"checkThrows", true}}}});
    bool answered = false;
    EXPECT_THROW(
        AnalyticsSdk::CheckAndFixDependenciesAsync([&](DependencyStatus) { answered = true; }),
        std::runtime_error);
    // Half a second is twice the default delay, so a check left queued by the throw would answer
    // here.
    for (int i = 0; i < 30; ++i) world.Step(1.0 / 60.0);
    EXPECT_FALSE(answered);
    EXPECT_EQ(AnalyticsSdk::ChecksPending(), 0u);
}

TEST_F(AnalyticsSdkTest, InstallingAgainDropsPendingChecks) {
    bool answered = false;
    AnalyticsSdk::CheckAndFixDependenciesAsync([&](DependencyStatus) { answered = true; });
    World next;
    InstallAnalyticsSdk(next);
    EXPECT_EQ(AnalyticsSdk::ChecksPending(), 0u);
    // Only the new world is stepped, for 0.5 s against a delay of 0.25 s, so a check carried over
    // to it would answer.
    for (int i = 0; i < 30; ++i) next.Step(1.0 / 60.0);
    EXPECT_FALSE(answered);
}

TEST_F(AnalyticsSdkTest, EventsAreAppendedAsJsonLinesWithTheirRealTime) {
    world.Step(0.5);
    AnalyticsSdk::LogEvent("LevelComplete_3");
    world.SetTimeScale(0);  // real time goes on
    world.Step(0.25);
    AnalyticsSdk::LogEvent("odd \"name\"\n");
    AnalyticsSdk::LogEvent("PauseBtn");

    EXPECT_EQ(AnalyticsSdk::LogPath(), folder / "data" / "analytics.jsonl");
    std::ifstream raw(AnalyticsSdk::LogPath());
    std::string first;
    std::getline(raw, first);
    // Compared as raw text, because parsing would hide the key order, the spacing and the three
    // decimals.
    EXPECT_EQ(first, R"({"t": 0.500, "event": "LevelComplete_3"})");

    const auto lines = LoggedLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[1]["t"].get<double>(), 0.75);
    EXPECT_EQ(lines[1]["event"], "odd \"name\"\n");  // escaped, still one line
    EXPECT_EQ(lines[2]["event"], "PauseBtn");
    // The size of a JSON object is its number of keys, so nothing but t and event is written.
    EXPECT_EQ(lines[2].size(), 2u);
}

TEST(AnalyticsSettingsTest, SectionsAreCheckedKeyByKey) {
    struct Case {
        const char* section;
        bool valid;
        int status;
        double seconds;
        const char* firstError;
    };
    // A rejected section still leaves the defaults, status 0 and 0.25 s, in the settings. In the
    // row with a\nb the raw string holds a JSON escape, so the key contains a real line break,
    // which the message must show escaped.
    const Case cases[] = {
        {"null", true, 0, 0.25, ""},
        {R"({})", true, 0, 0.25, ""},
        {R"({"dependencyStatus": 7, "checkSeconds": 2, "checkThrows": false})", true, 7, 2, ""},
        {R"({"dependencyStatus": 8})", false, 0, 0.25,
         "analytics.dependencyStatus: expected an integer status from 0 to 7"},
        {R"({"dependencyStatus": "3"})", false, 0, 0.25,
         "analytics.dependencyStatus: expected an integer status from 0 to 7"},
        {R"({"checkSeconds": -1})", false, 0, 0.25,
         "analytics.checkSeconds: expected seconds from 0 to 3600"},
        {R"({"checkThrows": 1})", false, 0, 0.25, "analytics.checkThrows: expected true or false"},
        {R"({"dependencyStatu": 3})", false, 0, 0.25, "analytics.dependencyStatu: unknown key"},
        {R"({"a\nb": 3})", false, 0, 0.25, "analytics.a\\nb: unknown key"},
        {R"([1])", false, 0, 0.25, "analytics: expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        AnalyticsSettings settings;
        std::vector<std::string> errors;
        EXPECT_EQ(AnalyticsSettings::FromJson(nlohmann::json::parse(c.section), settings, errors),
                  c.valid);
        EXPECT_EQ(settings.dependencyStatus, c.status);
        EXPECT_DOUBLE_EQ(settings.checkSeconds, c.seconds);
        // The conditional yields a std::string, so the texts are compared and not the pointers.
        EXPECT_EQ(errors.empty() ? "" : errors[0], c.firstError);
    }
}

TEST_F(AnalyticsSdkTest, AnInvalidSectionChecksWithTheDefaults) {
    PlatformSettings::Install(nlohmann::json{{"analytics", {{"dependencyStatus", 99}}}});
    std::optional<DependencyStatus> answer;
    // The complaint is expected when the check starts, so the capture opens just before that call
    // and is read right after it.
    testing::internal::CaptureStderr();
    AnalyticsSdk::CheckAndFixDependenciesAsync([&](DependencyStatus s) { answer = s; });
    EXPECT_NE(testing::internal::GetCapturedStderr().find("analytics.dependencyStatus"),
              std::string::npos);
    for (int i = 0; i < 20 && !answer; ++i) world.Step(0.1);
    EXPECT_EQ(answer, DependencyStatus::Available);
}

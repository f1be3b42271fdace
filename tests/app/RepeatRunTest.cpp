// A headless run repeats exactly: the same first launch, five times over, on the embedded file
// host, leaves byte for byte the same analytics log and the same stored preferences. The ad
// configuration's download ends before the main menu decides on the app-open ad, so an answer
// seen at a wall-clock moment rather than at a fixed frame would show here as a difference.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "tests/app/AppRunner.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every stored row as "key|type|value", by key.
std::vector<std::string> PreferenceRows(const fs::path& data) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((data / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK)
        sqlite3_exec(
            db, "select key || '|' || type || '|' || value from prefs order by key",
            [](void* out, int, char** cols, char**) {
                static_cast<std::vector<std::string>*>(out)->emplace_back(cols[0]);
                return 0;
            },
            &rows, nullptr);
    sqlite3_close(db);
    return rows;
}

// What a run left behind.
struct Outcome {
    std::string log;
    std::vector<std::string> prefs;
    bool operator==(const Outcome&) const = default;
};

}  // namespace

TEST(RepeatRun, AFirstLaunchLeavesTheSameLogAndPreferencesEveryTime) {
    const fs::path folder = apptest::FreshFolder("tillbrook-repeat-run");
    fs::create_directories(folder);
    // Consent, the app-open ad sat through, the daily reward closed unclaimed (a claim stores
    // the wall-clock time), then the menu's settings (its interstitial comes up and closes by
    // itself) and play.
    const fs::path timeline = folder / "first_launch.json";
    std::ofstream(timeline) << R"({"actions": [
        {"realTime": 1.0, "click": "Canvas/PrivacyPanel/AgreeBtn"},
        {"realTime": 9.0, "click": "DailyReward/Panel/CloseBtn"},
        {"realTime": 10.0, "click": "Canvas/SettingsBtn"},
        {"realTime": 15.5, "click": "Panels/SettingPanel/BackBtn"},
        {"realTime": 16.5, "click": "Canvas/PlayBtn"}]})";

    std::vector<Outcome> runs;
    for (int run = 0; run < 5; ++run) {
        const fs::path data = folder / ("data" + std::to_string(run));
        const apptest::Result r =
            apptest::RunApp({"run", "--headless", "--seconds", "20", "--data-dir", data.string(),
                             "--input", timeline.string()});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output.find("input timeline:"), std::string::npos) << r.output;
        runs.push_back({ReadAll(data / "analytics.jsonl"), PreferenceRows(data)});
    }
    for (size_t run = 1; run < runs.size(); ++run) {
        EXPECT_EQ(runs[run].log, runs[0].log) << "run " << run;
        EXPECT_EQ(runs[run].prefs, runs[0].prefs) << "run " << run;
    }

    // The runs got past the app-open decision on the menu's first frame, with the document the
    // embedded host serves rather than the packaged fallback; the ad was ready by then and
    // showed ("AppOpen" is stored inverted).
    const Outcome& first = runs[0];
    const size_t settings = first.log.find("\"event\": \"SettingsBtn\"");
    ASSERT_NE(settings, std::string::npos) << first.log;
    EXPECT_NE(first.log.find("\"event\": \"PlayBtn\"", settings), std::string::npos) << first.log;
    const std::string served = ReadAll(platform::PackageRoot() / "filehost" / "Morvelkit" / "main" /
                                       "Advertisement" / "com.halvo.tillbrook.json");
    ASSERT_FALSE(served.empty());
    const std::vector<std::string> expected{"AppOpen|int|0", "UserConsent|int|1",
                                            "adsData|string|" + served};
    EXPECT_EQ(first.prefs, expected);
}

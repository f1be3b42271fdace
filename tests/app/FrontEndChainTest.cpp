// The whole front end run headless as a player goes through it, from a fresh install: the
// consent question, the menu with its daily reward and settings, level 1 with the first
// farmer and tractor into "Gameplay", home through the loading overlay, and exit; then a
// second launch on the same data with every back step and the back key's exit dialog. What
// the runs leave in prefs.sqlite3 and analytics.jsonl is read back from outside.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/app/AppRunner.h"

namespace {

using apptest::FreshFolder;
using apptest::Result;
using apptest::RunApp;

const std::filesystem::path kTimelines =
    std::filesystem::path(TILLBROOK_TEST_DATA) / "frontend" / "chain";

// Each stored key as "type|value".
std::map<std::string, std::string> StoredPrefs(const std::filesystem::path& data) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((data / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK)
        sqlite3_exec(
            db, "select key, type, value from prefs",
            [](void* out, int, char** cols, char**) {
                (*static_cast<std::map<std::string, std::string>*>(out))[cols[0]] =
                    std::string(cols[1]) + "|" + cols[2];
                return 0;
            },
            &rows, nullptr);
    sqlite3_close(db);
    return rows;
}

// The events the game posted, leaving out those of the ads the simulators happened to show.
std::vector<std::string> GameEvents(const std::filesystem::path& data) {
    std::vector<std::string> events;
    std::ifstream in(data / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
        const std::string event = nlohmann::json::parse(line)["event"].get<std::string>();
        if (event != "AdShown" && event != "RewardedAdShown") events.push_back(event);
    }
    return events;
}

Result Launch(const std::filesystem::path& data, const char* timeline) {
    return RunApp({"run", "--headless", "--seconds", "75", "--data-dir", data.string(), "--input",
                   (kTimelines / timeline).string()});
}

int64_t WallSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TEST(FrontEndChain, FromAFreshInstallIntoALevelAndBackOutThroughEveryExit) {
    const auto data = FreshFolder("tillbrook-front-end-chain");
    const int64_t before = WallSeconds();
    Result r = Launch(data, "first_launch.json");
    const int64_t after = WallSeconds();
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Every scripted click found its button shown in the scene it expected.
    EXPECT_EQ(r.output.find("input timeline:"), std::string::npos) << r.output;

    // Consent, settings, the level's start and the two exit events; nothing after the quit.
    const std::vector<std::string> firstRun{
        "SettingsBtn", "PlayBtn",  "LevelSelect_1", "ItemSelect_1", "VehicleSelect_1",
        "LevelPlay_1", "PauseBtn", "HomeBtn",       "ExitBtn",      "ExitBtn"};
    EXPECT_EQ(GameEvents(data), firstRun);

    std::map<std::string, std::string> prefs = StoredPrefs(data);
    const std::map<std::string, std::string> expected{
        {"UserConsent", "int|1"},      {"Coins", "int|100"},       {"DailyRewardDay", "int|1"},
        {"Music", "float|0.0"},        {"Quality", "int|2"},       {"Control", "int|2"},
        {"SelectedLevel", "int|0"},    {"CurrentPlayer", "int|0"}, {"PlayerUnlocked0", "int|1"},
        {"VehicleUnlocked0", "int|1"}, {"FirstTime", "int|1"}};
    for (const auto& [key, value] : expected) EXPECT_EQ(prefs[key], value) << key;
    const std::string claimTime = prefs["DailyRewardTime"];
    ASSERT_EQ(claimTime.rfind("string|", 0), 0u) << claimTime;
    const int64_t claimedAt = std::stoll(claimTime.substr(7));
    EXPECT_GE(claimedAt, before);
    EXPECT_LE(claimedAt, after);
    EXPECT_TRUE(prefs.count("adsData"));

    // The next launch skips the question, walks every back step and leaves by the back key.
    r = Launch(data, "second_launch.json");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("input timeline:"), std::string::npos) << r.output;
    std::vector<std::string> bothRuns = firstRun;
    bothRuns.insert(bothRuns.end(), {"PlayBtn", "LevelSelect_1", "ItemSelect_1", "SettingsBtn"});
    EXPECT_EQ(GameEvents(data), bothRuns);

    // Nothing changed: the prize claimed a moment ago is not due again.
    prefs = StoredPrefs(data);
    for (const auto& [key, value] : expected) EXPECT_EQ(prefs[key], value) << key;
    EXPECT_EQ(prefs["DailyRewardTime"], claimTime);
}

#pragma once
// For tests that play a level through the built app: a preference file written as the game
// writes it before the run, its whole-number values read back after, and one level played
// from the gameplay scene with an input timeline.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/PrefsConstants.h"
#include "tests/app/AppRunner.h"

namespace levelrun {

// A fresh prefs.sqlite3 in folder holding the given whole-number keys.
inline void SeedIntPreferences(const std::filesystem::path& folder,
                               const std::vector<std::pair<std::string, int>>& ints) {
    std::filesystem::create_directories(folder);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
    std::string sql = "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);";
    for (const auto& [key, value] : ints)
        sql += "INSERT INTO prefs VALUES('" + key + "', 'int', " + std::to_string(value) + ");";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Every whole-number key the run left in folder's prefs.sqlite3, as text.
inline std::map<std::string, std::string> StoredInts(const std::filesystem::path& folder) {
    std::map<std::string, std::string> ints;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((folder / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_exec(
            db, "select key, value from prefs where type = 'int'",
            [](void* out, int, char** cols, char**) {
                (*static_cast<std::map<std::string, std::string>*>(out))[cols[0]] = cols[1];
                return 0;
            },
            &ints, nullptr);
    }
    sqlite3_close(db);
    return ints;
}

// Every level's reward, in the order the level catalogue lists them.
inline std::vector<long long> LevelRewards() {
    std::ifstream in(std::filesystem::path(TILLBROOK_SOURCE_DIR) / "scenes/Gameplay.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string scene = text.str();
    std::vector<long long> rewards;
    const std::regex reward(R"re("Reward":\s*(\d+))re");
    for (auto it = std::sregex_iterator(scene.begin(), scene.end(), reward);
         it != std::sregex_iterator(); ++it)
        rewards.push_back(std::stoll((*it)[1]));
    return rewards;
}

inline constexpr int kStartCoins = 120;

// One run of a level from the gameplay scene, with consent given and kStartCoins saved up.
struct Play {
    const char* timeline;  // under tests/data/levels/
    int selected;          // 0-based level chosen
    int unlockedBefore;
    int coins;  // stored afterwards
    int unlockedAfter;
};

// Plays it headless for `seconds` of game time in a fresh data folder named folderName; every
// scripted press must find its button shown, and the coins and unlocked levels stored
// afterwards must be the expected.
inline void PlayFromTheGameplayScene(const Play& play, const char* folderName, int seconds = 60) {
    SCOPED_TRACE(play.timeline + std::string(" on level ") + std::to_string(play.selected + 1) +
                 " with " + std::to_string(play.unlockedBefore) + " open");
    const std::filesystem::path data = apptest::FreshFolder(folderName);
    SeedIntPreferences(data, {{PrefsConstants::UserConsent, 1},
                              {PrefsConstants::Coins, kStartCoins},
                              {PrefsConstants::SelectedLevel, play.selected},
                              {PrefsConstants::UnlockedLevels, play.unlockedBefore}});
    const std::string timeline = std::string(TILLBROOK_TEST_DATA) + "/levels/" + play.timeline;
    const apptest::Result r =
        apptest::RunApp({"run", "--headless", "--seconds", std::to_string(seconds), "--data-dir",
                         data.string(), "--input", timeline, "--scene", "Gameplay"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("input timeline"), std::string::npos) << r.output;

    std::map<std::string, std::string> ints = StoredInts(data);
    EXPECT_EQ(ints[PrefsConstants::Coins], std::to_string(play.coins));
    EXPECT_EQ(ints[PrefsConstants::UnlockedLevels], std::to_string(play.unlockedAfter));
}

}  // namespace levelrun

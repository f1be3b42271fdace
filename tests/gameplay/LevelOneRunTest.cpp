// Level 1 played from outside: the built app runs headless with an input timeline, from the
// menus or from the gameplay scene alone, on a data folder that already holds some coins; the
// stored progress and the analytics log afterwards tell whether the level was finished.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/AppRunner.h"
#include "tests/gameplay/LevelRunKit.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStartCoins = 120;
constexpr int kLevelOneReward = 500;
constexpr int kFirstDailyPrize = 100;

// A preference file as the game writes it: consent given, some coins saved up.
void SeedPreferences(const fs::path& folder) {
    levelrun::SeedIntPreferences(folder, {{"UserConsent", 1}, {"Coins", kStartCoins}});
}

// The events logged whose names start with one of `kinds`, in order.
std::vector<std::string> LoggedEvents(const fs::path& folder,
                                      std::initializer_list<const char*> kinds) {
    std::vector<std::string> events;
    std::ifstream in(folder / "analytics.jsonl");
    const std::string key = "\"event\": \"";
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(key);
        if (at == std::string::npos) continue;
        const size_t from = at + key.size();
        const std::string event = line.substr(from, line.find('"', from) - from);
        for (const char* kind : kinds)
            if (event.rfind(kind, 0) == 0) events.push_back(event);
    }
    return events;
}

// The level events logged (start, completion, failure), in order.
std::vector<std::string> LevelEvents(const fs::path& folder) {
    return LoggedEvents(folder, {"LevelPlay_", "LevelComplete_", "LevelFail_"});
}

struct Play {
    const char* timeline;
    bool fromMenus;  // from the first scene, else the gameplay scene alone
    int coins;
    const char* unlockedLevels;  // as stored; empty when never written
    std::vector<std::string> events;
};

}  // namespace

TEST(LevelOneRun, PloughingTheFieldFinishesTheLevel) {
    // A scene loaded on its own has none of the launch's overlays, so no analytics either.
    const Play plays[] = {
        {"from-menus.json",
         true,
         kStartCoins + kFirstDailyPrize + kLevelOneReward,
         "2",
         {"LevelPlay_1", "LevelComplete_1"}},
        {"play.json", false, kStartCoins + kLevelOneReward, "2", {}},
        {"walk-only.json", false, kStartCoins, "", {}},
    };
    for (const Play& play : plays) {
        SCOPED_TRACE(play.timeline);
        const fs::path data = apptest::FreshFolder("tillbrook-level-one");
        SeedPreferences(data);
        const std::string timeline =
            std::string(TILLBROOK_TEST_DATA) + "/levels/level01/" + play.timeline;
        std::vector<std::string> args{"run",        "--headless",  "--seconds", "80",
                                      "--data-dir", data.string(), "--input",   timeline};
        if (!play.fromMenus) args.insert(args.end(), {"--scene", "Gameplay"});
        const apptest::Result r = apptest::RunApp(args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // Every scripted press found its button shown.
        EXPECT_EQ(r.output.find("input timeline"), std::string::npos) << r.output;

        std::map<std::string, std::string> ints = levelrun::StoredInts(data);
        EXPECT_EQ(ints["Coins"], std::to_string(play.coins));
        EXPECT_EQ(ints["UnlockedLevels"], play.unlockedLevels);
        EXPECT_EQ(LevelEvents(data), play.events);
    }
}

// A first launch played as a person plays it, pressing at screen positions with the ads and
// banners up: PAUSE during play and RESUME beside the pause panel's banner, then NEXT on the
// complete panel while its banner shows. Every press lands, the reward is stored and the
// player goes on to level 2.
TEST(LevelOneRun, AFirstLaunchPausesFinishesAndGoesOnThroughTheScreen) {
    const fs::path data = apptest::FreshFolder("tillbrook-level-one-fresh");
    const std::string timeline =
        std::string(TILLBROOK_TEST_DATA) + "/levels/level01/fresh-install-pause-next.json";
    const apptest::Result r = apptest::RunApp(
        {"run", "--headless", "--seconds", "90", "--data-dir", data.string(), "--input", timeline});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("input timeline"), std::string::npos) << r.output;

    std::map<std::string, std::string> ints = levelrun::StoredInts(data);
    EXPECT_EQ(ints["Coins"], std::to_string(kFirstDailyPrize + kLevelOneReward));
    EXPECT_EQ(ints["UnlockedLevels"], "2");
    EXPECT_EQ(ints["SelectedLevel"], "1") << "Next chose level 2";
    EXPECT_EQ(
        LoggedEvents(data, {"LevelPlay_", "LevelComplete_", "PauseBtn", "ResumeBtn", "NextBtn"}),
        (std::vector<std::string>{"LevelPlay_1", "PauseBtn", "ResumeBtn", "LevelComplete_1",
                                  "NextBtn"}));
}

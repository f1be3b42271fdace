// Level 1 played from outside: the built app runs headless, from the gameplay scene alone with
// an input timeline, or from the first scene replaying a recorded first launch; the stored
// progress and the analytics log afterwards tell what was finished.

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

}  // namespace

// On foot only, from the gameplay scene alone: the objective closed after the opening, then a
// long walk away from the shed. Nothing is paid or opened. (Finishing the level is the
// campaign bot's recorded run, LevelTimelinesRun.)
TEST(LevelOneRun, WalkingAboutFinishesNothing) {
    const fs::path data = apptest::FreshFolder("tillbrook-level-one");
    SeedPreferences(data);
    const std::string timeline =
        std::string(TILLBROOK_TEST_DATA) + "/levels/level01/walk-only.json";
    const apptest::Result r =
        apptest::RunApp({"run", "--headless", "--seconds", "80", "--data-dir", data.string(),
                         "--input", timeline, "--scene", "Gameplay"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Every scripted press found its button shown: the objective comes after the opening.
    EXPECT_EQ(r.output.find("input timeline"), std::string::npos) << r.output;

    std::map<std::string, std::string> ints = levelrun::StoredInts(data);
    EXPECT_EQ(ints["Coins"], std::to_string(kStartCoins));
    EXPECT_EQ(ints["UnlockedLevels"], "");
}

// A first launch played as a person plays it, pressing at screen positions with the ads and
// banners up: the campaign bot's recorded run (fresh-install-pause-next.json) from an empty
// data folder, with PAUSE pressed during level 1 and RESUME beside the pause panel's banner,
// then NEXT on the complete panel once its banner is back. Every press lands, the reward is
// stored and the player goes on to level 2. The recording stops on the level screen, mid-way
// through the bot's campaign, which the bot reports as not done (3); the replay ends with the
// recorded code, and with 4 at any divergence.
TEST(LevelOneRun, AFirstLaunchPausesFinishesAndGoesOnThroughTheScreen) {
    const fs::path data = apptest::FreshFolder("tillbrook-level-one-fresh");
    const std::string recording =
        std::string(TILLBROOK_TEST_DATA) + "/levels/level01/fresh-install-pause-next.json";
    const apptest::Result r =
        apptest::RunApp({"run", "--headless", "--data-dir", data.string(), "--replay", recording});
    ASSERT_EQ(r.exitCode, 3) << r.output;
    EXPECT_EQ(r.output.find("mismatch"), std::string::npos) << r.output;

    std::map<std::string, std::string> ints = levelrun::StoredInts(data);
    EXPECT_EQ(ints["Coins"], std::to_string(kFirstDailyPrize + kLevelOneReward));
    EXPECT_EQ(ints["UnlockedLevels"], "2");
    EXPECT_EQ(ints["SelectedLevel"], "1") << "Next chose level 2";
    EXPECT_EQ(
        LoggedEvents(data, {"LevelPlay_", "LevelComplete_", "PauseBtn", "ResumeBtn", "NextBtn"}),
        (std::vector<std::string>{"LevelPlay_1", "PauseBtn", "ResumeBtn", "LevelComplete_1",
                                  "NextBtn"}));
}

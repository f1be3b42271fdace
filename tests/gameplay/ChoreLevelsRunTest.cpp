// The on-foot chore levels played from outside: the built app runs the gameplay scene headless
// with a level chosen in the preferences and an input timeline (taps on the axe button,
// holds on the milk and well buttons); the coins and the unlocked levels stored afterwards
// tell whether the level was finished.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/PrefsConstants.h"
#include "tests/app/AppRunner.h"
#include "tests/gameplay/LevelRunKit.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStartCoins = 120;
constexpr int kLevelFiveReward = 600;
constexpr int kLevelTwelveReward = 800;

// A preference file as the game writes it: consent given, some coins saved up, a level
// chosen (0-based) with levels up to `unlocked` open.
void SeedPreferences(const fs::path& folder, int selected, int unlocked) {
    levelrun::SeedIntPreferences(folder, {{PrefsConstants::UserConsent, 1},
                                          {PrefsConstants::Coins, kStartCoins},
                                          {PrefsConstants::SelectedLevel, selected},
                                          {PrefsConstants::UnlockedLevels, unlocked}});
}

struct Play {
    const char* timeline;  // under tests/data/levels/
    int selected;          // 0-based level chosen
    int unlockedBefore;
    int coins;
    int unlockedAfter;
};

}  // namespace

TEST(ChoreLevelsRun, CuttingMilkingAndDrawingWaterFinishTheirLevels) {
    const Play plays[] = {
        // Split the log, milk the cow: the reward, and level 6 opens.
        {"level05/play.json", 4, 5, kStartCoins + kLevelFiveReward, 6},
        // Played again once further on: the reward again, nothing more opens.
        {"level05/play.json", 4, 8, kStartCoins + kLevelFiveReward, 8},
        // The wood alone finishes nothing.
        {"level05/wood-only.json", 4, 5, kStartCoins, 5},
        // The last level: the reward, and there is no level past it to open.
        {"level12/play.json", 11, 12, kStartCoins + kLevelTwelveReward, 12},
        // Let go of the well button early: the bucket stays down.
        {"level12/let-go.json", 11, 12, kStartCoins, 12},
    };
    for (const Play& play : plays) {
        SCOPED_TRACE(play.timeline + std::string(" from ") + std::to_string(play.unlockedBefore));
        const fs::path data = apptest::FreshFolder("tillbrook-chore-levels");
        SeedPreferences(data, play.selected, play.unlockedBefore);
        const std::string timeline = std::string(TILLBROOK_TEST_DATA) + "/levels/" + play.timeline;
        const apptest::Result r =
            apptest::RunApp({"run", "--headless", "--seconds", "60", "--data-dir", data.string(),
                             "--input", timeline, "--scene", "Gameplay"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // Every scripted tap, hold and release found its button shown (or held).
        EXPECT_EQ(r.output.find("input timeline"), std::string::npos) << r.output;

        std::map<std::string, std::string> ints = levelrun::StoredInts(data);
        EXPECT_EQ(ints[PrefsConstants::Coins], std::to_string(play.coins));
        EXPECT_EQ(ints[PrefsConstants::UnlockedLevels], std::to_string(play.unlockedAfter));
    }
}

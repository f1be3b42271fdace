// The tractor levels on the field (sowing, watering, growing, reaping, baling) played from
// outside: the built app runs the gameplay scene headless with a level chosen in the
// preferences and level 1's input timeline, as their fields share level 1's layout and start;
// the coins and the unlocked levels stored afterwards tell whether the level was finished.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/PrefsConstants.h"
#include "tests/app/AppRunner.h"
#include "tests/gameplay/LevelRunKit.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStartCoins = 120;

struct Play {
    const char* timeline;  // under tests/data/levels/
    int selected;          // 0-based level chosen
    int unlockedBefore;
    int coins;
    int unlockedAfter;
};

}  // namespace

TEST(FieldLevelsRun, DrivingTheToolOverTheWholeFieldFinishesTheLevel) {
    const Play plays[] = {
        // Level 2, sowing.
        {"level01/play.json", 1, 2, kStartCoins + 525, 3},
        // Level 3, watering.
        {"level01/play.json", 2, 3, kStartCoins + 550, 4},
        // Level 7, growing.
        {"level01/play.json", 6, 7, kStartCoins + 650, 8},
        // Level 8, reaping: played again once further on, nothing more opens.
        {"level01/play.json", 7, 10, kStartCoins + 675, 10},
        // Level 11, baling.
        {"level01/play.json", 10, 11, kStartCoins + 750, 12},
        // In the cab but never driven: the field stays as it was, the level unfinished.
        {"level01/walk-only.json", 10, 11, kStartCoins, 11},
    };
    for (const Play& play : plays) {
        SCOPED_TRACE(play.timeline + std::string(" on level ") + std::to_string(play.selected + 1));
        const fs::path data = apptest::FreshFolder("tillbrook-field-levels");
        levelrun::SeedIntPreferences(data, {{PrefsConstants::UserConsent, 1},
                                            {PrefsConstants::Coins, kStartCoins},
                                            {PrefsConstants::SelectedLevel, play.selected},
                                            {PrefsConstants::UnlockedLevels, play.unlockedBefore}});
        const std::string timeline = std::string(TILLBROOK_TEST_DATA) + "/levels/" + play.timeline;
        const apptest::Result r =
            apptest::RunApp({"run", "--headless", "--seconds", "60", "--data-dir", data.string(),
                             "--input", timeline, "--scene", "Gameplay"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // Every scripted press found its button shown.
        EXPECT_EQ(r.output.find("input timeline"), std::string::npos) << r.output;

        std::map<std::string, std::string> ints = levelrun::StoredInts(data);
        EXPECT_EQ(ints[PrefsConstants::Coins], std::to_string(play.coins));
        EXPECT_EQ(ints[PrefsConstants::UnlockedLevels], std::to_string(play.unlockedAfter));
    }
}

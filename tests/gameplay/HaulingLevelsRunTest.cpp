// The hauling levels (goods, animals on horseback, crops, the carnival stalls) played from outside:
// the built app runs the gameplay scene headless with a level chosen in the preferences and that
// level's input timeline; the coins and the unlocked levels stored afterwards tell whether the load
// reached the end of its route.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/PrefsConstants.h"
#include "tests/app/AppRunner.h"
#include "tests/gameplay/LevelRunKit.h"

namespace {

constexpr int kStartCoins = 120;

struct Play {
    const char* timeline;  // under tests/data/levels/
    int selected;          // 0-based level chosen
    int unlockedBefore;
    int coins;
    int unlockedAfter;
};

}  // namespace

TEST(HaulingLevelsRun, BringingTheLoadToTheLastCheckpointFinishesTheLevel) {
    const Play plays[] = {
        // Level 4, goods to the barn.
        {"level04/play.json", 3, 4, kStartCoins + 550, 5},
        // Loaded at the goods but stopped short of the barn: unfinished.
        {"level04/to-the-goods.json", 3, 4, kStartCoins, 4},
        // Level 6, on horseback: the cows from the meadow to the pen.
        {"level06/play.json", 5, 6, kStartCoins + 600, 7},
        // Ridden out to the cows and left there: unfinished.
        {"level06/to-the-cows.json", 5, 6, kStartCoins, 6},
        // Level 9, crops to the market.
        {"level09/play.json", 8, 9, kStartCoins + 675, 10},
        // Loaded at the bales but rolled to a stop before the market: unfinished.
        {"level09/to-the-crops.json", 8, 9, kStartCoins, 9},
        // Level 10, a crate to each carnival stall.
        {"level10/play.json", 9, 10, kStartCoins + 725, 11},
        // Braked after the second stall, one crate still aboard: unfinished.
        {"level10/two-stalls.json", 9, 10, kStartCoins, 10},
    };
    for (const Play& play : plays) {
        SCOPED_TRACE(play.timeline + std::string(" on level ") + std::to_string(play.selected + 1));
        const auto data = apptest::FreshFolder("tillbrook-hauling-levels");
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

// The on-foot chore levels played from outside: the built app runs the gameplay scene headless
// with a level chosen in the preferences and an input timeline (taps on the axe button,
// holds on the milk and well buttons); the coins and the unlocked levels stored afterwards
// tell whether the level was finished.

#include <gtest/gtest.h>

#include "tests/gameplay/LevelRunKit.h"

namespace {

constexpr int kLevelFiveReward = 600;
constexpr int kLevelTwelveReward = 800;

}  // namespace

using levelrun::kStartCoins;
using levelrun::Play;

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
    for (const Play& play : plays)
        levelrun::PlayFromTheGameplayScene(play, "tillbrook-chore-levels");
}

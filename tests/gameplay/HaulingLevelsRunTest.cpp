// The hauling levels (goods, animals on horseback, crops, the carnival stalls) played from outside:
// the built app runs the gameplay scene headless with a level chosen in the preferences and that
// level's input timeline; the coins and the unlocked levels stored afterwards tell whether the load
// reached the end of its route.

#include <gtest/gtest.h>

#include "tests/gameplay/LevelRunKit.h"

using levelrun::kStartCoins;
using levelrun::Play;

TEST(HaulingLevelsRun, BringingTheLoadToTheLastCheckpointFinishesTheLevel) {
    const Play plays[] = {
        // Level 4, goods to the barn.
        {"level04/play.json", 3, 4, kStartCoins + 550, 5},
        // Loaded at the goods but stopped short of the barn: unfinished.
        {"level04/to-the-goods.json", 3, 4, kStartCoins, 4},
        // Level 6, on horseback: through the opening and out to the meadow, no cow gathered:
        // unfinished.
        {"level06/to-the-meadow.json", 5, 6, kStartCoins, 6},
        // Level 9, crops to the market.
        {"level09/play.json", 8, 9, kStartCoins + 675, 10},
        // Loaded at the bales but rolled to a stop before the market: unfinished.
        {"level09/to-the-crops.json", 8, 9, kStartCoins, 9},
        // Level 10, the carnival: through the opening, then short of the tractor: unfinished.
        {"level10/short-of-the-tractor.json", 9, 10, kStartCoins, 10},
    };
    for (const Play& play : plays)
        levelrun::PlayFromTheGameplayScene(play, "tillbrook-hauling-levels");
}

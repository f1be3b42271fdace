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
        // Level 4: in the tractor and driven off before any load is aboard: unfinished.
        {"level04/to-the-goods.json", 3, 4, kStartCoins, 4},
        // Level 6, on horseback: through the opening and out to the meadow, no cow gathered:
        // unfinished.
        {"level06/to-the-meadow.json", 5, 6, kStartCoins, 6},
        // Level 9: the trailer hitched at the shed, the farmer never in the tractor: unfinished.
        {"level09/to-the-trailer.json", 8, 9, kStartCoins, 9},
        // Level 10, the carnival: through the opening, then short of the tractor: unfinished.
        {"level10/short-of-the-tractor.json", 9, 10, kStartCoins, 10},
    };
    for (const Play& play : plays)
        levelrun::PlayFromTheGameplayScene(play, "tillbrook-hauling-levels");
}

// Goods and crops not delivered in time: the countdown runs out, the trader packs up (the
// level's fail sequence) and the failure panel shows, its Home press found by the timeline;
// nothing is paid or unlocked.
TEST(HaulingLevelsRun, LettingTheCountdownRunOutFailsTheDelivery) {
    const Play plays[] = {
        {"level04/time-out.json", 3, 4, kStartCoins, 4},
        {"level09/time-out.json", 8, 9, kStartCoins, 9},
    };
    for (const Play& play : plays)
        levelrun::PlayFromTheGameplayScene(play, "tillbrook-hauling-time-out", 250);
}

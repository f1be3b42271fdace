// The tractor levels on the field (sowing, reaping, baling) played from
// outside: the built app runs the gameplay scene headless with a level chosen in the
// preferences and level 1's input timeline, as their fields share level 1's layout and start;
// the coins and the unlocked levels stored afterwards tell whether the level was finished.

#include <gtest/gtest.h>

#include "tests/gameplay/LevelRunKit.h"

using levelrun::kStartCoins;
using levelrun::Play;

TEST(FieldLevelsRun, DrivingTheToolOverTheWholeFieldFinishesTheLevel) {
    const Play plays[] = {
        // Level 2, sowing.
        {"level01/play.json", 1, 2, kStartCoins + 525, 3},
        // Level 8, reaping: played again once further on, nothing more opens.
        {"level01/play.json", 7, 10, kStartCoins + 675, 10},
        // Level 11, baling.
        {"level01/play.json", 10, 11, kStartCoins + 750, 12},
        // In the cab but never driven: the field stays as it was, the level unfinished.
        {"level01/walk-only.json", 10, 11, kStartCoins, 11},
    };
    for (const Play& play : plays)
        levelrun::PlayFromTheGameplayScene(play, "tillbrook-field-levels");
}

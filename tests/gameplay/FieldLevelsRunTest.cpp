// The tractor levels on the field (watering, growing, reaping, baling) played from
// outside: the built app runs the gameplay scene headless with a level chosen in the
// preferences and level 1's input timeline, as their fields share level 1's layout and start;
// the coins and the unlocked levels stored afterwards tell whether the level was finished.

#include <gtest/gtest.h>

#include "tests/gameplay/LevelRunKit.h"

using levelrun::kStartCoins;
using levelrun::Play;

TEST(FieldLevelsRun, DrivingTheToolOverTheWholeFieldFinishesTheLevel) {
    const Play plays[] = {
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
    for (const Play& play : plays)
        levelrun::PlayFromTheGameplayScene(play, "tillbrook-field-levels");
}

// The tractor levels on the field played from outside, for what does not finish them: the
// built app runs the gameplay scene headless with a level chosen in the preferences and a
// short input timeline; the coins and the unlocked levels stored afterwards tell whether the
// level was finished. (Finishing each level is LevelTimelinesRun's.)

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/PrefsConstants.h"
#include "tests/app/AppRunner.h"
#include "tests/gameplay/LevelRunKit.h"

using levelrun::kStartCoins;
using levelrun::Play;

TEST(FieldLevelsRun, SittingInTheCabWithoutDrivingFinishesNothing) {
    const Play plays[] = {
        // In the cab but never driven: the baler never hitched, the hay unbaled, the level
        // unfinished.
        {"level11/cab-only.json", 10, 11, kStartCoins, 11},
    };
    for (const Play& play : plays)
        levelrun::PlayFromTheGameplayScene(play, "tillbrook-field-levels");
}

// Standing idle through level 8's countdown: the fail sequence plays and hands over to the
// fail panel, whose home button the timeline presses; nothing is paid, nothing opens.
TEST(FieldLevelsRun, RunningOutOfTimeEndsInTheFailPanel) {
    const std::filesystem::path data = apptest::FreshFolder("tillbrook-field-levels-fail");
    levelrun::SeedIntPreferences(data, {{PrefsConstants::UserConsent, 1},
                                        {PrefsConstants::Coins, kStartCoins},
                                        {PrefsConstants::SelectedLevel, 7},
                                        {PrefsConstants::UnlockedLevels, 8}});
    const std::string timeline =
        std::string(TILLBROOK_TEST_DATA) + "/levels/level08/idle-until-dark.json";
    const apptest::Result r =
        apptest::RunApp({"run", "--headless", "--seconds", "242", "--data-dir", data.string(),
                         "--input", timeline, "--scene", "Gameplay"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("input timeline"), std::string::npos) << r.output;
    std::map<std::string, std::string> ints = levelrun::StoredInts(data);
    EXPECT_EQ(ints[PrefsConstants::Coins], std::to_string(kStartCoins));
    EXPECT_EQ(ints[PrefsConstants::UnlockedLevels], "8");
    std::filesystem::remove_all(data);
}

/*
 * Runs a PreferenceSeed component through one world step and checks what it leaves in the global
 * preferences. Both overwrite modes start with Coins at 5, so the seed's 900 wins only when
 * overwriting, while keys that were absent are written either way.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/prefs/PreferenceSeed.h"
#include "platform/prefs/Preferences.h"

using namespace platform;

TEST(PreferenceSeed, WritesOnStartKeepingExistingKeysUnlessOverwriting) {
    for (bool overwrite : {false, true}) {
        // Drops what the previous pass stored; otherwise UnlockedLevels would already exist in the
        // second pass and the check before the step would fail.
        InstallPreferences(nullptr);
        Preferences().SetInt("Coins", 5);
        World world;
        auto* seed = world.CreateObject("seed")->AddComponent<PreferenceSeed>();
        seed->Ints = {{"Coins", 900}, {"UnlockedLevels", 12}};
        seed->Floats = {{"Music", 0.0f}};
        seed->Strings = {{"Name", "hay"}};
        seed->Overwrite = overwrite;
        EXPECT_FALSE(Preferences().HasKey("UnlockedLevels"));  // nothing before Start
        world.Step(1.0 / 60.0);
        EXPECT_EQ(Preferences().GetInt("Coins", 0), overwrite ? 900 : 5);
        EXPECT_EQ(Preferences().GetInt("UnlockedLevels", 0), 12);
        EXPECT_EQ(Preferences().GetFloat("Music", 1), 0.0f);
        EXPECT_EQ(Preferences().GetString("Name", ""), "hay");
    }
    InstallPreferences(nullptr);
}

// A replay's check of the stored preferences follows the store, whether a write went into the
// file or still waits in memory, and gives the same answer again while nothing changed.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "app/SessionRecorder.h"
#include "platform/core/World.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;
using platform::Preferences;

TEST(StateDigester, PreferencesCheckFollowsWrittenAndWaitingValues) {
    const fs::path folder =
        fs::temp_directory_path() / ("tillbrook-digester-" + std::to_string(getpid()));
    fs::remove_all(folder);
    double now = 0;
    platform::SqlitePreferenceStore::Options options;
    options.floatWriteInterval = 1.0;
    options.clock = [&] { return now; };
    platform::InstallPreferences(
        std::make_unique<platform::SqlitePreferenceStore>(folder, options));
    Preferences().SetInt("Coins", 5);
    Preferences().SetFloat("Music", 0.5f);

    platform::World world;
    app::StateDigester digester(folder);
    const std::string first = digester.Take(world).prefs;
    EXPECT_EQ(digester.Take(world).prefs, first) << "nothing changed";

    Preferences().SetInt("Coins", 7);  // into the file at once
    const std::string seven = digester.Take(world).prefs;
    EXPECT_NE(seven, first);
    Preferences().SetInt("Coins", 5);
    EXPECT_EQ(digester.Take(world).prefs, first) << "the same values, the same check";

    now = 0.25;
    Preferences().SetFloat("Music", 0.25f);  // within the interval: waits in memory
    const std::string waiting = digester.Take(world).prefs;
    EXPECT_NE(waiting, first);
    EXPECT_EQ(digester.Take(world).prefs, waiting);
    Preferences().SetFloat("Music", 0.5f);
    EXPECT_EQ(digester.Take(world).prefs, first);

    platform::InstallPreferences(nullptr);
    fs::remove_all(folder);
}

}  // namespace

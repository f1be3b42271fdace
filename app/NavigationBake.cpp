/*
 * Runs the gameplay scene headless for one level after another while the navigation cache records,
 * then writes what was recorded to a single file. Recording is switched on before the first
 * session and the file is written after the last, so the tiles of the levels gather in that shared
 * cache. Each level gets a freshly seeded store in a temporary folder, which its session then uses
 * as its data folder.
 */
#include "app/NavigationBake.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/GameSession.h"
#include "core/PrefsConstants.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavTileCache.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/SqlitePreferenceStore.h"

namespace app {

namespace {

constexpr const char* kGameplayScene = "Gameplay";
constexpr double kFrameTime = 1.0 / 60.0;
// Long enough for the ground a level switches on at its start; a mesh still catching up
// after this is left to build in play.
constexpr double kLeastSeconds = 3;
constexpr double kMostSeconds = 40;

// A store as a player's who has just opened `level`.
void SeedStore(const std::filesystem::path& folder, int level) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    platform::InstallPreferences(std::make_unique<platform::SqlitePreferenceStore>(folder));
    platform::PreferenceStore& prefs = platform::Preferences();
    prefs.SetInt(PrefsConstants::UserConsent, 1);
    // The selected level is stored counting from zero, the unlocked levels from one: level 3 gives
    // 2 and 3.
    prefs.SetInt(PrefsConstants::SelectedLevel, level - 1);
    prefs.SetInt(PrefsConstants::UnlockedLevels, level);
    // The store is installed just long enough to write these values, then taken out again, so that
    // the session starts from the folder alone.
    platform::InstallPreferences(nullptr);
}

}  // namespace

int BakeNavigation(const std::string& file) {
    platform::navcache::Record(true);
    // The process id keeps two bakes running at once out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tillbrook-bake-" + std::to_string(getpid()));
    for (int level = 1; level <= PrefsConstants::TotalLevels; ++level) {
        SeedStore(folder, level);
        RunOptions options;
        options.headless = true;
        options.dataDir = folder.string();
        options.scene = kGameplayScene;
        int code = 0;
        {
            // The enclosing block ends the session before the store is uninstalled below it.
            GameSession session;
            if (!session.Open(options, code)) {
                std::fprintf(stderr, "tillbrook: bake-navigation: level %d does not load\n", level);
                std::filesystem::remove_all(folder);
                return 1;
            }
            platform::World& world = session.World();
            while (!world.QuitRequested() && world.Clock().time < kMostSeconds &&
                   (world.Clock().time < kLeastSeconds || !platform::NavMesh::UpToDate()))
                world.Step(kFrameTime);
        }
        platform::InstallPreferences(nullptr);
    }
    std::filesystem::remove_all(folder);
    std::string error;
    if (!platform::navcache::Write(file, &error)) {
        std::fprintf(stderr, "tillbrook: bake-navigation: %s\n", error.c_str());
        return 1;
    }
    std::printf("bake-navigation: %d tiles built into %s\n", platform::navcache::Misses(),
                file.c_str());
    return 0;
}

}  // namespace app

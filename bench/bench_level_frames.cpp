// Every level of the game played through its input timeline, in this process, as the app
// runs it headless: the packaged gameplay scene, the player's preferences in a fresh data
// folder, the embedded file host, physics, navigation, HTTP, the ad and analytics
// simulators. Each World::Step is timed on its own, and every heap allocation of the frame's
// thread is counted at malloc (Bullet's, SQLite's and the C++ runtime's included).
//
// Figures against targets:
//   - the longest frame of any level: at most 2 ms;
//   - the median frame of the busiest level (the highest median): at most 0.05 ms;
//   - allocations per frame after each level's first second: 0;
//   - the gameplay scene's load, request to the end of the first frame: at most 5 ms
//     (the first level's, in a fresh process: nothing loaded yet).
// Each level must also be won (coins paid out), so a level that stalls cannot pass for a
// cheap one. Exits 1 on any miss.
//
// To see where a measured frame allocates: break on MallocWhileMeasuring in gdb (run with
// TILLBROOK_TRACE_MALLOC=1). TILLBROOK_LEVEL=N plays level N alone.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/MallocCounter.h"
#include "core/PrefsConstants.h"
#include "platform/core/Paths.h"
#include "platform/core/PlatformSettings.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/input/InputSystem.h"
#include "platform/input/InputTimeline.h"
#include "platform/navigation/NavMesh.h"
#include "platform/net/HttpRequest.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"

namespace {

constexpr double kFrameTime = 1.0 / 60.0;
constexpr double kLevelSeconds = 60;  // as the level tests play them
constexpr int kFirstSecondFrames = 60;
constexpr int kStartCoins = 120;

constexpr double kTargetMaxFrameMs = 2.0;
constexpr double kTargetBusiestMedianMs = 0.05;
constexpr double kTargetAllocationsPerFrame = 0;
constexpr double kTargetLoadMs = 5.0;

// The timeline each level is won with (the field levels share the first level's rows).
struct LevelPlay {
    int level;  // 1-based
    const char* timeline;
};
constexpr LevelPlay kPlays[] = {
    {1, "level01/play.json"},  {2, "level01/play.json"},  {3, "level01/play.json"},
    {4, "level04/play.json"},  {5, "level05/play.json"},  {6, "level06/play.json"},
    {7, "level01/play.json"},  {8, "level01/play.json"},  {9, "level09/play.json"},
    {10, "level10/play.json"}, {11, "level01/play.json"}, {12, "level12/play.json"},
};

struct LevelFigures {
    double loadMs = 0;   // load request to the end of the first frame
    double sceneMs = 0;  // of which the scene itself: read, checked, built
    double maxFrameMs = 0;
    int maxFrameIndex = 0;
    double medianFrameMs = 0;
    double meanFrameMs = 0;
    double allocationsPerFrame = 0;
    uint64_t allocations = 0;
    int coinsAfter = 0;
    std::string error;
};

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

bool SeedPreferences(const std::filesystem::path& folder, int selected, std::string& error) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    sqlite3* db = nullptr;
    if (sqlite3_open((folder / "prefs.sqlite3").c_str(), &db) != SQLITE_OK) {
        error = "cannot create the preference file";
        sqlite3_close(db);
        return false;
    }
    const std::string sql =
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
        "INSERT INTO prefs VALUES('" +
        std::string(PrefsConstants::UserConsent) + "','int',1);" + "INSERT INTO prefs VALUES('" +
        PrefsConstants::Coins + "','int'," + std::to_string(kStartCoins) + ");" +
        "INSERT INTO prefs VALUES('" + PrefsConstants::SelectedLevel + "','int'," +
        std::to_string(selected) + ");" + "INSERT INTO prefs VALUES('" +
        PrefsConstants::UnlockedLevels + "','int'," + std::to_string(selected + 1) + ");";
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) error = "cannot seed the preference file";
    return ok;
}

LevelFigures PlayLevel(const LevelPlay& play, const std::filesystem::path& folder) {
    LevelFigures f;
    if (!SeedPreferences(folder, play.level - 1, f.error)) return f;
    platform::SetDataFolder(folder);
    platform::InstallPreferences(std::make_unique<platform::SqlitePreferenceStore>(folder));
    auto timeline = platform::InputTimeline::LoadFile(
        std::filesystem::path(TILLBROOK_SOURCE_DIR) / "tests/data/levels" / play.timeline,
        &f.error);
    if (!timeline) return f;

    platform::SceneLibrary scenes(platform::PackageRoot());
    {
        platform::World world;
        world.SetSceneSource(&scenes);
        platform::InstallInput(world, nullptr,
                               std::make_shared<platform::InputTimeline>(std::move(*timeline)));
        platform::InstallPhysics(world);
        platform::InstallNavigation(world);
        platform::InstallHttp(world, platform::HttpDelivery::NextFrame);
        platform::InstallAdSimulators(world);
        platform::InstallAnalyticsSdk(world);

        const auto loadStart = std::chrono::steady_clock::now();
        if (!world.LoadSceneNow("Gameplay")) {
            f.error = "the gameplay scene does not load";
            return f;
        }
        const auto loaded = std::chrono::steady_clock::now();
        world.Step(kFrameTime);
        f.loadMs = Ms(std::chrono::steady_clock::now() - loadStart);
        f.sceneMs = Ms(loaded - loadStart);

        const int frames = static_cast<int>(kLevelSeconds / kFrameTime + 0.5) - 1;
        std::vector<double> times(static_cast<size_t>(frames));
        const bool trace = std::getenv("TILLBROOK_TRACE_MALLOC") != nullptr;
        bench::MallocCounts before{};
        for (int i = 0; i < frames && !world.QuitRequested(); ++i) {
            if (i == kFirstSecondFrames) {
                bench::TraceMallocs(trace);
                bench::CountMallocs(true);
                before = bench::MallocTotals();
            }
            const int builds = platform::NavMesh::BuildCount();
            const int tiles = platform::NavMesh::TileBuildCount();
            const auto t0 = std::chrono::steady_clock::now();
            world.Step(kFrameTime);
            const double ms = Ms(std::chrono::steady_clock::now() - t0);
            times[static_cast<size_t>(i)] = ms;
            if (ms > kTargetMaxFrameMs)
                std::printf("  level %d frame %d: %.3f ms, %d navigation updates, %d of %d tiles\n",
                            play.level, i + 2, ms, platform::NavMesh::BuildCount() - builds,
                            platform::NavMesh::TileBuildCount() - tiles,
                            platform::NavMesh::TileCount());
        }
        bench::CountMallocs(false);
        bench::TraceMallocs(false);
        f.allocations = bench::MallocTotals().allocations - before.allocations;
        f.allocationsPerFrame =
            static_cast<double>(f.allocations) / std::max(1, frames - kFirstSecondFrames);

        const auto worst = std::max_element(times.begin(), times.end());
        f.maxFrameMs = *worst;
        f.maxFrameIndex = static_cast<int>(worst - times.begin()) + 2;
        double sum = 0;
        for (double t : times) sum += t;
        f.meanFrameMs = sum / static_cast<double>(times.size());
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        f.medianFrameMs = times[times.size() / 2];
        f.coinsAfter = platform::Preferences().GetInt(PrefsConstants::Coins, 0);
    }
    platform::InstallPreferences(nullptr);
    return f;
}

}  // namespace

int main() {
    platform::Device::Headless(true);
    platform::Device::ScreenSize(1280, 720);
    platform::PlatformSettings::Install(nlohmann::json::object());
    std::string error;
    if (!platform::FileHost::Install(platform::FileHost::kEmbedded, &error))
        std::fprintf(stderr, "bench_level_frames: %s\n", error.c_str());

    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tillbrook-bench-levels-" + std::to_string(getpid()));
    std::printf("%-6s %-20s %9s %9s %9s %9s %9s %11s %7s\n", "level", "timeline", "load_ms",
                "scene_ms", "max_ms", "median_ms", "mean_ms", "allocs/frm", "coins");
    bool ok = true;
    double worstMax = 0, busiestMedian = 0, worstAllocs = 0, firstLoad = 0;
    int worstLevel = 0, busiestLevel = 0, allocLevel = 0;
    // TILLBROOK_LEVEL=N plays level N alone (for a profiler).
    const char* only = std::getenv("TILLBROOK_LEVEL");
    for (const LevelPlay& play : kPlays) {
        if (only && std::atoi(only) != play.level) continue;
        const LevelFigures f = PlayLevel(play, folder);
        if (!f.error.empty()) {
            std::printf("level %d: %s: FAIL\n", play.level, f.error.c_str());
            ok = false;
            continue;
        }
        std::printf("%-6d %-20s %9.3f %9.3f %9.3f %9.4f %9.4f %11.3f %7d   (worst frame %d)\n",
                    play.level, play.timeline, f.loadMs, f.sceneMs, f.maxFrameMs, f.medianFrameMs,
                    f.meanFrameMs, f.allocationsPerFrame, f.coinsAfter, f.maxFrameIndex);
        if (f.coinsAfter <= kStartCoins) {
            std::printf("level %d: not won (coins %d): FAIL\n", play.level, f.coinsAfter);
            ok = false;
        }
        if (play.level == kPlays[0].level) firstLoad = f.loadMs;
        if (f.maxFrameMs > worstMax) worstMax = f.maxFrameMs, worstLevel = play.level;
        if (f.medianFrameMs > busiestMedian)
            busiestMedian = f.medianFrameMs, busiestLevel = play.level;
        if (f.allocationsPerFrame > worstAllocs)
            worstAllocs = f.allocationsPerFrame, allocLevel = play.level;
    }
    std::filesystem::remove_all(folder);

    auto verdict = [&](const char* what, double figure, const char* unit, double target,
                       int level) {
        const bool pass = figure <= target;
        std::printf("%s: %.4g %s (level %d) (target at most %.4g %s): %s\n", what, figure, unit,
                    level, target, unit, pass ? "PASS" : "FAIL");
        ok = ok && pass;
    };
    verdict("longest frame of any level", worstMax, "ms", kTargetMaxFrameMs, worstLevel);
    verdict("median frame of the busiest level", busiestMedian, "ms", kTargetBusiestMedianMs,
            busiestLevel);
    verdict("allocations per frame after the first second", worstAllocs, "per frame",
            kTargetAllocationsPerFrame, allocLevel);
    verdict("gameplay scene load to the end of its first frame", firstLoad, "ms", kTargetLoadMs,
            kPlays[0].level);
    return ok ? 0 : 1;
}

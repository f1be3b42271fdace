// Every level of the game played in this process from its recorded bot run
// (tests/data/levels/levelNN/finish.json), replayed through the app's own session as
// `tillbrook run --headless --replay` replays it: from the first scene through the menus into
// the level and on to the recording's end, over the store the recording started from. Each
// World::Step is timed on its own, and every heap allocation of the frame's thread is counted
// at malloc (Bullet's, SQLite's and the C++ runtime's included). The replay's own checks of
// the world (once a second) are left out of the time and the counts.
//
// Figures against targets, over the frames of the gameplay scene:
//   - the longest frame of any level: at most 2 ms;
//   - the median frame of the busiest level (the highest median): at most 0.05 ms;
//   - allocations per frame after the level's first second: 0;
//   - the gameplay scene's load, the frame that loads it and its first frame: at most 5 ms
//     (the slowest level's).
// Each replay must follow its recording to the end (the same world, store and analytics at
// every check) and leave the level won, so a level that stalls cannot pass for a cheap one.
// Exits 1 on any miss.
//
// To see where a measured frame allocates: break on MallocWhileMeasuring in gdb (run with
// TILLBROOK_TRACE_MALLOC=1). TILLBROOK_LEVEL=N plays level N alone.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "bench/LevelRecordings.h"
#include "bench/MallocCounter.h"
#include "core/PrefsConstants.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/prefs/Preferences.h"

namespace {

constexpr const char* kGameplayScene = "Gameplay";
constexpr int kFirstSecondFrames = 60;

constexpr double kTargetMaxFrameMs = 2.0;
constexpr double kTargetBusiestMedianMs = 0.05;
constexpr double kTargetAllocationsPerFrame = 0;
constexpr double kTargetLoadMs = 5.0;

using Clock = std::chrono::steady_clock;

struct LevelFigures {
    double loadMs = 0;  // the frame that loads the gameplay scene and its first frame
    double maxFrameMs = 0;
    int maxFrameIndex = 0;  // frames into the gameplay scene
    double medianFrameMs = 0;
    double meanFrameMs = 0;
    int frames = 0;  // in the gameplay scene
    double allocationsPerFrame = 0;
    uint64_t allocations = 0;
    std::string error;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

LevelFigures PlayLevel(int level, const std::filesystem::path& folder) {
    LevelFigures f;
    if (!bench::SeedLevelStore(folder, level)) {
        f.error = "cannot seed the data folder";
        return f;
    }
    app::RunOptions options;
    options.headless = true;
    options.dataDir = folder.string();
    options.replayFile = bench::LevelRecording(level).string();

    std::vector<double> times;
    times.reserve(1 << 16);
    const bool trace = std::getenv("TILLBROOK_TRACE_MALLOC") != nullptr;
    bench::MallocCounts counted{};
    int countedFrames = 0;
    int code = 0;
    {
        app::GameSession session;
        if (!session.Open(options, code)) {
            f.error = "the replay does not start (exit " + std::to_string(code) + ")";
            return f;
        }
        platform::World& world = session.World();
        // The replay's checks: neither timed nor counted.
        bool countingBeforeCheck = false;
        Clock::time_point checkStart;
        Clock::duration checkTime{};
        session.Replay()->OnCheck([&](bool starting) {
            if (starting) {
                countingBeforeCheck = bench::mallocdetail::counting;
                bench::CountMallocs(false);
                checkStart = Clock::now();
            } else {
                checkTime += Clock::now() - checkStart;
                bench::CountMallocs(countingBeforeCheck);
            }
        });

        uint64_t loads = world.SceneLoadCount();
        int inGameplay = -1;  // frames since the gameplay scene's load; -1 outside it
        double loadFrameMs = 0;
        bench::MallocCounts before{};
        auto stopCounting = [&] {
            if (!bench::mallocdetail::counting) return;
            bench::CountMallocs(false);
            bench::TraceMallocs(false);
            const bench::MallocCounts now = bench::MallocTotals();
            counted.allocations += now.allocations - before.allocations;
        };
        while (!world.QuitRequested()) {
            if (inGameplay == kFirstSecondFrames) {
                bench::TraceMallocs(trace);
                bench::CountMallocs(true);
                before = bench::MallocTotals();
            }
            const double step = session.NextFrameTime();
            checkTime = {};
            const int builds = platform::NavMesh::BuildCount();
            const int tiles = platform::NavMesh::TileBuildCount();
            const auto t0 = Clock::now();
            world.Step(step);
            const double ms = Ms(Clock::now() - t0 - checkTime);
            if (bench::mallocdetail::counting) ++countedFrames;

            if (world.SceneLoadCount() != loads) {
                // This frame ended in a scene load.
                loads = world.SceneLoadCount();
                stopCounting();
                const bool gameplay = world.ActiveSceneName() == kGameplayScene;
                inGameplay = gameplay ? 0 : -1;
                loadFrameMs = ms;
                continue;
            }
            if (inGameplay < 0) continue;
            if (inGameplay++ == 0) {
                f.loadMs = std::max(f.loadMs, loadFrameMs + ms);
                continue;
            }
            times.push_back(ms);
            if (ms > kTargetMaxFrameMs)
                std::printf(
                    "  level %d frame %d of the level: %.3f ms, %d navigation updates, %d "
                    "of %d tiles\n",
                    level, inGameplay, ms, platform::NavMesh::BuildCount() - builds,
                    platform::NavMesh::TileBuildCount() - tiles, platform::NavMesh::TileCount());
        }
        stopCounting();
        code = session.Finish(world.ExitCode());
    }
    platform::InstallPreferences(nullptr);
    if (code != 0) {
        f.error = "the replay did not follow its recording (exit " + std::to_string(code) + ")";
        return f;
    }
    if (times.empty()) {
        f.error = "the gameplay scene never ran";
        return f;
    }
    if (!bench::LevelWon(folder, level)) {
        f.error = "the level was not won";
        return f;
    }
    f.frames = static_cast<int>(times.size());
    f.allocations = counted.allocations;
    f.allocationsPerFrame = static_cast<double>(f.allocations) / std::max(1, countedFrames);
    const auto worst = std::max_element(times.begin(), times.end());
    f.maxFrameMs = *worst;
    f.maxFrameIndex = static_cast<int>(worst - times.begin()) + 2;
    double sum = 0;
    for (double t : times) sum += t;
    f.meanFrameMs = sum / static_cast<double>(times.size());
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    f.medianFrameMs = times[times.size() / 2];
    return f;
}

}  // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tillbrook-bench-levels-" + std::to_string(getpid()));
    std::printf("%-6s %7s %9s %9s %9s %9s %11s %11s\n", "level", "frames", "load_ms", "max_ms",
                "median_ms", "mean_ms", "allocs", "allocs/frm");
    bool ok = true;
    double worstMax = 0, busiestMedian = 0, worstAllocs = 0, worstLoad = 0;
    int worstLevel = 0, busiestLevel = 0, allocLevel = 0, loadLevel = 0;
    // TILLBROOK_LEVEL=N plays level N alone (for a profiler).
    const char* only = std::getenv("TILLBROOK_LEVEL");
    for (int level = 1; level <= PrefsConstants::TotalLevels; ++level) {
        if (only && std::atoi(only) != level) continue;
        const LevelFigures f = PlayLevel(level, folder);
        if (!f.error.empty()) {
            std::printf("level %d: %s: FAIL\n", level, f.error.c_str());
            ok = false;
            continue;
        }
        std::printf("%-6d %7d %9.3f %9.3f %9.4f %9.4f %11llu %11.3f   (worst frame %d)\n", level,
                    f.frames, f.loadMs, f.maxFrameMs, f.medianFrameMs, f.meanFrameMs,
                    static_cast<unsigned long long>(f.allocations), f.allocationsPerFrame,
                    f.maxFrameIndex);
        if (f.maxFrameMs > worstMax) worstMax = f.maxFrameMs, worstLevel = level;
        if (f.medianFrameMs > busiestMedian) busiestMedian = f.medianFrameMs, busiestLevel = level;
        if (f.allocationsPerFrame > worstAllocs)
            worstAllocs = f.allocationsPerFrame, allocLevel = level;
        if (f.loadMs > worstLoad) worstLoad = f.loadMs, loadLevel = level;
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
    verdict("gameplay scene load to the end of its first frame", worstLoad, "ms", kTargetLoadMs,
            loadLevel);
    return ok ? 0 : 1;
}

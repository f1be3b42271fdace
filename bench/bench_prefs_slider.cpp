// A settings slider dragged for 20 s: every frame writes the music volume through
// StaticVariables (the process-wide SqlitePreferenceStore on a real file) and reads it back,
// as the settings panel does. The figure is what that costs a frame, the store's turns at
// the file included; a synced progress write is timed beside it for comparison.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/CountingAllocator.h"
#include "bench/VerdictReporter.h"
#include "core/StaticVariables.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWarmUpFrames = 120;
constexpr int kMeasuredFrames = 1200;
constexpr double kFrameTime = 1.0 / 60.0;
constexpr double kTargetMeanMicroseconds = 10;
constexpr double kTargetWorstMicroseconds = 1000;
constexpr double kTargetAllocationsPerFrame = 0;

// A data folder of its own, removed afterwards.
class DataFolder {
public:
    DataFolder() {
        std::string pattern = (fs::temp_directory_path() / "tillbrook-bench-prefs-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~DataFolder() {
        platform::InstallPreferences(nullptr);
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The game's frame clock: the store's turns follow frames, not how fast this loop runs.
double gNow = 0;

void Install(const fs::path& folder) {
    platform::InstallPreferences(std::make_unique<platform::SqlitePreferenceStore>(
        folder, platform::SqlitePreferenceStore::Options{.clock = [] { return gNow; }}));
}

// The music volume in the file, as another program sees it.
double VolumeOnFile(const fs::path& folder) {
    sqlite3* db = nullptr;
    double volume = -1;
    const fs::path file = folder / platform::SqlitePreferenceStore::kFileName;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, "SELECT value FROM prefs WHERE key = 'Music'",
            [](void* out, int, char** values, char**) {
                *static_cast<double*>(out) = values[0] ? std::atof(values[0]) : -1;
                return 0;
            },
            &volume, nullptr);
    }
    sqlite3_close(db);
    return volume;
}

float SliderFrame(int frame) {
    gNow += kFrameTime;
    const float value = float(frame % 1000) / 1000;  // a slow sweep, a new value every frame
    StaticVariables::Music(value);
    return StaticVariables::Music();
}

void BM_SliderFrame(benchmark::State& state) {
    DataFolder folder;
    Install(folder.path());
    int frame = 0;
    for (; frame < kWarmUpFrames; ++frame) SliderFrame(frame);
    const double onFileBefore = VolumeOnFile(folder.path());

    double totalUs = 0, worstUs = 0;
    float readBack = 0, written = 0;
    const bench::AllocationCounts before = bench::CountedAllocations();
    bench::TraceAllocations(true);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        readBack = SliderFrame(frame);
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        totalUs += took.count();
        worstUs = std::max(worstUs, took.count());
        written = float(frame % 1000) / 1000;
        ++frame;
    }
    bench::TraceAllocations(false);
    const bench::AllocationCounts counted = bench::AllocationsSince(before);

    if (readBack != written) {
        state.SkipWithError("a read did not see the value just written");
        return;
    }
    const double onFile = VolumeOnFile(folder.path());
    if (onFile == onFileBefore || onFile < 0) {
        state.SkipWithError("the slider's value never reached the file");
        return;
    }
    const double frames = double(state.iterations());
    state.counters["frame_us"] = totalUs / frames;
    state.counters["worst_frame_us"] = worstUs;
    state.counters["allocs_per_frame"] = double(counted.allocations) / frames;
}
BENCHMARK(BM_SliderFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

// For comparison: a progress write, committed and synced before it returns.
void BM_ProgressWrite(benchmark::State& state) {
    DataFolder folder;
    Install(folder.path());
    int coins = 0;
    for (auto _ : state) StaticVariables::TotalCoins(coins += 10);
    if (platform::SqlitePreferenceStore(folder.path()).GetInt("Coins", 0) != coins)
        state.SkipWithError("the coins did not reach the file");
}
BENCHMARK(BM_ProgressWrite)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!bench::CountingAllocatorInUse()) {
        std::printf("slider frame: the counting operator new is not in use: FAIL\n");
        return 1;
    }
    bench::VerdictReporter reporter;
    int exitCode = 0;
    const benchmark::UserCounters* c =
        bench::RunForVerdict(argc, argv, reporter, "BM_SliderFrame", "slider frame",
                             "target 0 allocations, 10 us per frame, worst 1 ms", exitCode);
    if (!c) return exitCode;
    const double meanUs = c->at("frame_us").value;
    const double worstUs = c->at("worst_frame_us").value;
    const double allocations = c->at("allocs_per_frame").value;
    const bool pass = allocations <= kTargetAllocationsPerFrame &&
                      meanUs <= kTargetMeanMicroseconds && worstUs <= kTargetWorstMicroseconds;
    std::printf(
        "slider frame: %.2f us per frame (worst %.0f us), %.3f allocations per frame, over %d "
        "frames of a drag (targets %.0f us, worst %.0f us, %.0f allocations): %s\n",
        meanUs, worstUs, allocations, kMeasuredFrames, kTargetMeanMicroseconds,
        kTargetWorstMicroseconds, kTargetAllocationsPerFrame, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

// Scene load: a generated scene of 1,000 objects (each with an audio source and a preference
// seed holding a list of records; half of them children, every tenth tagged and layered)
// read, checked and built by the scene loader. Measured against one frame of the 60 fps
// budget; the teardown by the next load is left out.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/VerdictReporter.h"
#include "platform/core/World.h"
#include "platform/scene/CompiledScenes.h"
#include "platform/scene/SceneLibrary.h"

namespace {

// Must stay even: MakePackage writes parent and child in pairs, and the load check expects
// kObjects / 2 roots, so 1000 objects give 500 roots.
constexpr int kObjects = 1000;
// 1000 / 60 is about 16.67 ms. The target text handed to RunForVerdict in main is a separate
// literal and has to be changed along with this.
constexpr double kBudgetMs = 1000.0 / 60.0;

// Writes a fresh package into a fixed temporary directory and returns its root. Clearing the
// directory first also removes the scenes.compiled that an earlier call's benchmark left there.
std::filesystem::path MakePackage() {
    const auto root = std::filesystem::temp_directory_path() / "tillbrook-bench-scene-load";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "assets");
    std::ofstream(root / "scenes" / "build_order.json") << R"({"scenes": ["Big", "Empty"]})";
    std::ofstream(root / "scenes" / "Empty.json") << R"({"scene": "Empty", "objects": []})";
    // Closed by its destructor on return, so the whole scene is on disk before the caller reads
    // it.
    std::ofstream big(root / "scenes" / "Big.json");
    big << "{\"scene\": \"Big\", \"objects\": [\n";
    for (int i = 0; i < kObjects; i += 2) {
        // Returns the text of object n without its closing brace, so the loop can still append
        // children, a layer and a tag before closing it.
        auto object = [&](int n) {
            std::string s =
                "{\"id\": \"o" + std::to_string(n) + "\", \"position\": [" + std::to_string(n) +
                ", 0, 1], \"components\": [ {\"type\": \"AudioSource\", \"loop\": true, "
                "\"volume\": 0.5}, {\"type\": \"PreferenceSeed\", \"Ints\": [{\"Key\": \"k" +
                std::to_string(n) + "\", \"Value\": " + std::to_string(n) + "}]";
            s += "} ]";
            return s;
        };
        // For i = 0 this writes o0 at the top level with o1 as its only child; the separating
        // comma starts with i = 2.
        big << (i ? ",\n" : "") << object(i) << ", \"children\": [" << object(i + 1) << "}]";
        // Passes for i = 0, 10, ... 980, which marks 99 parents; 990 is left out because 990 + 10
        // is not below 1000.
        if (i % 10 == 0 && i + 10 < kObjects) big << ", \"layer\": 3, \"tag\": \"Field\"";
        big << "}";
    }
    big << "]}\n";
    return root;
}

// `compiled`: from the package's compiled form (platform::CompiledScenes) instead of its JSON.
void SceneLoad(benchmark::State& state, bool compiled) {
    const auto root = MakePackage();
    platform::SceneLibrary library(root);
    if (compiled) {
        std::vector<std::string> skipped;
        std::string error;
        // A skipped scene counts as a failure too, since both Big and Empty are loaded from the
        // compiled file below.
        if (!platform::CompiledScenes::Write(root, root / "scenes.compiled", skipped, error) ||
            !skipped.empty()) {
            state.SkipWithError("the generated scenes did not compile");
            return;
        }
        library.UseCompiled(root / "scenes.compiled");
    }
    platform::World world;
    world.SetSceneSource(&library);
    // Summed by hand around the Big load alone; this, not the library's own timing, becomes the
    // ms_per_load figure that main judges.
    double totalMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Big is never the current scene at this point: the first pass finds a new world and later
        // ones find Empty, so no timed load has to tear down 1000 objects.
        const bool ok = world.LoadSceneNow("Big");
        totalMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // Children are not roots, hence half the object count. The compiled run must also report
        // kLoaded, so a load that did not come from the compiled form cannot be published as its
        // figure.
        if (!ok || world.Roots().size() != kObjects / 2 ||
            (compiled &&
             library.LastCompiledOutcome().result != platform::CompiledScenes::Result::kLoaded)) {
            state.SkipWithError("the generated scene did not load");
            return;
        }
        // Keeps the switch to Empty out of the benchmark's reported time as well; totalMs already
        // excludes it.
        state.PauseTiming();
        world.LoadSceneNow("Empty");  // the teardown is not part of the figure
        state.ResumeTiming();
    }
    state.counters["ms_per_load"] = totalMs / static_cast<double>(state.iterations());
}
void BM_SceneLoad(benchmark::State& state) {
    SceneLoad(state, false);
}
void BM_SceneLoadCompiled(benchmark::State& state) {
    SceneLoad(state, true);
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SceneLoadCompiled)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

// Exits with 0 only when the JSON load meets the budget and the compiled load, if it has a result,
// meets it too.
int main(int argc, char** argv) {
    bench::VerdictReporter reporter;
    int exitCode = 0;
    const benchmark::UserCounters* c = bench::RunForVerdict(
        argc, argv, reporter, "BM_SceneLoad", "scene load", "target <= 16.7 ms", exitCode);
    if (!c) return exitCode;
    const double ms = c->at("ms_per_load").value;
    bool pass = ms <= kBudgetMs;
    std::printf("scene load: %.2f ms for %d objects (target <= %.1f ms): %s\n", ms, kObjects,
                kBudgetMs, pass ? "PASS" : "FAIL");
    // The packaged scenes load from their compiled form: held to the same budget.
    std::string error;
    // A null result with an empty error leaves the verdict to the JSON figure alone; a null result
    // with an error text fails the run.
    if (const benchmark::UserCounters* cc = reporter.Find("BM_SceneLoadCompiled", error)) {
        const double compiledMs = cc->at("ms_per_load").value;
        const bool compiledPass = compiledMs <= kBudgetMs;
        std::printf("scene load, compiled: %.2f ms for %d objects (target <= %.1f ms): %s\n",
                    compiledMs, kObjects, kBudgetMs, compiledPass ? "PASS" : "FAIL");
        pass = pass && compiledPass;
    } else if (!error.empty()) {
        std::printf("scene load, compiled: %s: FAIL\n", error.c_str());
        pass = false;
    }
    return pass ? 0 : 1;
}

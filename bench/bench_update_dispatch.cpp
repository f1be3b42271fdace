// Update dispatch: what one World::Step costs for 10,000 components that override Update,
// against the floor of a plain loop of virtual Update calls over the same objects.
//
// The verdict comes from BM_UpdateDispatch, which times Step and the floor loop alternately
// inside each iteration, so both see the same caches and the same machine load; the
// standalone benchmarks after it show each side alone and the fixed cost of an empty frame.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "bench/VerdictReporter.h"
#include "platform/core/World.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kComponents = 10000;
constexpr double kFrameTime = 1.0 / 60.0;
constexpr double kTargetRatio = 1.5;

// The smallest useful behaviour: one member touched per Update.
class Ticker : public platform::Component {
    TB_CLASS(Ticker, platform::Component)
    uint64_t ticks = 0;
    void Update() override { ++ticks; }
};
void Ticker::Reflect(platform::ClassBuilder<Ticker>&) {}
TB_REGISTER_CLASS(Ticker)

// The world under test, built once and shared by the benchmarks of this file.
struct DispatchScene {
    platform::World world;
    std::vector<platform::Component*> components;  // creation order, which is hook-list order

    explicit DispatchScene(int count) {
        components.reserve(count);
        for (int i = 0; i < count; ++i)
            components.push_back(world.CreateObject("Ticker")->AddComponent<Ticker>());
        world.Step(kFrameTime);  // Start runs here; every later Step is a steady Update frame
    }

    uint64_t TotalTicks() const {
        uint64_t sum = 0;
        for (const platform::Component* c : components) sum += static_cast<const Ticker*>(c)->ticks;
        return sum;
    }
};

DispatchScene& Scene() {
    static DispatchScene scene(kComponents);
    return scene;
}

// The floor. Kept out of line so the loop is compiled once, the same for every caller.
[[gnu::noinline]] void CallUpdates(std::span<platform::Component* const> components) {
    for (platform::Component* c : components) c->Update();
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Checks that every component got exactly one Update per frame, or the figure means nothing.
bool CheckTicks(benchmark::State& state, uint64_t before, uint64_t expectedPerComponent) {
    const uint64_t got = Scene().TotalTicks() - before;
    const uint64_t want = expectedPerComponent * kComponents;
    if (got == want) return true;
    state.SkipWithError(
        ("expected " + std::to_string(want) + " Update calls, saw " + std::to_string(got)).c_str());
    return false;
}

void BM_UpdateDispatch(benchmark::State& state) {
    DispatchScene& scene = Scene();
    const uint64_t before = scene.TotalTicks();
    double engine = 0, floor = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        scene.world.Step(kFrameTime);
        const Clock::time_point t1 = Clock::now();
        CallUpdates(scene.components);
        const Clock::time_point t2 = Clock::now();
        engine += Seconds(t1 - t0);
        floor += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    if (!CheckTicks(state, before, 2 * state.iterations())) return;
    const double frames = static_cast<double>(state.iterations());
    state.counters["engine_us"] = engine / frames * 1e6;
    state.counters["floor_us"] = floor / frames * 1e6;
    state.counters["ratio"] = engine / floor;
    state.counters["ns_per_component"] = engine / frames / kComponents * 1e9;
}
BENCHMARK(BM_UpdateDispatch)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FloorVirtualUpdateLoop(benchmark::State& state) {
    DispatchScene& scene = Scene();
    const uint64_t before = scene.TotalTicks();
    for (auto _ : state) CallUpdates(scene.components);
    if (!CheckTicks(state, before, state.iterations())) return;
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_FloorVirtualUpdateLoop)->Unit(benchmark::kMicrosecond);

void BM_WorldStep10000Updates(benchmark::State& state) {
    DispatchScene& scene = Scene();
    const uint64_t before = scene.TotalTicks();
    for (auto _ : state) scene.world.Step(kFrameTime);
    if (!CheckTicks(state, before, state.iterations())) return;
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_WorldStep10000Updates)->Unit(benchmark::kMicrosecond);

// The fixed cost of a frame with every phase empty: what Step adds besides the Update walk.
void BM_WorldStepEmpty(benchmark::State& state) {
    platform::World world;
    world.Step(kFrameTime);
    for (auto _ : state) world.Step(kFrameTime);
}
BENCHMARK(BM_WorldStepEmpty)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::VerdictReporter reporter;
    int exitCode = 0;
    const benchmark::UserCounters* c =
        bench::RunForVerdict(argc, argv, reporter, "BM_UpdateDispatch", "update dispatch",
                             "target ratio <= 1.5", exitCode);
    if (!c) return exitCode;
    const double ratio = c->at("ratio").value;
    const bool pass = ratio <= kTargetRatio;
    std::printf(
        "update dispatch: World::Step %.1f us / floor %.1f us for %d components = ratio %.2f "
        "(target <= %.1f): %s\n",
        c->at("engine_us").value, c->at("floor_us").value, kComponents, ratio, kTargetRatio,
        pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

// Heap allocations in a steady-state frame. Every global operator new and delete of this
// executable is replaced by a counting one; a busy world (1,000 routines on the shared
// waits, 1,000 scheduled calls, components with Update) is warmed up, then the allocations
// of N frames are counted. A frame of the running game should allocate nothing.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/CountingAllocator.h"
#include "bench/VerdictReporter.h"
#include "core/StaticVariables.h"
#include "platform/core/World.h"

namespace {

constexpr int kRoutines = 1000;
constexpr int kScheduledCalls = 1000;
constexpr int kUpdaters = 200;
constexpr int kWarmUpFrames = 600;     // 10 s: past every wait and period below
constexpr int kMeasuredFrames = 1200;  // 20 s: several rounds of the longest wait
constexpr double kFrameTime = 1.0 / 60.0;
constexpr double kTargetAllocationsPerFrame = 0;

// What the world did, so a quiet frame cannot pass for an allocation-free one.
struct Activity {
    uint64_t updates = 0, resumes = 0, repeatingCalls = 0, oneShotCalls = 0;
};
Activity gActivity;

class Updater : public platform::Component {
    TB_CLASS(Updater, platform::Component)
    void Update() override { ++gActivity.updates; }
};
void Updater::Reflect(platform::ClassBuilder<Updater>&) {}
TB_REGISTER_CLASS(Updater)

class Waiter : public platform::Component {
    TB_CLASS(Waiter, platform::Component)
};
void Waiter::Reflect(platform::ClassBuilder<Waiter>&) {}
TB_REGISTER_CLASS(Waiter)

// Target of the scheduled calls: Tick repeats; Again runs once and schedules itself anew.
class Caller : public platform::Component {
    TB_CLASS(Caller, platform::Component)
    float againDelay = 0;
    void Tick() { ++gActivity.repeatingCalls; }
    void Again() {
        ++gActivity.oneShotCalls;
        Invoke("Again", againDelay);
    }
};
void Caller::Reflect(platform::ClassBuilder<Caller>& b) {
    b.Method<&Caller::Tick>("Tick").Method<&Caller::Again>("Again");
}
TB_REGISTER_CLASS(Caller)

template <class Wait>
platform::Routine WaitLoop(const Wait& wait) {
    for (;;) {
        co_await wait;
        ++gActivity.resumes;
    }
}

// Every shared wait in turn, with a single frame between, as a routine of the game would.
platform::Routine MixedLoop() {
    for (;;) {
        co_await StaticVariables::waitZeroThreeSecReal;
        co_await platform::NextFrame{};
        co_await StaticVariables::waitZeroFiveSec;
        co_await StaticVariables::waitOneSecReal;
        co_await StaticVariables::waitThreeSec;
        ++gActivity.resumes;
    }
}

platform::Routine MakeRoutine(int i) {
    switch (i % 5) {
        case 0:
            return WaitLoop(StaticVariables::waitZeroFiveSec);
        case 1:
            return WaitLoop(StaticVariables::waitThreeSec);
        case 2:
            return WaitLoop(StaticVariables::waitOneSecReal);
        case 3:
            return WaitLoop(StaticVariables::waitZeroThreeSecReal);
        default:
            return MixedLoop();
    }
}

// Zero repeats once a frame and 1/120 s twice a frame; one-shot delays of zero re-run every
// frame too.
constexpr float kPeriods[] = {0.0f, 1.0f / 120.0f, 0.1f, 0.5f, 2.0f};
constexpr float kOneShotDelays[] = {0.0f, 0.05f, 0.25f, 1.0f};

struct BusyScene {
    platform::World world;

    BusyScene() {
        for (int i = 0; i < kRoutines; ++i) {
            auto* w = world.CreateObject("Waiter")->AddComponent<Waiter>();
            w->StartRoutine(MakeRoutine(i));
        }
        for (int i = 0; i < kScheduledCalls; ++i) {
            auto* c = world.CreateObject("Caller")->AddComponent<Caller>();
            const int k = i / 2;
            if (i % 2 == 0) {
                const float period = kPeriods[k % std::size(kPeriods)];
                c->InvokeRepeating("Tick", 0.01f * static_cast<float>(k % 7), period);
            } else {
                c->againDelay = kOneShotDelays[k % std::size(kOneShotDelays)];
                c->Invoke("Again", c->againDelay);
            }
        }
        for (int i = 0; i < kUpdaters; ++i) world.CreateObject("Updater")->AddComponent<Updater>();
    }
};

void BM_SteadyStateFrame(benchmark::State& state) {
    BusyScene scene;
    for (int i = 0; i < kWarmUpFrames; ++i) scene.world.Step(kFrameTime);
    if (scene.world.Routines().RunningCount() != kRoutines ||
        scene.world.Invokes().Count() != kScheduledCalls) {
        state.SkipWithError("the scene lost routines or scheduled calls while warming up");
        return;
    }

    const Activity activityBefore = gActivity;
    const bench::AllocationCounts countsBefore = bench::CountedAllocations();
    for (auto _ : state) scene.world.Step(kFrameTime);
    const bench::AllocationCounts counted = bench::AllocationsSince(countsBefore);
    const uint64_t allocations = counted.allocations;
    const uint64_t bytes = counted.bytes;
    const uint64_t frees = counted.frees;

    const double frames = static_cast<double>(state.iterations());
    const Activity& a = gActivity;
    const Activity& b = activityBefore;
    if (a.updates == b.updates || a.resumes == b.resumes || a.repeatingCalls == b.repeatingCalls ||
        a.oneShotCalls == b.oneShotCalls) {
        state.SkipWithError("some part of the scene did no work during the measured frames");
        return;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / frames;
    state.counters["frees_per_frame"] = static_cast<double>(frees) / frames;
    state.counters["resumes_per_frame"] = static_cast<double>(a.resumes - b.resumes) / frames;
    state.counters["calls_per_frame"] =
        static_cast<double>(a.repeatingCalls - b.repeatingCalls + a.oneShotCalls - b.oneShotCalls) /
        frames;
    state.counters["updates_per_frame"] = static_cast<double>(a.updates - b.updates) / frames;
}
BENCHMARK(BM_SteadyStateFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!bench::CountingAllocatorInUse()) {
        std::printf("frame allocations: the counting operator new is not in use: FAIL\n");
        return 1;
    }
    bench::VerdictReporter reporter;
    int exitCode = 0;
    const benchmark::UserCounters* c =
        bench::RunForVerdict(argc, argv, reporter, "BM_SteadyStateFrame", "frame allocations",
                             "target 0 per frame", exitCode);
    if (!c) return exitCode;
    const double perFrame = c->at("allocs_per_frame").value;
    const bool pass = perFrame <= kTargetAllocationsPerFrame;
    std::printf(
        "frame allocations: %.3f allocations per frame (%.0f bytes) over %d frames after %d of "
        "warm-up (target %.0f): %s\n",
        perFrame, c->at("bytes_per_frame").value, kMeasuredFrames, kWarmUpFrames,
        kTargetAllocationsPerFrame, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

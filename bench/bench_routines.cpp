// Routine resumes: 10,000 routines, one per scene object, each waiting one frame at a time.
// One World::Step per iteration resumes all of them; the figure is the whole Step divided by
// the resumes it did, so the frame's other (empty) phases are charged to the routines too.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/VerdictReporter.h"
#include "platform/core/World.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRoutines = 10000;
constexpr double kFrameTime = 1.0 / 60.0;
constexpr double kTargetNs = 100;

// Owns one routine and counts its resumes, so the run can prove every routine was resumed.
class RoutineHost : public platform::Component {
    TB_CLASS(RoutineHost, platform::Component)
    uint64_t resumes = 0;
};
void RoutineHost::Reflect(platform::ClassBuilder<RoutineHost>&) {}
TB_REGISTER_CLASS(RoutineHost)

platform::Routine EveryFrame(RoutineHost& host) {
    for (;;) {
        co_await platform::NextFrame{};
        ++host.resumes;
    }
}

struct RoutineScene {
    platform::World world;
    std::vector<RoutineHost*> hosts;

    explicit RoutineScene(int count) {
        hosts.reserve(count);
        for (int i = 0; i < count; ++i) {
            auto* host = world.CreateObject("Host")->AddComponent<RoutineHost>();
            host->StartRoutine(EveryFrame(*host));
            hosts.push_back(host);
        }
        world.Step(kFrameTime);
    }

    uint64_t TotalResumes() const {
        uint64_t sum = 0;
        for (const RoutineHost* h : hosts) sum += h->resumes;
        return sum;
    }
};

void BM_RoutineResumeNextFrame(benchmark::State& state) {
    RoutineScene scene(kRoutines);
    if (scene.world.Routines().RunningCount() != kRoutines) {
        state.SkipWithError("not every routine is running");
        return;
    }
    const uint64_t before = scene.TotalResumes();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) scene.world.Step(kFrameTime);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    const uint64_t resumes = scene.TotalResumes() - before;
    const uint64_t expected = static_cast<uint64_t>(state.iterations()) * kRoutines;
    if (resumes != expected) {
        state.SkipWithError(
            ("expected " + std::to_string(expected) + " resumes, saw " + std::to_string(resumes))
                .c_str());
        return;
    }
    state.SetItemsProcessed(static_cast<int64_t>(resumes));
    state.counters["ns_per_resume"] = elapsed / static_cast<double>(resumes) * 1e9;
}
BENCHMARK(BM_RoutineResumeNextFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::VerdictReporter reporter;
    int exitCode = 0;
    const benchmark::UserCounters* c =
        bench::RunForVerdict(argc, argv, reporter, "BM_RoutineResumeNextFrame", "routine resume",
                             "target <= 100 ns", exitCode);
    if (!c) return exitCode;
    const double ns = c->at("ns_per_resume").value;
    const bool pass = ns <= kTargetNs;
    std::printf("routine resume: %.1f ns per resume over %d routines (target <= %.0f ns): %s\n", ns,
                kRoutines, kTargetNs, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

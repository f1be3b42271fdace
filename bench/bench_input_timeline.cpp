// An input timeline's cost per frame while 100,000 entries are still pending: one World::Step
// per iteration with the timeline installed, none of its entries due yet (they all wait far
// in the game's future). Only due entries may be touched, so the figure is the frame's own
// cost, whatever the number pending.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/VerdictReporter.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/input/InputTimeline.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPending = 100000;
constexpr double kFrameTime = 1.0 / 60.0;
constexpr double kTargetUs = 50;

std::shared_ptr<platform::InputTimeline> PendingTimeline() {
    std::string text = "[";
    for (int i = 0; i < kPending; ++i) {
        if (i) text += ",";
        text +=
            "{\"t\": " + std::to_string(1000000000 + i) + ", \"axis\": \"Throttle\", \"value\": 1}";
    }
    text += "]";
    std::string error;
    auto timeline = platform::InputTimeline::Parse(text, "pending.json", &error);
    if (!timeline) return nullptr;
    return std::make_shared<platform::InputTimeline>(std::move(*timeline));
}

void BM_TimelineFrameWithEntriesPending(benchmark::State& state) {
    auto timeline = PendingTimeline();
    if (!timeline) {
        state.SkipWithError("the timeline did not parse");
        return;
    }
    platform::World world;
    platform::InstallInput(world, nullptr, timeline);
    world.Step(kFrameTime);
    const Clock::time_point start = Clock::now();
    for (auto _ : state) world.Step(kFrameTime);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (timeline->Finished()) {
        state.SkipWithError("entries ran before their time");
        return;
    }
    state.counters["us_per_frame"] = elapsed / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(BM_TimelineFrameWithEntriesPending)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::VerdictReporter reporter;
    int exitCode = 0;
    const benchmark::UserCounters* c =
        bench::RunForVerdict(argc, argv, reporter, "BM_TimelineFrameWithEntriesPending",
                             "timeline frame", "target <= 50 us", exitCode);
    if (!c) return exitCode;
    const double us = c->at("us_per_frame").value;
    const bool pass = us <= kTargetUs;
    std::printf("timeline frame: %.2f us a frame with %d entries pending (target <= %.0f us): %s\n",
                us, kPending, kTargetUs, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

// A steady gameplay frame: heap allocations and time. Every global operator new and delete
// of this executable is replaced by a counting one. The busy level of bench/data/gameplay
// (level started, HUD, countdown, route line over the navigation mesh, the farmer walked
// through gates, the tractor driven across markers, trigger volumes, particle effects,
// animators with clip events, the objective typed out) is loaded, started and warmed up,
// then N frames are measured. A frame of the running game should allocate nothing and fit
// the 60 fps budget.
//
// To see where a measured frame allocates: break on AllocatedWhileMeasuring in gdb.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/CountingAllocator.h"
#include "bench/VerdictReporter.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelHandler.h"
#include "gameplay/TimeHandler.h"
#include "gameplay/UIHandler.h"
#include "platform/core/World.h"
#include "platform/input/InputSource.h"
#include "platform/input/InputSystem.h"
#include "platform/kits/VehicleController.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/Text.h"

namespace {

constexpr int kWarmUpFrames = 600;     // 10 s: the level has started, everything is moving
constexpr int kMeasuredFrames = 1200;  // 20 s: several laps, gate crossings and clip loops
constexpr int kWalkLegFrames = 180;    // the farmer turns round every 3 s
constexpr double kFrameTime = 1.0 / 60.0;
constexpr double kTargetAllocationsPerFrame = 0;
constexpr double kTargetFrameMilliseconds = 1000.0 / 60.0;

// What the level did, so a quiet frame cannot pass for a cheap one.
struct Activity {
    // The tallies only ever grow and are not reset between runs, so a reader must take a copy
    // first and compare against it, as BM_GameplayFrame does with its own snapshot.
    uint64_t enters = 0, exits = 0, clipEvents = 0, moos = 0;
};
// Global because nothing here constructs the two counting components or keeps a pointer to them.
Activity gActivity;

// The gates' event lists call these.
class BenchCrossingCounter : public platform::Component {
    TB_CLASS(BenchCrossingCounter, platform::Component)
    void Entered() { ++gActivity.enters; }
    void Left() { ++gActivity.exits; }
    void Mooed() { ++gActivity.moos; }
};
void BenchCrossingCounter::Reflect(platform::ClassBuilder<BenchCrossingCounter>& b) {
    b.Method<&BenchCrossingCounter::Entered>("Entered")
        .Method<&BenchCrossingCounter::Left>("Left")
        .Method<&BenchCrossingCounter::Mooed>("Mooed");
}
TB_REGISTER_CLASS(BenchCrossingCounter)

// Receives the animators' clip events.
class BenchClipCounter : public platform::Component {
    TB_CLASS(BenchClipCounter, platform::Component)
    void Footstep(int) { ++gActivity.clipEvents; }
};
void BenchClipCounter::Reflect(platform::ClassBuilder<BenchClipCounter>& b) {
    b.Method<&BenchClipCounter::Footstep>("Footstep");
}
TB_REGISTER_CLASS(BenchClipCounter)

const std::filesystem::path kPackage =
    std::filesystem::path(TILLBROOK_SOURCE_DIR) / "bench" / "data" / "gameplay";

// Member order matters: members are destroyed in reverse, so the world goes before the library
// whose address it was given. The constructor does not throw on a bad scene; it fills error and
// returns early, leaving a level that must not be played, so callers test error first.
struct BusyLevel {
    platform::SceneLibrary library{kPackage};
    platform::World world;
    std::shared_ptr<platform::ScriptedInput> input = std::make_shared<platform::ScriptedInput>();
    int frame = 0;
    std::string error;

    BusyLevel() {
        // Done before the scene loads, so that preferences read while loading come from an empty
        // in-memory store and results do not depend on earlier runs.
        platform::InstallPreferences(std::make_unique<platform::MemoryPreferenceStore>());
        platform::InstallPhysics(world);
        platform::InstallNavigation(world);
        platform::InstallInput(world, input);
        world.SetSceneSource(&library);
        std::vector<std::string> errors;
        // Validation runs first, and a failure there skips the load. If only the load fails,
        // errors may be empty and the message stands without details.
        if (!library.Validate("BusyGameplay", errors) || !world.LoadSceneNow("BusyGameplay")) {
            error = "the scene does not load";
            for (const std::string& e : errors) error += "; " + e;
            return;
        }
        // This step bypasses Frame(), so the world is always one step ahead of the frame counter.
        world.Step(kFrameTime);
        GameManager* manager = GameManager::Instance.Get();
        if (!manager) {
            error = "no GameManager";
            return;
        }
        // What the game-start fade does: show the HUD, start the game.
        if (UIHandler* hud = UIHandler::Instance.Get())
            if (platform::SceneObject* canvas = hud->HUDCanvas.Get()) canvas->SetActive(true);
        manager->StartGame();
        // The tractor drives full circles; the farmer walks forwards first.
        input->SetAxis(platform::InputAxis::Throttle, 1.0f);
        input->SetAxis(platform::InputAxis::Steer, 1.0f);
        input->SetAxis(platform::InputAxis::WalkY, 1.0f);
    }
    // The Instance handles are static and outlive this level, so they are cleared here. The body
    // runs before the members are destroyed, so the world still exists at this point.
    ~BusyLevel() {
        GameManager::Instance.Reset();
        LevelHandler::Instance.Reset();
        UIHandler::Instance.Reset();
        TimeHandler::Instance.Reset();
        platform::InstallPreferences(nullptr);
    }

    // One frame of play: the player turns the farmer round now and then.
    void Frame() {
        // The sign flips on frames 180, 360, 540 and so on. Warm-up ends at frame 600, so the
        // 1,200 measured frames (601 to 1800) contain seven turns, the first at frame 720. The
        // axis is set before the step, so that same step already sees the new direction.
        if (++frame % kWalkLegFrames == 0)
            input->SetAxis(platform::InputAxis::WalkY,
                           input->Axis(platform::InputAxis::WalkY) > 0 ? -1.0f : 1.0f);
        world.Step(kFrameTime);
    }

    // Returns null both when the path finds no object and when the object has no Text; callers
    // must handle either.
    const platform::Text* Label(const char* path) const {
        platform::SceneObject* o = world.Find(path);
        return o ? o->GetComponent<platform::Text>() : nullptr;
    }
    // Filling the vector allocates, so call this only outside the counted stretch.
    int Particles() const {
        std::vector<platform::ParticleSystem*> systems;
        world.FindObjectsOfType(systems);
        int n = 0;
        for (const platform::ParticleSystem* p : systems) n += p->ParticleCount();
        return n;
    }
    // A missing, inactive or line-less object counts as zero corners, which makes a hidden route
    // fail the check in CheckInPlay.
    int RouteCorners() const {
        platform::SceneObject* o = world.Find("RouteLine");
        auto* line = o && o->ActiveSelf() ? o->GetComponent<platform::LineRenderer>() : nullptr;
        return line ? line->PositionCount() : 0;
    }
};

// What must hold of a level in play; empty when it all does.
std::string CheckInPlay(const BusyLevel& level) {
    // The load error comes first because the later checks mean nothing for a level that never
    // loaded.
    if (!level.error.empty()) return level.error;
    LevelHandler* levels = LevelHandler::Instance.Get();
    if (!levels || levels->CurrentLevel.Name != "Harvest") return "the level did not start";
    if (!TimeHandler::Instance || !TimeHandler::Instance->isTimerOn)
        return "the countdown is not running";
    // Two points make a straight line from start to goal; a third is the least that shows a bend.
    if (level.RouteCorners() < 3) return "the route line does not go round the fences";
    if (level.Particles() == 0) return "no particles";
    if (!platform::PhysicsWorld::Of(level.world)) return "no physics";
    return {};
}

// Warms the level up, records the starting state, counts and times the frames, then proves that
// each activity went on before publishing any figure. All lookups and string copies are done
// before counting starts, and all checks after it ends, because both may allocate.
void BM_GameplayFrame(benchmark::State& state) {
    BusyLevel level;
    for (int i = 0; i < kWarmUpFrames && level.error.empty(); ++i) level.Frame();
    if (std::string why = CheckInPlay(level); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const platform::Text* objective = level.Label("HUD/ObjectivePanel/Objective");
    const platform::Text* clock = level.Label("HUD/HUDCanvas/Time");
    auto* tractor = level.world.Find("Tractor")->GetComponent<platform::kits::VehicleController>();
    const platform::Handle<platform::SceneObject> farmer = level.world.Find("Farmer");
    const platform::Vector3 farmerBefore = farmer->GetTransform().Position();
    const size_t typedBefore = objective ? objective->GetText().size() : 0;
    // A copy, not a reference, since the label's text is expected to change during the run.
    const std::string clockBefore = clock ? clock->GetText() : std::string();
    const Activity before = gActivity;
    const int meshBuildsBefore = platform::NavMesh::BuildCount();
    double worstMs = 0, totalMs = 0;
    double farthestWalk = 0;

    // From here to AllocationsSince, whatever allocates is charged to the frames, so the loop body
    // must stay free of allocations of its own.
    const bench::AllocationCounts countsBefore = bench::CountedAllocations();
    bench::TraceAllocations(true);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        level.Frame();
        // The time is taken before the distance check below, which therefore stays out of the
        // frame's figure.
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        worstMs = std::max(worstMs, took.count());
        totalMs += took.count();
        const platform::Vector3 at = farmer->GetTransform().Position();
        // The greatest distance is kept rather than the last one, because the farmer walks back
        // and forth and may end close to where he began.
        farthestWalk = std::max(farthestWalk,
                                static_cast<double>(platform::Vector3::Distance(at, farmerBefore)));
    }
    bench::TraceAllocations(false);
    // Read before the strings and checks below, which can allocate.
    const bench::AllocationCounts counted = bench::AllocationsSince(countsBefore);
    const uint64_t allocations = counted.allocations;
    const uint64_t bytes = counted.bytes;
    const uint64_t frees = counted.frees;

    const Activity& a = gActivity;
    const size_t typed = objective ? objective->GetText().size() : 0;
    // Each failed check overwrites the one before, so the last failure is reported. If no gate was
    // crossed because the farmer stood still, the message names the farmer.
    std::string quiet;
    if (a.enters == before.enters || a.exits == before.exits) quiet = "no gate was crossed";
    if (a.clipEvents == before.clipEvents) quiet = "no clip event fired";
    if (a.moos == before.moos) quiet = "no clip event reached the gameplay event handler";
    if (typed <= typedBefore) quiet = "the objective was not being typed";
    if (!clock || clock->GetText() == clockBefore)
        quiet = "the countdown did not tick (" + clockBefore + ")";
    // Speed is sampled once, after the last frame.
    if (!tractor || tractor->Speed() < 1) quiet = "the tractor is not driving";
    if (farthestWalk < 5) quiet = "the farmer did not walk";
    if (std::string why = CheckInPlay(level); !why.empty()) quiet = why;
    if (!quiet.empty()) {
        state.SkipWithError(quiet.c_str());
        return;
    }
    const double frames = static_cast<double>(state.iterations());
    // main looks up four of these counters by name with at(), which throws on an unknown key, so
    // rename them in both places.
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / frames;
    state.counters["frees_per_frame"] = static_cast<double>(frees) / frames;
    // Milliseconds to microseconds: 600 ms over 1,200 frames gives 500 us, which main turns back
    // into 0.5 ms.
    state.counters["frame_us"] = 1e3 * totalMs / frames;
    state.counters["worst_frame_us"] = 1e3 * worstMs;
    state.counters["crossings"] = static_cast<double>(a.enters - before.enters);
    state.counters["clip_events"] = static_cast<double>(a.clipEvents - before.clipEvents);
    // The unsigned subtraction cannot wrap, since typed <= typedBefore has already returned above.
    state.counters["typed_chars"] = static_cast<double>(typed - typedBefore);
    state.counters["route_corners"] = level.RouteCorners();
    state.counters["particles"] = level.Particles();
    state.counters["navmesh_builds"] = platform::NavMesh::BuildCount() - meshBuildsBefore;
}
// The fixed iteration count keeps the library from choosing its own, so the frame count main
// prints is the one measured.
BENCHMARK(BM_GameplayFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Without the counting operator new the count would stay at zero and look like a pass.
    if (!bench::CountingAllocatorInUse()) {
        std::printf("gameplay frame: the counting operator new is not in use: FAIL\n");
        return 1;
    }
    bench::VerdictReporter reporter;
    int exitCode = 0;
    const benchmark::UserCounters* c =
        bench::RunForVerdict(argc, argv, reporter, "BM_GameplayFrame", "gameplay frame",
                             "target 0 allocations per frame, 16.7 ms", exitCode);
    // Null means there are no figures to judge.
    if (!c) return exitCode;
    const double perFrame = c->at("allocs_per_frame").value;
    const double frameMs = c->at("frame_us").value / 1e3;
    // The mean frame time is judged, while the worst is only printed. With a target of zero, a
    // single allocation in 1,200 frames (0.00083 per frame, printed as 0.001) already fails.
    const bool pass = perFrame <= kTargetAllocationsPerFrame && frameMs <= kTargetFrameMilliseconds;
    std::printf(
        "gameplay frame: %.3f allocations per frame (%.0f bytes), %.3f ms per frame (worst "
        "%.3f ms) over %d frames after %d of warm-up (targets %.0f allocations, %.1f ms): %s\n",
        perFrame, c->at("bytes_per_frame").value, frameMs, c->at("worst_frame_us").value / 1e3,
        kMeasuredFrames, kWarmUpFrames, kTargetAllocationsPerFrame, kTargetFrameMilliseconds,
        pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

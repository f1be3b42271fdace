// A busy physics step: heap allocations and time. Every global operator new and delete of
// this executable is replaced by a counting one. A field of about 200 colliders (ground,
// trigger batches, obstacles, kinematic movers circling through the batches, dynamic crates
// falling, settling, being pushed and spinning) is warmed up, then N frames are measured. A steady
// step (nothing created or removed) should allocate nothing.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "bench/CountingAllocator.h"
#include "bench/VerdictReporter.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace {

using platform::Vector3;

constexpr int kBatches = 64;    // trigger batches, an 8 x 8 field
constexpr int kObstacles = 40;  // fences and rocks
constexpr int kMovers = 32;     // kinematic tools circling through the field
constexpr int kCrates = 64;     // dynamic boxes
constexpr int kWarmUpFrames = 300;
constexpr int kMeasuredFrames = 1200;
constexpr double kFrameTime = 1.0 / 60.0;
constexpr double kTargetAllocationsPerFrame = 0;
constexpr double kTargetStepMicroseconds = 2000;  // an eighth of a frame

// Trigger callbacks received by the movers, kept as proof that the measured frames did real
// overlap work.
struct Activity {
    uint64_t enters = 0, stays = 0, exits = 0;
};
// Shared by every Circler in both benchmarks and not reset between fields, so a reader takes a
// copy first and works with the difference.
Activity gActivity;

// Moves its object on a circle in FixedUpdate, as a driven tool would.
class Circler : public platform::Component {
    TB_CLASS(Circler, platform::Component)
    Vector3 centre;
    // The angle is in radians and the speed in radians per second. At speed 1 a fixed step of 0.02
    // s adds 0.02 rad, so a full turn takes about 314 steps.
    float radius = 5, speed = 1, angle = 0;
    void FixedUpdate() override {
        angle += speed * platform::Time::FixedDeltaTime();
        // The circle lies flat in x and z, and the height stays that of the centre. The position
        // is computed afresh from the angle, so rounding does not make the radius drift.
        GetTransform().Position(centre + Vector3{std::cos(angle), 0, std::sin(angle)} * radius);
    }
    void OnTriggerEnter(platform::Collider&) override { ++gActivity.enters; }
    void OnTriggerStay(platform::Collider&) override { ++gActivity.stays; }
    void OnTriggerExit(platform::Collider&) override { ++gActivity.exits; }
};
void Circler::Reflect(platform::ClassBuilder<Circler>&) {}
TB_REGISTER_CLASS(Circler)

struct BusyField {
    platform::World world;

    BusyField() {
        platform::InstallPhysics(world);
        // Every box gets a collider and no body. The object is returned so that the crates can add
        // a Rigidbody to it.
        auto box = [&](const char* name, Vector3 at, Vector3 size, bool trigger) {
            platform::SceneObject* o = world.CreateObject(name);
            o->GetTransform().Position(at);
            auto* c = o->AddComponent<platform::BoxCollider>();
            c->size = size;
            c->isTrigger = trigger;
            return o;
        };
        // One unit thick and centred at -0.5, so its upper face lies at height 0, which the other
        // heights build on.
        box("Ground", {0, -0.5f, 0}, {200, 1, 200}, false);
        // Boxes 2.5 wide on a pitch of 3 leave gaps of 0.5. A mover's sphere is 1.2 across, so it
        // can touch two neighbouring batches at once while it goes on entering and leaving them.
        for (int i = 0; i < kBatches; ++i)
            box("Batch", {(i % 8) * 3.0f - 12, 0.5f, (i / 8) * 3.0f - 12}, {2.5f, 1, 2.5f}, true);
        // Two rows of 20 at z = 20 and z = -20. Fence 0 and fence 20 share x = -20 and differ only
        // in their row.
        for (int i = 0; i < kObstacles; ++i)
            box("Fence", {(i % 20) * 2.0f - 20, 0.5f, i < 20 ? 20.0f : -20.0f}, {1.5f, 1, 0.3f},
                false);
        for (int i = 0; i < kMovers; ++i) {
            platform::SceneObject* o = world.CreateObject("Tool");
            auto* rb = o->AddComponent<platform::Rigidbody>();
            rb->isKinematic = true;
            o->AddComponent<platform::SphereCollider>()->radius = 0.6f;
            auto* circler = o->AddComponent<Circler>();
            // There are 16 centres for 32 movers, so movers i and i + 16 share one. As 16 % 3 and
            // 16 % 5 are both 1, the two still differ in radius and speed: mover 0 has 3 and 0.5,
            // mover 16 has 4 and 0.6.
            circler->centre = {(i % 4) * 6.0f - 9, 0.6f, (i / 4 % 4) * 6.0f - 9};
            circler->radius = 3.0f + static_cast<float>(i % 3);
            circler->speed = 0.5f + 0.1f * static_cast<float>(i % 5);
            circler->angle = static_cast<float>(i);
        }
        for (int i = 0; i < kCrates; ++i) {
            platform::SceneObject* o =
                box("Crate", {(i % 8) * 4.0f - 14, 2.0f + (i / 8), (i / 8) * 4.0f - 14},
                    {0.8f, 0.8f, 0.8f}, false);
            auto* rb = o->AddComponent<platform::Rigidbody>();
            rb->mass = 5;
            if (i % 8 == 0) {  // some spin in the air, so their shapes turn every step
                rb->useGravity = false;
                rb->angularDrag = 0;
                rb->AngularVelocity({1, 2, 0.5f});
                // Replaces the grid place given above. These crates hang beyond the fences, 8
                // apart in height (8, 16, up to 64), so they meet nothing that would stop the
                // spin.
                o->GetTransform().Position({(i % 8) * 4.0f - 14, 8.0f + i, 30});
            }
        }
    }
};

void BM_BusyPhysicsFrame(benchmark::State& state) {
    BusyField field;
    // 300 frames are 5 s of game time. Whatever the first steps allocate once falls here, before
    // the count begins.
    for (int i = 0; i < kWarmUpFrames; ++i) field.world.Step(kFrameTime);
    const platform::PhysicsWorld* physics = platform::PhysicsWorld::Of(field.world);
    // The sum is 201. With fewer colliders the figures would describe a lighter field than the one
    // reported.
    if (!physics || physics->ColliderCount() != 1 + kBatches + kObstacles + kMovers + kCrates) {
        state.SkipWithError("the field lost colliders while warming up");
        return;
    }

    // A copy, not a reference, because the callbacks go on changing the global during the loop.
    const Activity before = gActivity;
    const bench::AllocationCounts countsBefore = bench::CountedAllocations();
    const double fixedBefore = field.world.Clock().fixedTime;
    for (auto _ : state) field.world.Step(kFrameTime);
    // Read straight after the loop, since filling in state.counters below allocates too.
    const bench::AllocationCounts counted = bench::AllocationsSince(countsBefore);
    const uint64_t allocations = counted.allocations;
    const uint64_t bytes = counted.bytes;
    // 1200 frames of 1/60 s are 20 s, or about 1000 fixed steps of 0.02 s. Rounding removes the
    // error left by subtracting two clock readings.
    const double steps = std::round((field.world.Clock().fixedTime - fixedBefore) / 0.02);

    const Activity& a = gActivity;
    if (a.enters == before.enters || a.exits == before.exits || a.stays == before.stays) {
        state.SkipWithError("the movers crossed no batch during the measured frames");
        return;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / frames;
    state.counters["steps"] = steps;
    state.counters["enters_per_step"] = static_cast<double>(a.enters - before.enters) / steps;
    state.counters["stays_per_step"] = static_cast<double>(a.stays - before.stays) / steps;
    // The overlaps at the end of the last frame, not an average like the counters above.
    state.counters["overlaps"] = static_cast<double>(physics->OverlapCount());
}
// The fixed iteration count makes the frames measured equal the kMeasuredFrames that main prints.
BENCHMARK(BM_BusyPhysicsFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

// One fixed step alone, for its time.
void BM_BusyPhysicsStep(benchmark::State& state) {
    BusyField field;
    for (int i = 0; i < kWarmUpFrames; ++i) field.world.Step(kFrameTime);
    for (auto _ : state) field.world.Step(0.02);  // exactly one fixed step per frame
    // The library divides the value by the elapsed seconds and then inverts it, which gives
    // microseconds per step: 10000 steps in 3 s make 0.01 / 3, inverted 300.
    state.counters["step_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BusyPhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Without the counting operator new the count would stay at 0 and the target would seem met.
    if (!bench::CountingAllocatorInUse()) {
        std::printf("physics step: the counting operator new is not in use: FAIL\n");
        return 1;
    }
    bench::VerdictReporter reporter;
    int exitCode = 0;
    const benchmark::UserCounters* frame =
        bench::RunForVerdict(argc, argv, reporter, "BM_BusyPhysicsFrame", "physics step",
                             "target 0 allocations per frame", exitCode);
    if (!frame) return exitCode;
    std::string error;
    // Looked up after RunForVerdict has filled the reporter. When there is no such result, the
    // verdict rests on allocations alone and the time prints as 0.
    const benchmark::UserCounters* step = reporter.Find("BM_BusyPhysicsStep", error);
    const double perFrame = frame->at("allocs_per_frame").value;
    const double stepUs = step ? step->at("step_us").value : 0;
    // The comparison uses the unrounded figure: a single allocation in 1200 frames is about 0.0008
    // per frame and already misses the target of 0.
    const bool pass =
        perFrame <= kTargetAllocationsPerFrame && (!step || stepUs <= kTargetStepMicroseconds);
    std::printf(
        "physics step: %.3f allocations per frame (%.0f bytes) over %d frames, %.0f us per "
        "fixed step of %d colliders (targets %.0f allocations, %.0f us): %s\n",
        perFrame, frame->at("bytes_per_frame").value, kMeasuredFrames, stepUs,
        1 + kBatches + kObstacles + kMovers + kCrates, kTargetAllocationsPerFrame,
        kTargetStepMicroseconds, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

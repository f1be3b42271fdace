// The rendered frame of the busiest level at 1280 x 720, at low and at high quality in the
// same run. Every level of the Gameplay scene is started and the one that draws the most
// mesh parts is kept; its frames then alternate between the two qualities in short blocks,
// so both see the same machine load and the same moments of play. A frame is the render and
// the read-back a screenshot needs (the world's step runs between frames, untimed).
// Allocations are counted by the replaced global operator new over each render and
// read-back (the GL driver's own C allocations are not).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/CountingAllocator.h"
#include "bench/VerdictReporter.h"
#include "core/StaticVariables.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelHandler.h"
#include "gameplay/TimeHandler.h"
#include "gameplay/UIHandler.h"
#include "platform/core/World.h"
#include "platform/gfx/GlRenderer.h"
#include "platform/gfx/OffscreenContext.h"
#include "platform/input/InputSource.h"
#include "platform/input/InputSystem.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/MemoryPreferenceStore.h"
#include "platform/prefs/Preferences.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/UIEvents.h"

namespace {

using platform::RenderQuality;
using platform::RenderSettings;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kLevels = 12;
constexpr int kSettleFrames = 150;  // the start fade is over and the objective closed
constexpr int kWarmUpFrames = 30;   // per quality: buffers made, caches warm
constexpr int kBlockFrames = 10;    // frames of one quality before switching
constexpr int kRounds = 12;         // blocks of each quality measured
constexpr double kFrameTime = 1.0 / 60.0;
constexpr double kTargetRatio = 2.5;
constexpr double kTargetAllocationsPerFrame = 0;
const std::filesystem::path kPackage = TILLBROOK_SOURCE_DIR;

struct Measured {
    double totalMs = 0;
    int frames = 0;
    uint64_t allocations = 0;
};

struct LevelFrame {
    platform::SceneLibrary library{kPackage};
    platform::World world;
    std::shared_ptr<platform::ScriptedInput> input = std::make_shared<platform::ScriptedInput>();
    std::unique_ptr<platform::gfx::OffscreenContext> context;
    std::unique_ptr<platform::gfx::GlRenderer> renderer;
    std::vector<uint8_t> pixels;
    std::string error;
    int level = -1;
    int parts = 0;

    LevelFrame() {
        platform::InstallPreferences(std::make_unique<platform::MemoryPreferenceStore>());
        platform::InstallPhysics(world);
        platform::InstallNavigation(world);
        platform::InstallInput(world, input);
        world.SetSceneSource(&library);
        context = platform::gfx::OffscreenContext::Create(kWidth, kHeight, &error);
        if (!context) return;
        renderer = platform::gfx::GlRenderer::Create(&platform::gfx::OffscreenContext::GetProc,
                                                     &error);
        if (!renderer) return;
        int busiest = -1, most = -1;
        for (int i = 0; i < kLevels && error.empty(); ++i) {
            if (!Start(i)) return;
            const int drawn = DrawnParts();
            if (drawn > most) {
                most = drawn;
                busiest = i;
            }
        }
        if (error.empty() && Start(busiest)) {
            level = busiest;
            parts = most;
        }
    }
    ~LevelFrame() {
        GameManager::Instance.Reset();
        LevelHandler::Instance.Reset();
        UIHandler::Instance.Reset();
        TimeHandler::Instance.Reset();
        platform::InstallPreferences(nullptr);
    }

    // Level `index` loaded and in play: the objective closed, the farmer walking.
    bool Start(int index) {
        StaticVariables::CurrentLevel(index);
        if (!world.LoadSceneNow("Gameplay")) {
            error = "the Gameplay scene does not load";
            return false;
        }
        input->SetAxis(platform::InputAxis::WalkY, 0);
        for (int f = 0; f < kSettleFrames; ++f) {
            world.Step(kFrameTime);
            if (f == kSettleFrames / 2)
                if (platform::SceneObject* ok = world.Find("HUD/ObjectivePanel/OkBtn"))
                    platform::UIEvents::Click(*ok);
        }
        input->SetAxis(platform::InputAxis::WalkY, 0.6f);
        return true;
    }

    int DrawnParts() const {
        std::vector<platform::MeshRenderer*> renderers;
        world.FindObjectsOfType(renderers);
        int n = 0;
        for (const platform::MeshRenderer* r : renderers) {
            if (!r->IsActiveAndEnabled()) continue;
            const auto* filter = r->GameObject().GetComponent<platform::MeshFilter>();
            if (filter && filter->mesh) n += int(filter->mesh->Parts().size());
        }
        return n;
    }

    void Frame(RenderQuality quality, Measured* into) {
        RenderSettings::Quality(quality);
        world.Step(kFrameTime);
        const bench::AllocationCounts before = bench::CountedAllocations();
        const auto start = std::chrono::steady_clock::now();
        renderer->RenderFrame(world, kWidth, kHeight);
        renderer->ReadPixels(kWidth, kHeight, pixels);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        if (!into) return;
        into->totalMs += took.count();
        into->frames += 1;
        into->allocations += bench::AllocationsSince(before).allocations;
    }
};

void BM_RenderQuality(benchmark::State& state) {
    LevelFrame scene;
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    for (RenderQuality q : {RenderQuality::Low, RenderQuality::High})
        for (int i = 0; i < kWarmUpFrames; ++i) scene.Frame(q, nullptr);
    Measured low, high;
    bench::TraceAllocations(true);
    for (auto _ : state) {
        for (int i = 0; i < kBlockFrames; ++i) scene.Frame(RenderQuality::Low, &low);
        for (int i = 0; i < kBlockFrames; ++i) scene.Frame(RenderQuality::High, &high);
    }
    bench::TraceAllocations(false);
    RenderSettings::Quality(RenderSettings::kDefaultQuality);
    // A frame that drew nothing would be cheap for the wrong reason.
    if (scene.parts == 0 || scene.pixels.size() != size_t(kWidth) * kHeight * 4) {
        state.SkipWithError("the level drew nothing");
        return;
    }
    const double lowMs = low.totalMs / low.frames, highMs = high.totalMs / high.frames;
    state.counters["level"] = scene.level + 1;
    state.counters["mesh_parts"] = scene.parts;
    state.counters["low_ms"] = lowMs;
    state.counters["high_ms"] = highMs;
    state.counters["ratio"] = highMs / lowMs;
    state.counters["low_allocs_per_frame"] = double(low.allocations) / low.frames;
    state.counters["high_allocs_per_frame"] = double(high.allocations) / high.frames;
}
BENCHMARK(BM_RenderQuality)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!bench::CountingAllocatorInUse()) {
        std::printf("render quality: the counting operator new is not in use: FAIL\n");
        return 1;
    }
    bench::VerdictReporter reporter;
    int exitCode = 0;
    const benchmark::UserCounters* c = bench::RunForVerdict(
        argc, argv, reporter, "BM_RenderQuality", "render quality",
        "target high at most 2.5 x low, 0 allocations per frame at both", exitCode);
    if (!c) return exitCode;
    const double ratio = c->at("ratio").value;
    const double lowAllocs = c->at("low_allocs_per_frame").value;
    const double highAllocs = c->at("high_allocs_per_frame").value;
    const bool pass = ratio <= kTargetRatio && lowAllocs <= kTargetAllocationsPerFrame &&
                      highAllocs <= kTargetAllocationsPerFrame;
    std::printf(
        "render quality: level %.0f (%.0f mesh parts) at %d x %d: low %.2f ms, high %.2f ms "
        "per frame, high = %.2f x low (target at most %.1f); %.3f allocations per frame at "
        "low, %.3f at high (target %.0f): %s\n",
        c->at("level").value, c->at("mesh_parts").value, kWidth, kHeight, c->at("low_ms").value,
        c->at("high_ms").value, ratio, kTargetRatio, lowAllocs, highAllocs,
        kTargetAllocationsPerFrame, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

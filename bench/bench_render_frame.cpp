// A steady rendered frame at 1280 x 720, offscreen on the software rasteriser: heap
// allocations and time. Every global operator new and delete of this executable is replaced
// by a counting one (the GL driver's and the font library's own C allocations are not
// counted). The scene: a ground, a farmyard of a few hundred mesh parts from the packaged
// models, a route line, two dust effects, and a HUD of panels, three fills that move every
// frame, labels, a slider and buttons (one held, one greyed). A frame is the world's step, the
// render and the read-back a screenshot needs. It should allocate nothing; the time is what
// the software rasteriser manages, a sanity bound rather than the 60 fps budget.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/CountingAllocator.h"
#include "bench/VerdictReporter.h"
#include "platform/core/World.h"
#include "platform/gfx/GlRenderer.h"
#include "platform/gfx/OffscreenContext.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kWarmUpFrames = 60;
constexpr int kMeasuredFrames = 240;
// A lower bound: models are added whole until the total reaches it, so the scene may hold more.
// The ground's parts count too.
constexpr int kMinimumParts = 400;
constexpr double kFrameTime = 1.0 / 60.0;
constexpr double kTargetAllocationsPerFrame = 0;
constexpr double kSaneFrameMilliseconds = 250;  // software rasteriser on a shared machine

// File names without their extension, under assets/meshes. The yard places them in this order and
// starts again at the end of the list.
const char* const kModels[] = {"Barn",    "Farmhouse", "Tractor", "Trailer", "Cow",
                               "Horse",   "Farmer",    "Tree",    "Oak",     "Fence",
                               "HayBale", "Well",      "Bush",    "MilkCan", "Rock"};

using namespace platform;

// Owns the whole scene and what draws it. Members are destroyed in reverse order of declaration,
// so the renderer goes while its context still exists, and the world goes last; keep that order
// when adding members.
struct BusyFrame {
    World world;
    std::unique_ptr<gfx::OffscreenContext> context;
    std::unique_ptr<gfx::GlRenderer> renderer;
    // Kept between frames, so the read-back can reuse the same storage instead of needing a new
    // buffer each time.
    std::vector<uint8_t> pixels;
    // Borrowed pointers to components that belong to the world. They stay usable because nothing
    // in the scene is removed.
    std::vector<Image*> fills;
    int parts = 0;
    int frame = 0;
    // Empty means the scene was built. The constructor reports failure here rather than by
    // throwing, and BM_RenderFrame checks it before the first frame.
    std::string error;

    BusyFrame() {
        // The context comes first because the renderer gets its GL functions through it. Each step
        // that fails ends the construction, leaving the later members empty.
        context = gfx::OffscreenContext::Create(kWidth, kHeight, &error);
        if (!context) return;
        renderer = gfx::GlRenderer::Create(&gfx::OffscreenContext::GetProc, &error);
        if (!renderer) return;
        BuildYard();
        if (error.empty()) BuildHud();
    }

    SceneObject* AddMesh(std::shared_ptr<Mesh> mesh, Vector3 at, Color color) {
        SceneObject* o = world.CreateObject("Model");
        o->GetTransform().Position(at);
        // Must come before the move on the next line, which leaves this pointer null. The mesh is
        // shared by the objects that show the same model, while each object gets a material of its
        // own.
        parts += int(mesh->Parts().size());
        o->AddComponent<MeshFilter>()->mesh = std::move(mesh);
        o->AddComponent<MeshRenderer>()->material = Material::Create(color);
        return o;
    }

    void BuildYard() {
        SceneObject* camera = world.CreateObject("Camera");
        camera->GetTransform().Position({0, 9, -24});
        camera->GetTransform().EulerAngles({18, 0, 0});
        camera->AddComponent<Camera>()->backgroundColor = {0.62f, 0.8f, 0.95f, 1};
        AddMesh(Mesh::Primitive(PrimitiveType::Plane), {0, 0, 0}, {0.3f, 0.55f, 0.2f, 1})
            ->GetTransform()
            .LocalScale({20, 1, 20});
        // The source folder is fixed when the program is built, so the models are found whatever
        // the working directory is.
        const auto root = std::filesystem::path(TILLBROOK_SOURCE_DIR) / "assets" / "meshes";
        std::vector<std::shared_ptr<Mesh>> models;
        // A model that does not load is passed over, and the others are repeated more often to
        // make up the parts. Only when none loads is it an error.
        for (const char* name : kModels) {
            std::string why;
            if (auto mesh = Mesh::LoadFile(root / (std::string(name) + ".json"), why))
                models.push_back(std::move(mesh));
        }
        // Has to stand before the placing loop, which takes a remainder by the number of models.
        if (models.empty()) {
            error = "no packaged model loads from " + root.string();
            return;
        }
        // AddMesh raises parts, and that ends the loop, not i. Models stand in rows of eight, 5
        // apart across and 6 apart in depth: with every model loaded, i = 9 puts a Fence at x =
        // -12.5, z = 2.
        for (int i = 0; parts < kMinimumParts; ++i) {
            const float x = float(i % 8) * 5 - 17.5f, z = float(i / 8) * 6 - 4;
            AddMesh(models[size_t(i) % models.size()], {x, 0, z}, Color::White());
        }
        SceneObject* route = world.CreateObject("Route");
        auto* line = route->AddComponent<LineRenderer>();
        // A winding line of 24 points, from z = -10 to z = 24.5 and within 6 of the middle. It
        // runs 0.1 above the ground so that the two surfaces do not coincide.
        std::vector<Vector3> points;
        for (int i = 0; i < 24; ++i)
            points.push_back({std::sin(float(i) * 0.4f) * 6, 0.1f, float(i) * 1.5f - 10});
        line->SetPositions(points);
        line->startWidth = line->endWidth = 0.4f;
        line->startColor = line->endColor = {1, 0.85f, 0.2f, 1};
        for (float x : {-6.0f, 6.0f}) {
            SceneObject* dust = world.CreateObject("Dust");
            dust->GetTransform().Position({x, 0.2f, -6});
            // At 60 particles a second living 1.5 s each, births and deaths balance at about 90
            // particles per effect.
            auto* system = dust->AddComponent<ParticleSystem>();
            system->emissionRate = 60;
            system->startLifetime = 1.5f;
            system->startSize = 0.3f;
            system->gravity = 0.1f;
            system->startColor = {0.7f, 0.6f, 0.45f, 0.8f};
        }
    }

    SceneObject* AddElement(SceneObject* parent, UIArea place, Color color) {
        SceneObject* o = world.CreateObject("Element", parent);
        auto* rect = o->AddComponent<UIRect>();
        // Anchors and pivot share the parent's (0, 0) corner, so a place reads directly as an
        // offset from that corner and a size, without depending on the parent's size.
        rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
        rect->sizeDelta = {place.width, place.height};
        rect->anchoredPosition = {place.x, place.y};
        o->AddComponent<Image>()->color = color;
        return o;
    }

    void AddLabel(SceneObject* parent, const char* text, int size) {
        SceneObject* o = world.CreateObject("Label", parent);
        auto* rect = o->AddComponent<UIRect>();
        // Anchored to opposite corners with no extra size, the label covers its parent exactly: on
        // a 420 x 90 panel it is 420 x 90.
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->sizeDelta = {0, 0};
        auto* label = o->AddComponent<Text>();
        label->text = text;
        label->fontSize = size;
    }

    void BuildHud() {
        SceneObject* canvas = world.CreateObject("HUD");
        canvas->AddComponent<Canvas>();
        // The places below reach 1880 across and 1050 up, more than the 1280 x 720 picture, so the
        // layout relies on this scaler to fit.
        auto* scaler = canvas->AddComponent<CanvasScaler>();
        scaler->MatchWidthOrHeight(0.5f);
        const Color panel{0.1f, 0.1f, 0.1f, 0.6f}, accent{0.95f, 0.6f, 0.1f, 1};
        AddLabel(AddElement(canvas, {40, 960, 420, 90}, panel), "LEVEL 7  HARVEST", 44);
        AddLabel(AddElement(canvas, {1460, 960, 420, 90}, panel), "COINS 12500", 44);
        AddLabel(AddElement(canvas, {760, 980, 400, 70}, panel), "01:45", 52);
        AddLabel(AddElement(canvas, {560, 40, 800, 120}, panel),
                 "Plough the field beside the barn, then take the hay to the farmhouse.", 34);
        // Three gauges at heights 820, 710 and 600. Each uses another fill method, so that every
        // frame redraws a horizontal, a vertical and a radial fill.
        for (int i = 0; i < 3; ++i) {
            SceneObject* back = AddElement(canvas, {40, 820 - float(i) * 110, 360, 60}, panel);
            SceneObject* fill = AddElement(back, {0, 0, 360, 60}, accent);
            Image* image = fill->GetComponent<Image>();
            image->fillMethod = std::array{ImageFillMethod::Horizontal, ImageFillMethod::Vertical,
                                           ImageFillMethod::Radial360}[size_t(i)];
            fills.push_back(image);
            AddLabel(back, std::array{"BATCH", "WATER", "MILK"}[size_t(i)], 30);
        }
        for (int i = 0; i < 4; ++i) {
            SceneObject* button =
                AddElement(canvas, {1500, 620 - float(i) * 130, 380, 100}, {0.2f, 0.5f, 0.9f, 1});
            // The last button, EXIT, is the greyed one.
            button->AddComponent<Button>()->Interactable(i != 3);
            AddLabel(button, std::array{"PAUSE", "HORN", "LIGHTS", "EXIT"}[size_t(i)], 36);
            // HORN is pressed once its Button exists and is not released, so it stays held through
            // all the frames.
            if (i == 1) UIEvents::Press(*button);
        }
        SceneObject* bar = AddElement(canvas, {700, 220, 520, 30}, panel);
        SceneObject* barFill = AddElement(bar, {0, 0, 0, 0}, accent);
        SceneObject* handle = AddElement(bar, {0, 0, 40, 60}, Color::White());
        auto* fillRect = barFill->GetComponent<UIRect>();
        // With both anchors at the left edge and no size of its own, the fill starts as a strip of
        // full height and no width. Its extent is left to the slider.
        fillRect->anchorMax = {0, 1};
        auto* handleRect = handle->GetComponent<UIRect>();
        // Centred on its anchor at half the bar's height. The handle is 60 high on a bar of 30, so
        // it stands out by 15 above and below.
        handleRect->pivot = {0.5f, 0.5f};
        handleRect->anchorMin = handleRect->anchorMax = {0, 0.5f};
        auto* slider = bar->AddComponent<Slider>();
        slider->fillRect = fillRect;
        slider->handleRect = handleRect;
        // Set last, when the slider already has both rectangles to place.
        slider->Value(0.6f);
    }

    // One measured frame. The fills change before the step, and the render follows it, so the
    // picture shows this frame's state. Reading the pixels back needs the drawing finished, which
    // puts its full cost inside the time.
    void Frame() {
        ++frame;
        // The sine is scaled to stay within 0 and 1. The fills run one radian apart and repeat
        // about every 126 frames; at frame 10 the first is at 0.5 + 0.5 * sin(0.5), about 0.74.
        for (size_t i = 0; i < fills.size(); ++i)
            fills[i]->FillAmount(0.5f + 0.5f * std::sin(float(frame) * 0.05f + float(i)));
        world.Step(kFrameTime);
        renderer->RenderFrame(world, kWidth, kHeight);
        renderer->ReadPixels(kWidth, kHeight, pixels);
    }
};

void BM_RenderFrame(benchmark::State& state) {
    BusyFrame scene;
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    // What is allocated on first use is meant to fall in these frames, ahead of the count.
    for (int i = 0; i < kWarmUpFrames; ++i) scene.Frame();
    double worstMs = 0, totalMs = 0;
    const bench::AllocationCounts before = bench::CountedAllocations();
    // On only around the loop, so that neither the warm-up nor the reporting below is traced.
    bench::TraceAllocations(true);
    for (auto _ : state) {
        // Timed by hand as well, because the library's own figure is an average and would hide the
        // worst frame.
        const auto start = std::chrono::steady_clock::now();
        scene.Frame();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        worstMs = std::max(worstMs, took.count());
        totalMs += took.count();
    }
    bench::TraceAllocations(false);
    const bench::AllocationCounts counted = bench::AllocationsSince(before);
    // A frame that drew nothing would be cheap for the wrong reason.
    const uint8_t* sky = scene.pixels.data();
    // Four bytes a pixel make 3686400 in all. The background and the ground colour both have red
    // and blue above zero, so a first pixel with neither counts as nothing drawn.
    if (scene.pixels.size() != size_t(kWidth) * kHeight * 4 || (sky[0] == 0 && sky[2] == 0)) {
        state.SkipWithError("the frame read back empty");
        return;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = double(counted.allocations) / frames;
    state.counters["bytes_per_frame"] = double(counted.bytes) / frames;
    // Converted from milliseconds to microseconds: 4800 ms over 240 frames are 20 ms, stored as
    // 20000. Main divides by 1e3 again.
    state.counters["frame_us"] = 1e3 * totalMs / frames;
    state.counters["worst_frame_us"] = 1e3 * worstMs;
    state.counters["mesh_parts"] = scene.parts;
}
BENCHMARK(BM_RenderFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Checked first, because uncounted allocations would read as 0 and pass.
    if (!bench::CountingAllocatorInUse()) {
        std::printf("render frame: the counting operator new is not in use: FAIL\n");
        return 1;
    }
    bench::VerdictReporter reporter;
    int exitCode = 0;
    const benchmark::UserCounters* c =
        bench::RunForVerdict(argc, argv, reporter, "BM_RenderFrame", "render frame",
                             "target 0 allocations per frame, under 250 ms", exitCode);
    // No counters means there is nothing to judge, and the exit code set by RunForVerdict stands.
    if (!c) return exitCode;
    const double perFrame = c->at("allocs_per_frame").value;
    const double frameMs = c->at("frame_us").value / 1e3;
    // Only the mean time is judged; the worst frame is printed for information. One allocation in
    // 240 frames, about 0.004 per frame, is enough to fail.
    const bool pass = perFrame <= kTargetAllocationsPerFrame && frameMs <= kSaneFrameMilliseconds;
    std::printf(
        "render frame: %.3f allocations per frame (%.0f bytes), %.2f ms per frame (worst %.2f "
        "ms) at %d x %d with %.0f mesh parts over %d frames (targets %.0f allocations, under "
        "%.0f ms): %s\n",
        perFrame, c->at("bytes_per_frame").value, frameMs, c->at("worst_frame_us").value / 1e3,
        kWidth, kHeight, c->at("mesh_parts").value, kMeasuredFrames, kTargetAllocationsPerFrame,
        kSaneFrameMilliseconds, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

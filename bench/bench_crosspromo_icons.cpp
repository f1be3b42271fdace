// The longest frame while a cross-promotion list of 64 large icons (1024 x 1024 each) arrives
// from the embedded file host, in a window run's delivery: frames keep going while the
// icons download and decode off the frame. Also the most decoded icon pixels alive at once.

#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/VerdictReporter.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Image.h"
#include "plugins/crosspromo/HalvoCrossPromotion.h"
#include "plugins/crosspromo/IconDecoder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Halvo::CrossPromoPlugin::HalvoCrossPromotion;
using Halvo::CrossPromoPlugin::IconDecoder;

constexpr int kIcons = 64;
constexpr int kSide = 1024;
constexpr double kFrameTime = 1.0 / 60.0;
// The target text that main passes to RunForVerdict repeats this number, so change both together.
constexpr double kTargetMs = 50;

// A filehost folder with the list and its icons; removed at the end.
struct IconHost {
    // The process id keeps two runs at once out of each other's folder.
    fs::path root =
        fs::temp_directory_path() / ("tillbrook_bench_icons_" + std::to_string(getpid()));
    IconHost() {
        const fs::path folder = root / "Morvelkit/File-Hosting/CrossPromotion";
        fs::create_directories(folder / "Icons");
        std::string list = "{\"CrossPromotionUnits\": [";
        // One buffer of 4 MiB, refilled for each icon.
        std::vector<unsigned char> pixels(size_t(kSide) * kSide * 4);
        for (int i = 0; i < kIcons; ++i) {
            for (size_t p = 0; p < pixels.size(); p += 4) {
                // Red follows the column and green the row, both wrapping at 256, while blue
                // depends on the icon alone: icon 7 gets 7 * 37 = 259, stored as 3. The 64 blues
                // all differ, so no two icons have the same pixels.
                pixels[p] = static_cast<unsigned char>((p / 4) % kSide + size_t(i));
                pixels[p + 1] = static_cast<unsigned char>((p / 4) / kSide);
                pixels[p + 2] = static_cast<unsigned char>(i * 37);
                pixels[p + 3] = 255;
            }
            const std::string name = "Icons/i" + std::to_string(i) + ".png";
            stbi_write_png((folder / name).c_str(), kSide, kSide, 4, pixels.data(), kSide * 4);
            list += std::string(i ? "," : "") + "{\"GameUrl\": \"https://example.org/" +
                    std::to_string(i) + "\", \"IconUrl\": \"" + name + "\"}";
        }
        std::ofstream(folder / "com.halvo.tillbrook.json") << list << "]}";
    }
    ~IconHost() {
        // The error_code form reports a failed removal without throwing, which matters in a
        // destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void BM_LongestFrameWhileLargeIconsArrive(benchmark::State& state) {
    // Declared first so that the folder outlives everything below that may read from it, and
    // filled before the file host is pointed at it.
    IconHost host;
    std::string error;
    platform::Device::PackageIdentifier(platform::Device::kDefaultPackageIdentifier);
    if (!platform::FileHost::Install(platform::FileHost::kEmbedded, &error, host.root)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double longest = 0;
    size_t shown = 0;
    for (auto _ : state) {
        platform::World world;
        platform::InstallHttp(world);
        // Starts the peak afresh, so the figure reported below belongs to this arrival.
        IconDecoder::ResetPeak();
        HalvoCrossPromotion* promo = nullptr;
        platform::SceneObject* holder = nullptr;
        {
            // The component's references are filled in before this scope closes, and so before the
            // first Step runs.
            platform::World::BuildScope scope(world);
            platform::SceneObject* root = world.CreateObject("CrossPromotion");
            holder = world.CreateObject("Holder", root);
            auto* icon = world.CreateObject("Icon", holder)->AddComponent<platform::Image>();
            promo = root->AddComponent<HalvoCrossPromotion>();
            promo->ParentObject = holder;
            promo->IconPic = icon;
        }
        // A limit in real time, so an arrival that stalls ends the loop after two minutes rather
        // than hanging the program.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
        while ((promo->IsDownloading() || !holder->ActiveSelf()) && Clock::now() < deadline) {
            // The clock runs round Step alone, and frames follow one another without sleeping.
            // Keeping the maximum matters: one long stall among thousands of short frames would
            // vanish in an average.
            const Clock::time_point start = Clock::now();
            world.Step(kFrameTime);
            longest = std::max(
                longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        // Copied out here because promo belongs to the world, which is destroyed when the
        // iteration ends.
        shown = promo->Data().GameUrls.size();
    }
    // Stopped before the check below, so the failing path leaves no server running either.
    platform::FileHost::Stop();
    if (shown != kIcons) {
        state.SkipWithError("not every icon arrived");
        return;
    }
    // main looks these two counters up by name with at(), which throws when a name is absent;
    // rename them in both places.
    state.counters["longest_frame_ms"] = longest;
    // Bytes to MiB. One decoded icon of four channels takes 4 MiB, so all 64 held together would
    // show as 256.
    state.counters["peak_decoded_MiB"] =
        static_cast<double>(IconDecoder::PeakBytesHeld()) / double(1 << 20);
}
// Fixed at one iteration, since each one is a complete arrival of the whole list.
BENCHMARK(BM_LongestFrameWhileLargeIconsArrive)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Exit codes: 0 when the target is met or the benchmark was filtered out, 1 when it failed or ran
// over, 2 for arguments not recognized.
int main(int argc, char** argv) {
    bench::VerdictReporter reporter;
    int exitCode = 0;
    const benchmark::UserCounters* c =
        bench::RunForVerdict(argc, argv, reporter, "BM_LongestFrameWhileLargeIconsArrive",
                             "icon arrival", "target <= 50 ms", exitCode);
    // RunForVerdict has already dealt with the message and the exit code when it returns null.
    if (!c) return exitCode;
    const double ms = c->at("longest_frame_ms").value;
    const double mib = c->at("peak_decoded_MiB").value;
    // Compares the unrounded time, so 50.04 ms prints as 50.0 and still fails.
    const bool pass = ms <= kTargetMs;
    std::printf(
        "icon arrival: longest frame %.1f ms while %d icons of %d x %d arrive, %.0f MiB decoded "
        "at most (target <= %.0f ms): %s\n",
        ms, kIcons, kSide, kSide, mib, kTargetMs, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

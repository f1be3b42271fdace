#include "app/GameApp.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "app/AppSettings.h"
#include "app/HeadlessScreenshot.h"
#include "app/WindowFrontEnd.h"
#include "app/bot/BotRun.h"
#include "platform/core/Paths.h"
#include "platform/core/PlatformSettings.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/input/InputSystem.h"
#include "platform/input/InputTimeline.h"
#include "platform/navigation/NavMesh.h"
#include "platform/net/HttpRequest.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"

namespace app {

namespace {
std::atomic<bool> gInterrupted{false};
void OnInterrupt(int) {
    gInterrupted = true;
}

// The embedded file host serves only while the game runs.
struct FileHostRun {
    ~FileHostRun() { platform::FileHost::Stop(); }
};

// Device and platform services from the settings; false (exit code 2) on a bad value.
bool InstallPlatformServices(const AppSettings& settings, const RunOptions& options) {
    if (!platform::Device::PackageIdentifier(settings.packageId)) {
        std::fprintf(stderr, "tillbrook: packageId \"%s\" is not a package identifier\n",
                     settings.packageId.c_str());
        return false;
    }
    platform::Device::Headless(options.headless);
    platform::Device::ScreenSize(settings.windowWidth, settings.windowHeight);
    platform::PlatformSettings::Install(settings.document);
    // The simulators' sections are checked before anything runs, like the rest of the file.
    platform::AnalyticsSettings analytics;
    std::vector<std::string> problems;
    if (!platform::AnalyticsSettings::FromJson(platform::PlatformSettings::Section("analytics"),
                                               analytics, problems)) {
        for (const std::string& problem : problems)
            std::fprintf(stderr, "tillbrook: %s\n", problem.c_str());
        return false;
    }
    std::string error;
    // Without its file host the game still runs on the packaged documents.
    if (!platform::FileHost::Install(settings.fileHostBase, &error))
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
    return true;
}

// The per-world engine services. False (exit code 2) when a service refuses its settings.
bool InstallWorldSystems(platform::World& world, bool headless,
                         std::shared_ptr<platform::InputSource> source,
                         std::shared_ptr<platform::InputTimeline> timeline) {
    try {
        platform::InstallInput(world, std::move(source), std::move(timeline));
        platform::InstallPhysics(world);
        platform::InstallNavigation(world);
        // Headless frames outrun the wall clock: answers arriving as they come would land on
        // a different frame each run, so each is seen the frame after its request instead.
        platform::InstallHttp(world, headless ? platform::HttpDelivery::NextFrame
                                              : platform::HttpDelivery::OnArrival);
        platform::InstallAdSimulators(world);
        platform::InstallAnalyticsSdk(world);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tillbrook: %s\n", e.what());
        return false;
    }
    return true;
}
}  // namespace

int RunGame(const RunOptions& options) {
    AppSettings settings;
    std::string error;
    if (!options.settingsFile.empty() && !LoadAppSettings(options.settingsFile, settings, error)) {
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
        return 2;
    }
    // The window first: without a display there is nothing else to do.
    std::unique_ptr<WindowFrontEnd> frontEnd;
    if (!options.headless) {
        frontEnd = WindowFrontEnd::Open(settings.windowWidth, settings.windowHeight, &error);
        if (!frontEnd) {
            std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
            return 2;
        }
    }
    std::filesystem::path dataDir = platform::DataFolder();
    if (!options.dataDir.empty())
        dataDir = options.dataDir;
    else if (!settings.dataDir.empty())
        dataDir = settings.dataDir;
    if (!CheckDataFolder(dataDir, error)) {
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
        return 2;
    }
    platform::SetDataFolder(dataDir);
    platform::InstallPreferences(std::make_unique<platform::SqlitePreferenceStore>(dataDir));
    FileHostRun fileHostRun;
    if (!InstallPlatformServices(settings, options)) return 2;
    if (frontEnd) frontEnd->TakeScreen();

    std::shared_ptr<platform::InputTimeline> timeline;
    if (!options.inputFile.empty()) {
        auto loaded = platform::InputTimeline::LoadFile(options.inputFile, &error);
        if (!loaded) {
            std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
            return 2;
        }
        timeline = std::make_shared<platform::InputTimeline>(std::move(*loaded));
    }

    // The bot's axes go in through an input source of its own.
    std::shared_ptr<platform::InputSource> source = frontEnd ? frontEnd->Input() : nullptr;
    if (options.bot != RunOptions::Bot::None) source = std::make_shared<platform::ScriptedInput>();

    platform::SceneLibrary scenes(platform::PackageRoot());
    platform::World world;
    world.SetSceneSource(&scenes);
    if (!InstallWorldSystems(world, options.headless, source, std::move(timeline))) return 2;
    std::string first = options.scene;
    if (first.empty()) {
        auto order = scenes.BuildOrder();
        if (order.empty()) {
            std::fprintf(stderr, "tillbrook: the scene build order is empty or unreadable\n");
            return 1;
        }
        first = order[0];
    }
    if (!world.LoadSceneNow(first)) return world.ExitCode();

    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    if (frontEnd) return frontEnd->Run(world, options, dataDir, gInterrupted);
    if (!options.screenshotFile.empty()) return RunToScreenshot(world, options, settings);
    if (options.bot != RunOptions::Bot::None)
        return RunBot(world, options, settings, dataDir, source, gInterrupted);

    // Headless runs step a fixed frame time as fast as they can.
    const long long frameLimit =
        options.frames    ? *options.frames
        : options.seconds ? static_cast<long long>(*options.seconds / options.frameTime + 0.5)
                          : -1;
    for (long long frame = 0; frameLimit < 0 || frame < frameLimit; ++frame) {
        if (gInterrupted) world.Quit(0);
        if (world.QuitRequested()) break;
        world.Step(options.frameTime);
    }
    return world.QuitRequested() ? world.ExitCode() : 0;
}

int ValidateScenes(const std::string& folder, std::ostream& out) {
    std::filesystem::path root =
        folder.empty() ? platform::PackageRoot() : std::filesystem::path(folder);
    // Accept the scenes folder itself as well as the package folder holding it.
    if (!std::filesystem::is_directory(root / "scenes") && root.filename() == "scenes")
        root = root.parent_path();
    platform::SceneLibrary scenes(root);
    std::vector<std::string> errors;
    const bool ok = scenes.ValidateAll(errors);
    for (const std::string& e : errors) out << e << '\n';
    if (ok && errors.empty()) {
        out << "scene data is valid\n";
        return 0;
    }
    out << errors.size() << (errors.size() == 1 ? " error\n" : " errors\n");
    return 1;
}

}  // namespace app

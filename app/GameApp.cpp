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
#include "app/SessionRecorder.h"
#include "app/WindowFrontEnd.h"
#include "app/bot/BotRun.h"
#include "core/RenderQualityBinding.h"
#include "platform/core/Paths.h"
#include "platform/core/PlatformSettings.h"
#include "platform/core/SeededRandom.h"
#include "platform/core/WallClock.h"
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
#include "platform/window/EventPump.h"
#include "platform/window/WindowFeed.h"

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
bool InstallWorldSystems(platform::World& world, bool headless, bool answersOnArrival,
                         std::shared_ptr<platform::InputSource> source,
                         std::shared_ptr<platform::InputTimeline> timeline) {
    try {
        platform::InstallInput(world, std::move(source), std::move(timeline));
        platform::InstallPhysics(world);
        platform::InstallNavigation(world);
        // Headless frames outrun the wall clock: answers arriving as they come would land on
        // a different frame each run, so each is seen the frame after its request instead.
        platform::InstallHttp(world, headless && !answersOnArrival
                                         ? platform::HttpDelivery::NextFrame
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

namespace {

std::optional<platform::InputTimeline> LoadTimeline(const std::string& file, std::string& error) {
    auto loaded = platform::InputTimeline::LoadFile(file, &error);
    if (!loaded) error = "tillbrook: " + error;
    return loaded;
}

int Fail(const std::string& error, int code = 2) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return code;
}

}  // namespace

int RunGame(const RunOptions& options) {
    AppSettings settings;
    std::string error;
    // The input: a timeline, or a recording to replay.
    std::shared_ptr<platform::InputTimeline> timeline;
    std::optional<SessionReplay> replay;
    const std::string& inputFile =
        options.replayFile.empty() ? options.inputFile : options.replayFile;
    if (!inputFile.empty()) {
        auto loaded = LoadTimeline(inputFile, error);
        if (!loaded) return Fail(error);
        timeline = std::make_shared<platform::InputTimeline>(std::move(*loaded));
        if (!timeline->SessionText().empty()) {
            replay = SessionReplay::Parse(timeline->SessionText(), inputFile, error);
            if (!replay) return Fail("tillbrook: " + error);
        } else if (!options.replayFile.empty()) {
            return Fail("tillbrook: " + inputFile + ": not a recording (no \"session\")");
        }
    }
    if (!options.replayFile.empty()) {
        // --replay: the settings the recording ran with.
        if (!replay->Header().settingsText.empty() &&
            !ParseAppSettings(replay->Header().settingsText, inputFile + ": settings", settings,
                              error))
            return Fail("tillbrook: " + error);
    } else if (!options.settingsFile.empty() &&
               !LoadAppSettings(options.settingsFile, settings, error)) {
        return Fail("tillbrook: " + error);
    }
    std::optional<platform::window::WindowFeed> feed;
    if (!options.windowFeedFile.empty()) {
        feed = platform::window::WindowFeed::Load(options.windowFeedFile, error);
        if (!feed) return Fail("tillbrook: " + error);
    }
    // The window first: without a display there is nothing else to do.
    std::unique_ptr<WindowFrontEnd> frontEnd;
    if (!options.headless) {
        frontEnd = WindowFrontEnd::Open(settings.windowWidth, settings.windowHeight, &error);
        if (!frontEnd) return Fail("tillbrook: " + error);
    }
    std::filesystem::path dataDir = platform::DataFolder();
    if (!options.dataDir.empty())
        dataDir = options.dataDir;
    else if (!settings.dataDir.empty())
        dataDir = settings.dataDir;
    if (!CheckDataFolder(dataDir, error)) return Fail("tillbrook: " + error);
    // Before the store opens: a replay on another store would only tell lies.
    if (replay && !replay->CheckStore(dataDir)) return 4;
    const std::string startStore =
        options.recordFile.empty() ? std::string() : StoreDigest(dataDir);
    platform::SetDataFolder(dataDir);
    platform::InstallPreferences(std::make_unique<platform::SqlitePreferenceStore>(dataDir));
    FileHostRun fileHostRun;
    if (!InstallPlatformServices(settings, options)) return 2;
    if (frontEnd) frontEnd->TakeScreen();

    // A window feed plays what a window's pump would hand the game.
    std::unique_ptr<platform::window::EventPump> fedPump;
    if (feed) {
        fedPump = std::make_unique<platform::window::EventPump>();
        fedPump->WindowSize(settings.windowWidth, settings.windowHeight);
    }
    if (replay) {
        // A headless replay has the screen the points were taken on.
        const platform::Vector2 screen = timeline->RecordedScreen();
        if (options.headless && screen.x > 0)
            platform::Device::ScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        replay->Restore();
    }
    std::unique_ptr<SessionRecorder> recorder;
    if (!options.recordFile.empty()) {
        SessionHeader header;
        header.settingsText = settings.text;
        header.randomSeed = platform::SeededRandom::RunSeed();
        header.adsSeed = platform::AdSimulators::Settings().seed;
        header.date = platform::WallClock::Now();
        header.screenWidth = platform::Device::ScreenWidth();
        header.screenHeight = platform::Device::ScreenHeight();
        header.storeDigest = startStore;
        header.window = frontEnd || feed;
        header.scene = options.scene;
        recorder = std::make_unique<SessionRecorder>(options.recordFile, header, dataDir);
    }

    platform::SceneLibrary scenes(platform::PackageRoot());
    platform::World world;
    world.SetSceneSource(&scenes);
    std::shared_ptr<platform::InputSource> source = fedPump               ? fedPump->Input()
                                                    : frontEnd && !replay ? frontEnd->Input()
                                                                          : nullptr;
    // The bot's finger and axes go in through an input source of its own.
    std::shared_ptr<bot::BotInput> botInput;
    if (options.bot != RunOptions::Bot::None) source = botInput = std::make_shared<bot::BotInput>();
    // A recorded window session sees each answer at a frame its input decides, as headless
    // runs do: the cross-promotion's icon decoding keys on that delivery too.
    const bool recording = !options.recordFile.empty();
    if (!InstallWorldSystems(world, options.headless || recording, feed && !recording, source,
                             timeline))
        return 2;
    if (recorder) recorder->Attach(world);
    if (replay) replay->Attach(world, dataDir);
    std::string first = options.scene.empty() && replay ? replay->Header().scene : options.scene;
    if (first.empty()) {
        auto order = scenes.BuildOrder();
        if (order.empty()) {
            std::fprintf(stderr, "tillbrook: the scene build order is empty or unreadable\n");
            return 1;
        }
        first = order[0];
    }
    ApplyStoredRenderQuality();  // the store is the player's (or the replay's) by now
    if (!world.LoadSceneNow(first)) return world.ExitCode();

    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    int code = 0;
    if (frontEnd) {
        if (replay)
            frontEnd->ReplayFrames(
                [&](double) { return replay->FrameTime(world.Clock().frameCount + 1); });
        code = frontEnd->Run(world, options, dataDir, gInterrupted);
    } else if (options.bot != RunOptions::Bot::None) {
        code = RunBot(world, options, settings, dataDir, botInput, gInterrupted);
    } else if (!options.screenshotFile.empty()) {
        return RunToScreenshot(world, options, settings);
    } else {
        // Headless runs step a fixed frame time (or the recorded ones) as fast as they can.
        long long frameLimit =
            options.frames    ? *options.frames
            : options.seconds ? static_cast<long long>(*options.seconds / options.frameTime + 0.5)
                              : -1;
        if (feed && frameLimit < 0) frameLimit = static_cast<long long>(feed->FrameCount());
        for (long long frame = 0; frameLimit < 0 || frame < frameLimit; ++frame) {
            if (gInterrupted) world.Quit(0);
            if (world.QuitRequested()) break;
            double step = options.frameTime;
            if (replay) step = replay->FrameTime(world.Clock().frameCount + 1);
            if (feed && static_cast<size_t>(frame) < feed->FrameCount()) {
                feed->Feed(static_cast<size_t>(frame), *fedPump);
                step = feed->FrameTime(static_cast<size_t>(frame));
            }
            world.Step(step);
        }
        code = world.QuitRequested() ? world.ExitCode() : 0;
    }
    if (replay) code = replay->Finish(world, code);
    if (recorder && !recorder->Write(world, code, error)) {
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
        if (code == 0) code = 1;
    }
    return code;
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

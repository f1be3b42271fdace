#include "app/GameSession.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "core/RenderQualityBinding.h"
#include "platform/core/Paths.h"
#include "platform/core/PlatformSettings.h"
#include "platform/core/SeededRandom.h"
#include "platform/core/WallClock.h"
#include "platform/device/Device.h"
#include "platform/device/FileHost.h"
#include "platform/input/InputSystem.h"
#include "platform/navigation/NavMesh.h"
#include "platform/net/HttpRequest.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Preferences.h"
#include "platform/prefs/SqlitePreferenceStore.h"
#include "platform/sdk/AdSimulators.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"

namespace app {

namespace {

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

int Fail(const std::string& error, int code = 2) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return code;
}

}  // namespace

GameSession::FileHostRun::~FileHostRun() {
    platform::FileHost::Stop();
}

GameSession::~GameSession() {
    // The world before the scenes it was built from, and both before the file host stops.
    world_.reset();
    scenes_.reset();
}

bool GameSession::Open(const RunOptions& options, int& exitCode) {
    const int code = OpenRun(options);
    exitCode = code == kReady ? 0 : code;
    return code == kReady;
}

int GameSession::OpenRun(const RunOptions& options) {
    options_ = options;
    std::string error;
    // The input: a timeline, or a recording to replay.
    const std::string& inputFile =
        options.replayFile.empty() ? options.inputFile : options.replayFile;
    if (!inputFile.empty()) {
        auto loaded = platform::InputTimeline::LoadFile(inputFile, &error);
        if (!loaded) return Fail("tillbrook: " + error);
        timeline_ = std::make_shared<platform::InputTimeline>(std::move(*loaded));
        if (!timeline_->SessionText().empty()) {
            replay_ = SessionReplay::Parse(timeline_->SessionText(), inputFile, error);
            if (!replay_) return Fail("tillbrook: " + error);
        } else if (!options.replayFile.empty()) {
            return Fail("tillbrook: " + inputFile + ": not a recording (no \"session\")");
        }
    }
    if (!options.replayFile.empty()) {
        // --replay: the settings the recording ran with.
        if (!replay_->Header().settingsText.empty() &&
            !ParseAppSettings(replay_->Header().settingsText, inputFile + ": settings", settings_,
                              error))
            return Fail("tillbrook: " + error);
    } else if (!options.settingsFile.empty() &&
               !LoadAppSettings(options.settingsFile, settings_, error)) {
        return Fail("tillbrook: " + error);
    }
    if (!options.windowFeedFile.empty()) {
        feed_ = platform::window::WindowFeed::Load(options.windowFeedFile, error);
        if (!feed_) return Fail("tillbrook: " + error);
    }
    // The window first: without a display there is nothing else to do.
    if (!options.headless) {
        frontEnd_ = WindowFrontEnd::Open(settings_.windowWidth, settings_.windowHeight, &error);
        if (!frontEnd_) return Fail("tillbrook: " + error);
    }
    dataDir_ = platform::DataFolder();
    if (!options.dataDir.empty())
        dataDir_ = options.dataDir;
    else if (!settings_.dataDir.empty())
        dataDir_ = settings_.dataDir;
    if (!CheckDataFolder(dataDir_, error)) return Fail("tillbrook: " + error);
    // Before the store opens: a replay on another store would only tell lies.
    if (replay_ && !replay_->CheckStore(dataDir_)) return 4;
    const std::string startStore =
        options.recordFile.empty() ? std::string() : StoreDigest(dataDir_);
    platform::SetDataFolder(dataDir_);
    platform::InstallPreferences(std::make_unique<platform::SqlitePreferenceStore>(dataDir_));
    fileHostRun_.emplace();
    if (!InstallPlatformServices(settings_, options)) return 2;
    if (frontEnd_) frontEnd_->TakeScreen();

    // A window feed plays what a window's pump would hand the game.
    if (feed_) {
        fedPump_ = std::make_unique<platform::window::EventPump>();
        fedPump_->WindowSize(settings_.windowWidth, settings_.windowHeight);
    }
    if (replay_) {
        // A headless replay has the screen the points were taken on.
        const platform::Vector2 screen = timeline_->RecordedScreen();
        if (options.headless && screen.x > 0)
            platform::Device::ScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        replay_->Restore();
    }
    if (!options.recordFile.empty()) {
        SessionHeader header;
        header.settingsText = settings_.text;
        header.randomSeed = platform::SeededRandom::RunSeed();
        header.adsSeed = platform::AdSimulators::Settings().seed;
        header.date = platform::WallClock::Now();
        header.screenWidth = platform::Device::ScreenWidth();
        header.screenHeight = platform::Device::ScreenHeight();
        header.storeDigest = startStore;
        header.window = frontEnd_ || feed_;
        header.scene = options.scene;
        recorder_ = std::make_unique<SessionRecorder>(options.recordFile, header, dataDir_);
    }

    scenes_ = std::make_unique<platform::SceneLibrary>(platform::PackageRoot());
    scenes_->UseCompiled(platform::CompiledScenes::DefaultFile());
    world_ = std::make_unique<platform::World>();
    platform::World& world = *world_;
    world.SetSceneSource(scenes_.get());
    std::shared_ptr<platform::InputSource> source = fedPump_                ? fedPump_->Input()
                                                    : frontEnd_ && !replay_ ? frontEnd_->Input()
                                                                            : nullptr;
    // The bot's finger and axes go in through an input source of its own.
    if (options.bot != RunOptions::Bot::None)
        source = botInput_ = std::make_shared<bot::BotInput>();
    // A recorded window session sees each answer at a frame its input decides, as headless
    // runs do: the cross-promotion's icon decoding keys on that delivery too.
    const bool recording = !options.recordFile.empty();
    if (!InstallWorldSystems(world, options.headless || recording, feed_ && !recording, source,
                             timeline_))
        return 2;
    if (recorder_) recorder_->Attach(world);
    if (replay_) replay_->Attach(world, dataDir_);
    std::string first = options.scene.empty() && replay_ ? replay_->Header().scene : options.scene;
    if (first.empty()) {
        auto order = scenes_->BuildOrder();
        if (order.empty()) {
            std::fprintf(stderr, "tillbrook: the scene build order is empty or unreadable\n");
            return 1;
        }
        first = order[0];
    }
    ApplyStoredRenderQuality();  // the store is the player's (or the replay's) by now
    if (!world.LoadSceneNow(first)) return world.ExitCode();
    return kReady;
}

double GameSession::NextFrameTime() const {
    return replay_ ? replay_->FrameTime(world_->Clock().frameCount + 1) : options_.frameTime;
}

int GameSession::Finish(int code) {
    if (replay_) code = replay_->Finish(*world_, code);
    std::string error;
    if (recorder_ && !recorder_->Write(*world_, code, error)) {
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
        if (code == 0) code = 1;
    }
    return code;
}

}  // namespace app

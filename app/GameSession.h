#pragma once
// One run of the game set up as `tillbrook run` sets it up: the settings, the store, the
// platform services, the input (a timeline, a recording to replay, a window feed, the bot's
// hands), the world with its systems, and the first scene loaded. RunGame steps its frames;
// the level benchmarks open a headless replay through it and step the frames themselves, so
// they play exactly what the app plays.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "app/SessionRecorder.h"
#include "app/WindowFrontEnd.h"
#include "app/bot/BotRun.h"
#include "platform/core/World.h"
#include "platform/input/InputTimeline.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/window/EventPump.h"
#include "platform/window/WindowFeed.h"

namespace app {

class GameSession {
public:
    GameSession() = default;
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;
    ~GameSession();

    // Sets the run up and loads its first scene. False when the run ends here: `exitCode`
    // is then the code to exit with, the reason on standard error.
    bool Open(const RunOptions& options, int& exitCode);

    platform::World& World() { return *world_; }
    const AppSettings& Settings() const { return settings_; }
    const std::filesystem::path& DataDir() const { return dataDir_; }
    WindowFrontEnd* FrontEnd() { return frontEnd_.get(); }
    SessionReplay* Replay() { return replay_ ? &*replay_ : nullptr; }
    platform::window::WindowFeed* Feed() { return feed_ ? &*feed_ : nullptr; }
    platform::window::EventPump* FedPump() { return fedPump_.get(); }
    const std::shared_ptr<bot::BotInput>& BotInput() const { return botInput_; }

    // The time of the next frame: the recorded one in a replay, else the fixed frame time.
    double NextFrameTime() const;
    // After the last frame: the replay's last check and the recording's write. Returns the
    // exit code to use.
    int Finish(int code);

private:
    static constexpr int kReady = -1;
    // kReady, or the exit code.
    int OpenRun(const RunOptions& options);

    // The embedded file host serves only while the game runs.
    struct FileHostRun {
        ~FileHostRun();
    };

    RunOptions options_;
    AppSettings settings_;
    std::shared_ptr<platform::InputTimeline> timeline_;
    std::optional<SessionReplay> replay_;
    std::optional<platform::window::WindowFeed> feed_;
    std::unique_ptr<WindowFrontEnd> frontEnd_;
    std::filesystem::path dataDir_;
    std::optional<FileHostRun> fileHostRun_;
    std::unique_ptr<platform::window::EventPump> fedPump_;
    std::unique_ptr<SessionRecorder> recorder_;
    std::unique_ptr<platform::SceneLibrary> scenes_;
    std::unique_ptr<platform::World> world_;
    std::shared_ptr<bot::BotInput> botInput_;
};

}  // namespace app

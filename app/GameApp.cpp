/*
 * Runs the game from parsed options and validates scene files. RunGame opens a GameSession, then
 * hands its world to one of four drivers: the window, the bot, the offscreen screenshot or the
 * plain headless loop. All but the screenshot end in session.Finish, which may still change the
 * exit code.
 */
#include "app/GameApp.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/HeadlessScreenshot.h"
#include "app/WindowFrontEnd.h"
#include "app/bot/BotRun.h"
#include "platform/core/Paths.h"
#include "platform/core/World.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/window/WindowFeed.h"

namespace app {

namespace {
std::atomic<bool> gInterrupted{false};
// Only sets an atomic flag, as little else is allowed in a signal handler; the running loop polls
// it and quits in its own time.
void OnInterrupt(int) {
    gInterrupted = true;
}
}  // namespace

int RunGame(const RunOptions& options) {
    PrepareHeadlessScreenshot(options);
    GameSession session;
    int code = 0;
    if (!session.Open(options, code)) return code;
    platform::World& world = session.World();

    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    SessionReplay* replay = session.Replay();
    if (WindowFrontEnd* frontEnd = session.FrontEnd()) {
        // The recorded time replaces the one passed in. Frame frameCount + 1 is the one about to
        // be stepped, as in GameSession::NextFrameTime.
        if (replay)
            frontEnd->ReplayFrames(
                [&](double) { return replay->FrameTime(world.Clock().frameCount + 1); });
        code = frontEnd->Run(world, options, session.DataDir(), gInterrupted);
    } else if (options.bot != RunOptions::Bot::None) {
        code = RunBot(world, options, session.Settings(), session.DataDir(), session.BotInput(),
                      gInterrupted);
    } else if (!options.screenshotFile.empty()) {
        // Skips Finish, which has nothing to do here: ParseCommandLine refuses this mode together
        // with --record or --replay.
        return RunToScreenshot(world, options, session.Settings());
    } else {
        // Headless runs step a fixed frame time (or the recorded ones) as fast as they can.
        platform::window::WindowFeed* feed = session.Feed();
        // Adding 0.5 rounds to the nearest frame: 0.02 seconds at 1/60 is 1.2 frames, so 1 is run.
        // -1 means no limit.
        long long frameLimit =
            options.frames    ? *options.frames
            : options.seconds ? static_cast<long long>(*options.seconds / options.frameTime + 0.5)
                              : -1;
        if (feed && frameLimit < 0) frameLimit = static_cast<long long>(feed->FrameCount());
        for (long long frame = 0; frameLimit < 0 || frame < frameLimit; ++frame) {
            if (gInterrupted) world.Quit(0);
            if (world.QuitRequested()) break;
            double step = session.NextFrameTime();
            // Past the end of the feed, as when --frames asks for more, the session's own frame
            // time stands. Events go in before the step that should see them.
            if (feed && static_cast<size_t>(frame) < feed->FrameCount()) {
                feed->Feed(static_cast<size_t>(frame), *session.FedPump());
                step = feed->FrameTime(static_cast<size_t>(frame));
            }
            world.Step(step);
        }
        code = world.QuitRequested() ? world.ExitCode() : 0;
    }
    return session.Finish(code);
}

int ValidateScenes(const std::string& folder, std::ostream& out) {
    // Given pkg/scenes, which has no scenes folder inside, the root becomes pkg.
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

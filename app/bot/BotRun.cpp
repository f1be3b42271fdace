/*
 * Plays the game with the bot at a fixed frame time and turns the outcome into an exit code. Each
 * frame the bot acts first and the world steps after it, until the bot is done or stuck, the world
 * quits, the picture's time comes or the frame limit is reached. Pictures are drawn through an
 * offscreen context made only when one is needed.
 */
#include "app/bot/BotRun.h"

#include <cstdio>

#include "app/HeadlessScreenshot.h"
#include "app/bot/CampaignBot.h"
#include "platform/core/World.h"
#include "platform/gfx/GlRenderer.h"
#include "platform/gfx/OffscreenContext.h"
#include "platform/sdk/AdOverlay.h"

namespace app {

namespace {

// How long a run with a picture goes on after the bot is done, so its panel has settled.
constexpr double kSettleSeconds = 2.0;
// Caps the wait for a quiet screen, so an ad that stays up cannot keep the run going for ever.
constexpr double kMostAdSeconds = 60.0;

// The frame as a player would see it, written to `file`; false when it cannot be.
bool WritePicture(platform::World& world, const AppSettings& settings,
                  const std::filesystem::path& file) {
    std::string error;
    auto context = platform::gfx::OffscreenContext::Create(settings.windowWidth,
                                                           settings.windowHeight, &error);
    // Without a context the renderer is skipped and the error still holds the context's reason, so
    // one check below covers both failures.
    auto renderer = context ? platform::gfx::GlRenderer::Create(
                                  platform::gfx::OffscreenContext::GetProc, &error)
                            : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "tillbrook: no picture of the frame: %s\n", error.c_str());
        return false;
    }
    context->MakeCurrent();
    const int w = context->Width(), h = context->Height();
    renderer->RenderFrame(world, w, h);
    platform::AdOverlay::Shared().Draw(*renderer, w, h);
    if (WriteFramebufferPng(*renderer, w, h, file, &error)) return true;
    std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
    return false;
}

// A done run with a picture asked for: the frame at its time, or once the panels settled
// and the full-screen ad that a level's end asks for has closed by itself.
int FinishWithPicture(platform::World& world, const RunOptions& options,
                      const AppSettings& settings, int exitCode) {
    if (!options.screenshotAtGiven) {
        // Settled: kSettleSeconds in a row without a full-screen ad up.
        const double latest = world.Clock().realTime + kMostAdSeconds;
        // Each frame with an ad up moves this forward. If the ad closes 5 s after the bot is done,
        // the loop ends at about 7 s.
        double quietSince = world.Clock().realTime;
        while (world.Clock().realTime + 1e-9 < quietSince + kSettleSeconds &&
               world.Clock().realTime < latest && !world.QuitRequested()) {
            world.Step(options.frameTime);
            if (platform::AdOverlay::Shared().BlocksGameInput())
                quietSince = world.Clock().realTime;
        }
    }
    // A picture that cannot be written turns even a successful run into exit code 1.
    return WritePicture(world, settings, options.screenshotFile) ? exitCode : 1;
}

}  // namespace

int RunBot(platform::World& world, const RunOptions& options, const AppSettings& settings,
           const std::filesystem::path& dataDir, std::shared_ptr<bot::BotInput> source,
           const std::atomic<bool>& interrupted) {
    bot::BotPlan plan;
    plan.campaign = options.bot == RunOptions::Bot::Campaign;
    plan.level = options.botLevel;
    plan.pauseAt = options.botPauseAt;
    bot::CampaignBot player(plan, std::move(source));
    // A frame count wins over seconds, and -1 means no limit. Adding 0.5 rounds to the nearest
    // frame: 1 s at 0.03 is 33.3, which becomes 33.
    const long long frameLimit =
        options.frames    ? *options.frames
        : options.seconds ? static_cast<long long>(*options.seconds / options.frameTime + 0.5)
                          : -1;
    for (long long frame = 0; frameLimit < 0 || frame < frameLimit; ++frame) {
        if (interrupted) world.Quit(0);
        if (world.QuitRequested()) break;
        // An empty result means the bot is still playing; a value is its exit code.
        if (std::optional<int> done = player.BeforeFrame(world)) {
            if (*done == bot::CampaignBot::kStuckExitCode) {
                std::fprintf(stderr, "%s\n", player.StuckLine().c_str());
                player.PrintSummary(stdout, world);
                // Flushed before the picture is tried, so the summary is already out if the
                // drawing goes wrong.
                std::fflush(stdout);
                std::filesystem::path picture = dataDir;
                while (picture.has_parent_path() && picture.filename().empty())
                    picture = picture.parent_path();  // a trailing slash
                // Appends to the folder's own name: "data/" is first cut to "data", giving
                // "data-stuck.png" beside the folder, not inside it.
                picture += "-stuck.png";
                if (WritePicture(world, settings, picture))
                    std::fprintf(stderr, "tillbrook: the stuck frame is in %s\n",
                                 picture.string().c_str());
                return *done;
            }
            player.PrintSummary(stdout, world);
            if (!options.screenshotFile.empty())
                return FinishWithPicture(world, options, settings, *done);
            return *done;
        }
        // Reached only while the bot is still playing. The picture's time ends the run here, with
        // 0 if the file is written.
        if (!options.screenshotFile.empty() && options.screenshotAtGiven &&
            world.Clock().realTime + 1e-9 >= options.screenshotAt) {
            player.PrintSummary(stdout, world);
            return FinishWithPicture(world, options, settings, 0);
        }
        world.Step(options.frameTime);
    }
    // A quit passes on the world's own code. Running out of frames counts as stuck, since the bot
    // never reported that it was done.
    if (world.QuitRequested()) return world.ExitCode();
    std::fprintf(stderr, "bot: the run ended before the bot was done\n");
    player.PrintSummary(stdout, world);
    return bot::CampaignBot::kStuckExitCode;
}

}  // namespace app

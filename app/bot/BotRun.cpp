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

// The frame the bot got stuck on, as a player would have seen it.
void WriteStuckPicture(platform::World& world, const AppSettings& settings,
                       const std::filesystem::path& file) {
    std::string error;
    auto context = platform::gfx::OffscreenContext::Create(settings.windowWidth,
                                                           settings.windowHeight, &error);
    auto renderer = context ? platform::gfx::GlRenderer::Create(
                                  platform::gfx::OffscreenContext::GetProc, &error)
                            : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "tillbrook: no picture of the stuck frame: %s\n", error.c_str());
        return;
    }
    context->MakeCurrent();
    const int w = context->Width(), h = context->Height();
    renderer->RenderFrame(world, w, h);
    platform::AdOverlay::Shared().Draw(*renderer, w, h);
    if (WriteFramebufferPng(*renderer, w, h, file, &error))
        std::fprintf(stderr, "tillbrook: the stuck frame is in %s\n", file.string().c_str());
    else
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
}

}  // namespace

int RunBot(platform::World& world, const RunOptions& options, const AppSettings& settings,
           const std::filesystem::path& dataDir, std::shared_ptr<bot::BotInput> source,
           const std::atomic<bool>& interrupted) {
    bot::BotPlan plan;
    plan.campaign = options.bot == RunOptions::Bot::Campaign;
    plan.level = options.botLevel;
    bot::CampaignBot player(plan, std::move(source));
    const long long frameLimit =
        options.frames    ? *options.frames
        : options.seconds ? static_cast<long long>(*options.seconds / options.frameTime + 0.5)
                          : -1;
    for (long long frame = 0; frameLimit < 0 || frame < frameLimit; ++frame) {
        if (interrupted) world.Quit(0);
        if (world.QuitRequested()) break;
        if (std::optional<int> done = player.BeforeFrame(world)) {
            if (*done == bot::CampaignBot::kStuckExitCode) {
                std::fprintf(stderr, "%s\n", player.StuckLine().c_str());
                player.PrintSummary(stdout, world);
                std::fflush(stdout);
                std::filesystem::path picture = dataDir;
                while (picture.has_parent_path() && picture.filename().empty())
                    picture = picture.parent_path();  // a trailing slash
                picture += "-stuck.png";
                WriteStuckPicture(world, settings, picture);
            } else {
                player.PrintSummary(stdout, world);
            }
            return *done;
        }
        world.Step(options.frameTime);
    }
    if (world.QuitRequested()) return world.ExitCode();
    std::fprintf(stderr, "bot: the run ended before the bot was done\n");
    player.PrintSummary(stdout, world);
    return bot::CampaignBot::kStuckExitCode;
}

}  // namespace app

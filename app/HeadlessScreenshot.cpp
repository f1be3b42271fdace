#include "app/HeadlessScreenshot.h"

#include <cstdio>

#include "platform/core/World.h"
#include "platform/gfx/GlRenderer.h"
#include "platform/gfx/OffscreenContext.h"
#include "platform/gfx/PngFile.h"
#include "platform/sdk/AdOverlay.h"

namespace app {

bool WriteFramebufferPng(platform::gfx::GlRenderer& renderer, int width, int height,
                         const std::filesystem::path& file, std::string* error) {
    const std::vector<uint8_t> pixels = renderer.ReadPixels(width, height);
    return platform::gfx::WritePng(file, width, height, pixels, error);
}

void PrepareHeadlessScreenshot(const RunOptions& options) {
    if (options.headless && !options.screenshotFile.empty())
        platform::gfx::OffscreenContext::Prepare();
}

int RunToScreenshot(platform::World& world, const RunOptions& options,
                    const AppSettings& settings) {
    std::string error;
    // The context first: a machine that cannot render says so before the run is played.
    auto context = platform::gfx::OffscreenContext::Create(settings.windowWidth,
                                                           settings.windowHeight, &error);
    if (!context) {
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
        return 1;
    }
    auto renderer =
        platform::gfx::GlRenderer::Create(platform::gfx::OffscreenContext::GetProc, &error);
    if (!renderer) {
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
        return 1;
    }
    // Frames until the time is reached; a small tolerance so 1 s at 1/60 s is 60 frames.
    do {
        world.Step(options.frameTime);
        if (world.QuitRequested()) return world.ExitCode();
    } while (world.Clock().realTime + 1e-9 < options.screenshotAt);

    context->MakeCurrent();
    const int w = context->Width(), h = context->Height();
    renderer->RenderFrame(world, w, h);
    platform::AdOverlay::Shared().Draw(*renderer, w, h);
    if (!WriteFramebufferPng(*renderer, w, h, options.screenshotFile, &error)) {
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace app

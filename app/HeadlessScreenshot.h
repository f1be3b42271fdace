#pragma once
// A headless run that ends in a picture: steps the world with the fixed frame time until
// --screenshot-at seconds have run (at least one frame), renders that frame offscreen at
// the configured window size, with the ad overlay over it, and writes the PNG.

#include <filesystem>
#include <string>

#include "app/AppSettings.h"
#include "app/CommandLine.h"

namespace platform {
class World;
}
namespace platform::gfx {
class GlRenderer;
}

namespace app {

// A headless run that will end in a picture starts readying offscreen rendering at once, so
// that it overlaps the session's start and the first scene's load.
void PrepareHeadlessScreenshot(const RunOptions& options);

// Exit code: 0 with the file written; 1 when offscreen rendering or writing fails (one line
// on standard error); the game's own code when it quits first.
int RunToScreenshot(platform::World& world, const RunOptions& options, const AppSettings& settings);

// The bound framebuffer of width x height as a PNG. False with a one-line *error.
bool WriteFramebufferPng(platform::gfx::GlRenderer& renderer, int width, int height,
                         const std::filesystem::path& file, std::string* error);

}  // namespace app

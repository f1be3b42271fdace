#pragma once
// The headless run loop with the campaign bot at the controls: the bot looks and acts
// before each frame; a stuck run ends with exit code 3, its one line on standard error and
// a picture of that moment beside the data folder ("<data folder>-stuck.png") when
// offscreen rendering is available.

#include <atomic>
#include <filesystem>
#include <memory>

#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "app/bot/BotHands.h"

namespace platform {
class World;
}

namespace app {

int RunBot(platform::World& world, const RunOptions& options, const AppSettings& settings,
           const std::filesystem::path& dataDir, std::shared_ptr<bot::BotInput> source,
           const std::atomic<bool>& interrupted);

}  // namespace app

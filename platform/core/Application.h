#pragma once
// Scene loading and quitting for game code, on the current world. Loads happen at the end
// of the frame (see World::LoadScene); quitting ends the run after this frame.

#include <string>
#include <string_view>

#include "platform/core/World.h"

namespace platform {

struct Application {
    static void LoadScene(std::string_view name) { World::Current()->LoadScene(name); }
    static void LoadScene(int buildIndex) { World::Current()->LoadScene(buildIndex); }
    static const std::string& ActiveSceneName() { return World::Current()->ActiveSceneName(); }
    static int ActiveSceneBuildIndex() { return World::Current()->ActiveSceneBuildIndex(); }
    static void Quit() { World::Current()->Quit(0); }
};

}  // namespace platform

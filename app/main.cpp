// tillbrook: the game's executable.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/NavigationBake.h"
#include "app/SceneCommands.h"
#include "platform/prefs/Preferences.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto line = app::ParseCommandLine(args, error);
    if (!line) {
        std::fprintf(stderr, "tillbrook: %s (see tillbrook --help)\n", error.c_str());
        return 2;
    }
    switch (line->command) {
        case app::CommandLine::Command::Help:
            std::fputs(app::UsageText(), stdout);
            return 0;
        case app::CommandLine::Command::Validate:
            return app::ValidateScenes(line->validateDir, std::cout);
        case app::CommandLine::Command::Format:
            return app::FormatSceneFiles(line->format, std::cout);
        case app::CommandLine::Command::DumpScene:
            return app::DumpScene(line->dumpName, line->validateDir, std::cout);
        case app::CommandLine::Command::BakeNavigation:
            return app::BakeNavigation(line->bakeFile);
        case app::CommandLine::Command::CompileScenes:
            return app::CompileScenes(line->bakeFile);
        case app::CommandLine::Command::Run: {
            const int code = app::RunGame(line->run);
            if (!line->run.headless) return code;
            // The session is over (its world torn down, the file host stopped): what is left
            // is memory and caches the OS frees at once. Only the store has writing to do.
            platform::InstallPreferences(nullptr);
            std::fflush(nullptr);
            std::_Exit(code);
        }
    }
    return 2;
}

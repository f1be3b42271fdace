#pragma once
// The app's command line:
//   tillbrook run [--headless] [--data-dir DIR] [--scene NAME] [--frames N | --seconds S]
//                 [--frame-time S] [--settings FILE] [--input FILE] [--record FILE]
//                 [--replay FILE]
//                 [--screenshot FILE [--screenshot-at SECONDS]]
//                 [--bot campaign | --bot level N]
//   tillbrook validate [DIR]
//   tillbrook fmt [--check] [--strip-defaults] [FILE...]
//   tillbrook dump-scene NAME [DIR]
// Parsing never exits: a bad line yields an error text for main to print (exit code 2).

#include <optional>
#include <string>
#include <vector>

namespace app {

struct RunOptions {
    bool headless = false;
    std::string dataDir;
    std::string scene;  // empty: build index 0
    std::optional<long long> frames;
    std::optional<double> seconds;
    double frameTime = 1.0 / 60.0;
    std::string settingsFile;
    std::string inputFile;   // a timeline of scripted input actions, or a recording
    std::string recordFile;  // writes the session as a recording
    std::string replayFile;  // replays a recording with the settings, seeds and date it holds
    // For tests: a headless run fed SDL events and frame times as a window's pump feeds them.
    std::string windowFeedFile;
    // A PNG of the frame at screenshotAt seconds of the run. Headless: rendered offscreen,
    // and the run ends there; in a window: taken from the window, the run goes on. With the
    // bot and no --screenshot-at: the frame two seconds after the bot is done (the panels
    // settled), for a gallery of the levels' ends.
    std::string screenshotFile;
    double screenshotAt = 0;
    bool screenshotAtGiven = false;
    // The campaign bot plays instead of a person (headless only): the whole campaign, or one
    // level from the main menu.
    enum class Bot { None, Campaign, Level } bot = Bot::None;
    int botLevel = 0;
    // With the bot: once in each level, this many seconds of game time after its start, it
    // presses PAUSE and then RESUME (below 0: never).
    double botPauseAt = -1;
};

struct FormatOptions {
    bool check = false;              // list the files not in canonical form instead of rewriting
    bool stripDefaults = false;      // also drop fields that restate their default
    std::vector<std::string> files;  // empty: every scene and template file of the package
};

struct CommandLine {
    enum class Command {
        Run,
        Validate,
        Format,
        DumpScene,
        BakeNavigation,
        CompileScenes,
        Help
    } command = Command::Help;
    RunOptions run;
    std::string validateDir;  // empty: the packaged scenes (validate, dump-scene)
    FormatOptions format;
    std::string dumpName;  // a scene, or templates/<name>
    std::string bakeFile;  // bake-navigation's and compile-scenes' output
};

// The parsed line, or nullopt with `error` set to one line saying what is wrong.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

const char* UsageText();

}  // namespace app

/*
 * Turns the words after the program name into a CommandLine, or into one line of error text; it
 * opens no file and starts nothing. The first word picks the command, and each command other than
 * run checks its few arguments and returns at once. For run, a loop reads the options in any order
 * and checks each value by itself, then a row of tests after the loop refuses combinations that do
 * not go together. RunGame and GameSession rely on those tests when they choose how to run.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace app {

namespace {

// True only when the whole text is one integer: "12x" stops short of the end, "" and " 5" match
// nothing, and a value too large for long long gives an error code. On a failed match out keeps
// its old value, so callers must test the result first.
bool ParseInteger(const std::string& text, long long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool ParseNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // from_chars also reads "inf" and "nan". A nan would slip through the callers' range tests,
    // since comparisons such as s < 0 are false for it.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

const char* UsageText() {
    return "usage: tillbrook run [--headless] [--data-dir DIR] [--scene NAME] [--frames N | "
           "--seconds S]\n"
           "                     [--frame-time S] [--settings FILE] [--input FILE]\n"
           "                     [--record FILE] [--replay FILE]\n"
           "                     [--screenshot FILE [--screenshot-at SECONDS]]\n"
           "                     [--bot campaign | --bot level N]   (with --headless)\n"
           "                     [--bot-pause-at SECONDS]   (with --bot)\n"
           "         without --headless: a window (F12 writes a screenshot); exit 2 with no "
           "display\n"
           "       tillbrook validate [DIR]\n"
           "       tillbrook fmt [--check] [--strip-defaults] [FILE...]\n"
           "         without files: every scene and template file; --check exits 1 listing "
           "files not in canonical form\n"
           "       tillbrook dump-scene NAME [DIR]\n"
           "         the objects scene NAME (or templates/NAME) builds, field by field\n"
           "       tillbrook bake-navigation FILE\n"
           "         the navigation tiles of every level's gameplay scene, baked into FILE\n"
           "       tillbrook compile-scenes FILE\n"
           "         every scene that passes validate, checked and compiled into FILE\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
    CommandLine line;
    // Help is the command a fresh CommandLine holds, so an untouched line is the answer here. Only
    // the first word is looked at: "run --help" ends as an unknown option.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") return line;
    if (args[0] == "validate") {
        line.command = CommandLine::Command::Validate;
        // The size counts the command word itself, so 2 means one folder.
        if (args.size() > 2) {
            error = "validate takes at most one folder";
            return std::nullopt;
        }
        if (args.size() == 2) {
            if (args[1].starts_with("-")) {
                error = "unknown option for validate: " + args[1];
                return std::nullopt;
            }
            line.validateDir = args[1];
        }
        return line;
    }
    if (args[0] == "fmt") {
        line.command = CommandLine::Command::Format;
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--check") {
                line.format.check = true;
            } else if (args[i] == "--strip-defaults") {
                line.format.stripDefaults = true;
            } else if (args[i].starts_with("-")) {
                error = "unknown option for fmt: " + args[i];
                return std::nullopt;
            } else {
                line.format.files.push_back(args[i]);
            }
        }
        return line;
    }
    if (args[0] == "dump-scene") {
        line.command = CommandLine::Command::DumpScene;
        // The size is tested first so that args[1] and args[2] are read only when they exist.
        if (args.size() < 2 || args.size() > 3 || args[1].starts_with("-") ||
            (args.size() == 3 && args[2].starts_with("-"))) {
            error = "dump-scene takes a scene name and at most one folder";
            return std::nullopt;
        }
        line.dumpName = args[1];
        // Shares validateDir with the validate command; left empty, it means the packaged scenes.
        if (args.size() == 3) line.validateDir = args[2];
        return line;
    }
    if (args[0] == "bake-navigation" || args[0] == "compile-scenes") {
        line.command = args[0] == "bake-navigation" ? CommandLine::Command::BakeNavigation
                                                    : CommandLine::Command::CompileScenes;
        if (args.size() != 2 || args[1].starts_with("-")) {
            error = args[0] + " takes one file";
            return std::nullopt;
        }
        line.bakeFile = args[1];
        return line;
    }
    if (args[0] != "run") {
        error = "unknown command: " + args[0] + " (expected run, validate, fmt or dump-scene)";
        return std::nullopt;
    }
    line.command = CommandLine::Command::Run;
    RunOptions& run = line.run;
    bool screenshotAtGiven = false;
    // The frame time has a usable default, so its value cannot tell whether the option was typed;
    // the replay test after the loop needs to know that.
    bool frameTimeGiven = false;
    // A repeated option overwrites the earlier value: "--scene A --scene B" leaves B.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Fetches the word after the option and moves i onto it, so the loop's own ++i then lands
        // on the next option. At the end of the line it sets the error and returns null, and the
        // caller only has to return nullopt. The word is taken even if it starts with a dash,
        // which is how "--frames -5" reaches the range check and its clearer message.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = option + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (option == "--headless") {
            run.headless = true;
        } else if (option == "--data-dir") {
            const std::string* v = value("a folder");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--data-dir needs a non-empty folder";
                return std::nullopt;
            }
            run.dataDir = *v;
        } else if (option == "--scene") {
            const std::string* v = value("a scene name");
            if (!v) return std::nullopt;
            run.scene = *v;
        } else if (option == "--frames") {
            const std::string* v = value("a number of frames");
            long long n = 0;
            if (!v) return std::nullopt;
            if (!ParseInteger(*v, n) || n < 0) {
                error = "--frames needs a whole number >= 0, got \"" + *v + "\"";
                return std::nullopt;
            }
            run.frames = n;
        } else if (option == "--seconds" || option == "--frame-time") {
            const std::string* v = value("a number of seconds");
            double s = 0;
            if (!v) return std::nullopt;
            const bool frameTime = option == "--frame-time";
            // Zero seconds is a valid length for a run, but a zero frame time is not: RunGame
            // divides the seconds by it to get the number of frames. For --frame-time, 1 passes
            // while 0 and 1.5 are refused.
            if (!ParseNumber(*v, s) || s < 0 || (frameTime && (s <= 0 || s > 1))) {
                error = option +
                        (frameTime ? " needs seconds in (0, 1], got \""
                                   : " needs seconds >= 0, got \"") +
                        *v + "\"";
                return std::nullopt;
            }
            if (frameTime)
                run.frameTime = s, frameTimeGiven = true;
            else
                run.seconds = s;
        } else if (option == "--settings") {
            const std::string* v = value("a file");
            if (!v) return std::nullopt;
            run.settingsFile = *v;
        } else if (option == "--input") {
            const std::string* v = value("a timeline file");
            if (!v) return std::nullopt;
            run.inputFile = *v;
        } else if (option == "--record" || option == "--replay" || option == "--window-feed") {
            const std::string* v = value("a file");
            if (!v) return std::nullopt;
            // An empty name would look the same as an option not given, both to the tests after
            // the loop and to GameSession.
            if (v->empty()) {
                error = option + " needs a non-empty file name";
                return std::nullopt;
            }
            (option == "--record"   ? run.recordFile
             : option == "--replay" ? run.replayFile
                                    : run.windowFeedFile) = *v;
        } else if (option == "--screenshot") {
            const std::string* v = value("a PNG file");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--screenshot needs a non-empty file name";
                return std::nullopt;
            }
            run.screenshotFile = *v;
        } else if (option == "--screenshot-at") {
            const std::string* v = value("a number of seconds");
            if (!v) return std::nullopt;
            // Parsed straight into the options; a bad value left there does no harm because the
            // whole line is dropped with nullopt.
            if (!ParseNumber(*v, run.screenshotAt) || run.screenshotAt < 0) {
                error = "--screenshot-at needs seconds >= 0, got \"" + *v + "\"";
                return std::nullopt;
            }
            screenshotAtGiven = true;
            run.screenshotAtGiven = true;
        } else if (option == "--bot-pause-at") {
            const std::string* v = value("a number of seconds");
            if (!v) return std::nullopt;
            if (!ParseNumber(*v, run.botPauseAt) || run.botPauseAt < 0) {
                error = "--bot-pause-at needs seconds >= 0, got \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (option == "--bot") {
            const std::string* v = value("campaign or level N");
            if (!v) return std::nullopt;
            if (*v == "campaign") {
                run.bot = RunOptions::Bot::Campaign;
            } else if (*v == "level") {
                // A second call to value, so "--bot level 3" uses up three words in all.
                const std::string* n = value("a level number");
                long long level = 0;
                if (!n) return std::nullopt;
                // The range is tested while the number is still a long long, so the cast to int
                // below cannot cut it.
                if (!ParseInteger(*n, level) || level < 1 || level > 99) {
                    error = "--bot level needs a level number 1..99, got \"" + *n + "\"";
                    return std::nullopt;
                }
                run.bot = RunOptions::Bot::Level;
                run.botLevel = static_cast<int>(level);
            } else {
                error = "--bot needs campaign or level N, got \"" + *v + "\"";
                return std::nullopt;
            }
        } else {
            error = "unknown option: " + option;
            return std::nullopt;
        }
    }
    // The pairs are tested only now because options may come in any order. Both fields are
    // optionals and count as given even at zero, so "--frames 0 --seconds 5" is refused too.
    if (run.frames && run.seconds) {
        error = "give --frames or --seconds, not both";
        return std::nullopt;
    }
    // The default of -1 stands for not given; a parsed value is at least 0, so no separate flag is
    // needed.
    if (run.botPauseAt >= 0 && run.bot == RunOptions::Bot::None) {
        error = "--bot-pause-at needs --bot";
        return std::nullopt;
    }
    // Needs the flag rather than the value, since 0 is both the default and a time one may ask
    // for.
    if (screenshotAtGiven && run.screenshotFile.empty()) {
        error = "--screenshot-at needs --screenshot FILE";
        return std::nullopt;
    }
    // A replay brings its own settings, input and frame times.
    if (!run.replayFile.empty() && (!run.inputFile.empty() || !run.settingsFile.empty() ||
                                    frameTimeGiven || !run.windowFeedFile.empty())) {
        error =
            "--replay takes its settings, input and frame times from the recording; leave "
            "out --input, --settings, --frame-time and --window-feed";
        return std::nullopt;
    }
    // GameSession picks a single input source and puts the feed's pump ahead of a window's, so a
    // feed cannot share a run with a window.
    if (!run.windowFeedFile.empty() && (!run.headless || !run.inputFile.empty())) {
        error = "--window-feed runs headless without --input";
        return std::nullopt;
    }
    // Without a bot, RunGame returns straight from RunToScreenshot and skips GameSession::Finish,
    // where a recording is written and a replay gives its exit code.
    if ((!run.recordFile.empty() || !run.replayFile.empty()) && run.headless &&
        !run.screenshotFile.empty()) {
        error = "a headless --screenshot run does not go with --record or --replay";
        return std::nullopt;
    }
    // The screenshot is where a headless run with one ends.
    if (run.headless && !run.screenshotFile.empty() && (run.frames || run.seconds)) {
        error =
            "a headless --screenshot run ends at --screenshot-at; leave out --frames and "
            "--seconds";
        return std::nullopt;
    }
    if (run.bot != RunOptions::Bot::None) {
        // RunGame looks for a window before it looks for a bot, so with a window the bot would
        // never be started.
        if (!run.headless) {
            error = "--bot plays headless; add --headless";
            return std::nullopt;
        }
        if (!run.inputFile.empty()) {
            error = "--bot plays on its own; leave out --input";
            return std::nullopt;
        }
    }
    return line;
}

}  // namespace app

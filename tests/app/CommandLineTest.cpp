/*
 * Checks, without starting the app, how argument vectors become a CommandLine and how a settings
 * file becomes AppSettings. Both parsers report failure through their return value plus an error
 * string passed in by the caller, and the tests compare that string in full, so a changed message
 * has to be changed here too. Good input is checked field by field, including the defaults of what
 * was left out. Bad input runs through tables pairing each input with its expected message. The
 * settings cases share one temporary file, which is rewritten before each load.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/AppSettings.h"
#include "app/CommandLine.h"

using app::CommandLine;
using app::ParseCommandLine;

TEST(CommandLine, RunOptions) {
    std::string error;
    // The vector starts at the command; the program's own name is not part of it.
    auto line = ParseCommandLine(
        {"run", "--headless", "--data-dir", "D", "--scene", "Boot", "--frames", "600",
         "--frame-time", "0.02", "--settings", "s.json", "--input", "play.json"},
        error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->command, CommandLine::Command::Run);
    EXPECT_TRUE(line->run.headless);
    EXPECT_EQ(line->run.dataDir, "D");
    EXPECT_EQ(line->run.scene, "Boot");
    EXPECT_EQ(line->run.frames, 600);
    EXPECT_DOUBLE_EQ(line->run.frameTime, 0.02);
    EXPECT_EQ(line->run.settingsFile, "s.json");
    EXPECT_EQ(line->run.inputFile, "play.json");

    // The result is replaced on each parse, so options from the line before cannot leak in:
    // headless is off again and the frame time is back at its default of 1/60 second.
    line = ParseCommandLine({"run", "--seconds", "2.5"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_FALSE(line->run.headless);
    EXPECT_DOUBLE_EQ(*line->run.seconds, 2.5);
    EXPECT_DOUBLE_EQ(line->run.frameTime, 1.0 / 60.0);

    line =
        ParseCommandLine({"run", "--headless", "--bot", "campaign", "--bot-pause-at", "40"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->run.bot, app::RunOptions::Bot::Campaign);
    EXPECT_DOUBLE_EQ(line->run.botPauseAt, 40);
    // The level bot takes its number as a further argument. Zero is a valid pause time, so a
    // negative value is what marks that no pause was asked for.
    line = ParseCommandLine({"run", "--headless", "--bot", "level", "3"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_LT(line->run.botPauseAt, 0) << "no pause unless asked";

    line = ParseCommandLine({"validate", "scenes"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->command, CommandLine::Command::Validate);
    EXPECT_EQ(line->validateDir, "scenes");

    // Options and files may be mixed: --strip-defaults stands between the two names, and both
    // files are still collected in the order given.
    line = ParseCommandLine({"fmt", "--check", "a.json", "--strip-defaults", "b.json"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->command, CommandLine::Command::Format);
    EXPECT_TRUE(line->format.check);
    EXPECT_TRUE(line->format.stripDefaults);
    EXPECT_EQ(line->format.files, (std::vector<std::string>{"a.json", "b.json"}));

    line = ParseCommandLine({"dump-scene", "templates/TopBar", "pkg"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->command, CommandLine::Command::DumpScene);
    EXPECT_EQ(line->dumpName, "templates/TopBar");
    // The optional folder of dump-scene lands in the same field that validate uses.
    EXPECT_EQ(line->validateDir, "pkg");
}

TEST(CommandLine, BadLinesGetOneLineErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // A value is taken even when it begins with a dash, so -1 is reported as a bad number and not
    // as an unknown option. Trailing characters spoil a number, as in 12x, and nan is refused
    // although it is readable as a floating-point value. A frame time must be above 0 and may
    // reach 1. The -2 case also names a bot, so that only the range can be at fault. The app's
    // name and the help hint seen in the app's real output are absent from these texts.
    const Case cases[] = {
        {{"play"}, "unknown command: play (expected run, validate, fmt or dump-scene)"},
        {{"run", "--fast"}, "unknown option: --fast"},
        {{"run", "--frames"}, "--frames needs a number of frames"},
        {{"run", "--frames", "-1"}, "--frames needs a whole number >= 0, got \"-1\""},
        {{"run", "--frames", "12x"}, "--frames needs a whole number >= 0, got \"12x\""},
        {{"run", "--seconds", "nan"}, "--seconds needs seconds >= 0, got \"nan\""},
        {{"run", "--frame-time", "0"}, "--frame-time needs seconds in (0, 1], got \"0\""},
        {{"run", "--frames", "1", "--seconds", "1"}, "give --frames or --seconds, not both"},
        {{"run", "--data-dir", ""}, "--data-dir needs a non-empty folder"},
        {{"validate", "a", "b"}, "validate takes at most one folder"},
        {{"fmt", "--fix"}, "unknown option for fmt: --fix"},
        {{"dump-scene"}, "dump-scene takes a scene name and at most one folder"},
        {{"dump-scene", "A", "b", "c"}, "dump-scene takes a scene name and at most one folder"},
        {{"run", "--input"}, "--input needs a timeline file"},
        {{"run", "--bot-pause-at", "-2", "--bot", "campaign"},
         "--bot-pause-at needs seconds >= 0, got \"-2\""},
        {{"run", "--headless", "--bot-pause-at", "5"}, "--bot-pause-at needs --bot"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left from the case before cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(ParseCommandLine(c.args, error)) << c.error;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(AppSettings, ReadsKnownKeysAndNamesTheBadOne) {
    const std::string path = ::testing::TempDir() + "/tillbrook-settings.json";
    // The temporary stream closes when the statement ends, so the text is on disk before the next
    // load. Opening it again truncates the old contents.
    auto write = [&](const char* text) { std::ofstream(path) << text; };
    app::AppSettings settings;
    std::string error;
    // The line break in the raw string matters: it ends the comment, and without it the rest of
    // the document would be commented out.
    write(R"({ // comments are allowed
        "dataDir": "/tmp/x", "window": {"width": 800, "height": 600} })");
    ASSERT_TRUE(app::LoadAppSettings(path, settings, error)) << error;
    EXPECT_EQ(settings.dataDir, "/tmp/x");
    EXPECT_EQ(settings.windowWidth, 800);
    EXPECT_EQ(settings.windowHeight, 600);
    // Neither this key nor the next is in the file, so both show the defaults.
    EXPECT_EQ(settings.packageId, "com.halvo.tillbrook");
    EXPECT_EQ(settings.fileHostBase, "embedded");

    write(R"({"packageId": "com.maker.farm", "fileHostBase": "https://files.example.org/acct/",
              "ads": {"fillRate": 0.5}, "analytics": {}})");
    // A new object, so values loaded from the first file cannot pass for values of this one.
    app::AppSettings other;
    ASSERT_TRUE(app::LoadAppSettings(path, other, error)) << error;
    EXPECT_EQ(other.packageId, "com.maker.farm");
    EXPECT_EQ(other.fileHostBase, "https://files.example.org/acct/");
    // The services' own sections pass through as they are.
    EXPECT_EQ(other.document["ads"], nlohmann::json::parse(R"({"fillRate": 0.5})"));
    EXPECT_TRUE(other.document["analytics"].is_object());

    // Nested keys are named with a dot, as in window.width, where 10 is below the minimum of 64.
    // The key with an escaped newline must be printed escaped, or the error would spread over two
    // lines. The last text breaks off after 12 characters, hence column 13.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"dataDir": 3})", "dataDir: expected a non-empty folder name"},
        {R"({"window": {"width": 10}})",
         "window.width: expected a whole number of pixels from 64 to 16384"},
        {R"({"colour": "red"})", "colour: unknown key"},
        {R"({"a\nb": "red"})", "a\\nb: unknown key"},
        {R"({"packageId": "tillbrook"})",
         "packageId: expected a package identifier such as com.maker.app"},
        {R"({"packageId": 7})", "packageId: expected a package identifier such as com.maker.app"},
        {R"({"fileHostBase": "https://files.example.org/acct"})",
         "fileHostBase: expected \"embedded\" or an http(s) URL ending in /"},
        {R"({"ads": [1]})", "ads: expected an object"},
        {R"({"analytics": "on"})", "analytics: expected an object"},
        {R"({"dataDir": )",
         "line 1, column 13: syntax error while parsing value - unexpected end of input; "
         "expected '[', '{', or a literal"},
    };
    for (const auto& [text, message] : bad) {
        write(text);
        // The error string is not cleared between cases, so each failing load has to replace it
        // rather than append to it.
        EXPECT_FALSE(app::LoadAppSettings(path, settings, error));
        EXPECT_EQ(error, path + ": " + message);
    }
}

// Files that are not what the app expects: nested thousands deep, endless (/dev/zero), FIFOs
// that nobody writes. Each is refused at once with one line; none crashes or hangs the start.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/AppRunner.h"

namespace {

namespace fs = std::filesystem;
using apptest::FreshFolder;
using apptest::Result;
using apptest::RunApp;

// Objects nested `levels` deep, as in {"a": {"a": 1}}.
std::string DeepObject(int levels) {
    // The text is valid JSON for `levels` of 0 or more: 2 gives {"a": {"a": 1}} and 0 gives a bare
    // 1. Each level opens with six characters, and the error columns expected in the rows below
    // are counted from that width, so a change to the spacing here moves them.
    std::string text;
    for (int i = 0; i < levels; ++i) text += "{\"a\": ";
    text += "1";
    text.append(levels, '}');
    return text;
}

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The path must not exist yet, since mkfifo fails on an existing one. Mode 0600 lets the owner
// read and write it, so permissions are not what stops the app from opening it. ASSERT_EQ needs a
// function returning void and, when it fails, leaves only this helper.
void Fifo(const fs::path& file) {
    fs::create_directories(file.parent_path());
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
}

// A headless run asked for one frame, with the row's own options placed last. The data folder is
// only named here, not created.
std::vector<std::string> RunArgs(const fs::path& dataDir, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"run", "--headless", "--frames",
                                  "1",   "--data-dir", dataDir.string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// `make` is called after the row's folder exists, because both the arguments and the expected text
// hold paths inside it. `exitCode` also picks the comparison: 2 means the whole output must match,
// anything else that the line appears in it.
struct Case {
    const char* name;
    // Makes the files in `dir`; the arguments, and what the first line of output holds.
    std::function<std::vector<std::string>(const fs::path& dir, std::string& expected)> make;
    int exitCode;
};

TEST(HostileFiles, AreRefusedAtOnceWithOneLine) {
    const Case cases[] = {
        {"settings nested deep",
         [](const fs::path& dir, std::string& expected) {
             // The root object is level 1, so the 513th level is the 512th brace of DeepObject: 8
             // characters of prefix, 511 * 6 for the levels before it, and 1 for the brace itself
             // give column 3075.
             Write(dir / "s.json", "{\"ads\": " + DeepObject(10000) + "}");
             expected =
                 (dir / "s.json").string() + ": line 1, column 3075: nested deeper than 512 levels";
             return RunArgs(dir / "data", {"--settings", (dir / "s.json").string()});
         },
         2},
        {"timeline nested deep",
         [](const fs::path& dir, std::string& expected) {
             // The same sum with a prefix of 21 characters: 21 + 511 * 6 + 1 = 3088.
             Write(dir / "t.json", "{\"actions\": [], \"x\": " + DeepObject(10000) + "}");
             expected = (dir / "t.json").string() +
                        ": json: line 1, column 3088: nested deeper than 512 levels";
             return RunArgs(dir / "data", {"--input", (dir / "t.json").string()});
         },
         2},
        {"scene value nested deep, then another key",
         [](const fs::path& dir, std::string& expected) {
             Write(dir / "scenes/build_order.json", R"({"scenes": ["Deep"]})");
             // The root, the "objects" array and the object in it take three levels, so the limit
             // is passed at the 510th brace of DeepObject: 56 + 509 * 6 + 1 = 3111. Arrays count
             // as levels just as objects do.
             Write(dir / "scenes/Deep.json",
                   "{\"scene\": \"Deep\", \"objects\": [{\"name\": "
                   "\"A\", \"position\": " +
                       DeepObject(15000) + ", \"tag\": \"x\"}]}");
             Write(dir / "assets/.keep", "");
             expected =
                 "scenes/Deep.json: -: json: line 1, column 3111: nested deeper than 512 levels";
             return std::vector<std::string>{"validate", dir.string()};
         },
         1},
        {"settings without end",
         [](const fs::path& dir, std::string& expected) {
             // No file is made: /dev/zero is a character device that never reports an end, so a
             // read to the end of the file would not return.
             expected = "/dev/zero: not a regular file";
             return RunArgs(dir / "data", {"--settings", "/dev/zero"});
         },
         2},
        {"settings a FIFO",
         [](const fs::path& dir, std::string& expected) {
             // Opening a FIFO to read normally blocks until something opens it for writing, and
             // nothing here does. The app has to look at the kind of file before such an open.
             Fifo(dir / "s.json");
             expected = (dir / "s.json").string() + ": not a regular file";
             return RunArgs(dir / "data", {"--settings", (dir / "s.json").string()});
         },
         2},
        {"timeline a FIFO",
         [](const fs::path& dir, std::string& expected) {
             Fifo(dir / "t.json");
             expected = (dir / "t.json").string() + ": not a regular file";
             return RunArgs(dir / "data", {"--input", (dir / "t.json").string()});
         },
         2},
        {"preference file a FIFO",
         [](const fs::path& dir, std::string& expected) {
             // Fifo makes the data folder on the way, so the folder itself is in order and only
             // the store inside it is of the wrong kind.
             Fifo(dir / "data/prefs.sqlite3");
             expected = (dir / "data/prefs.sqlite3").string() + ": not a regular file";
             return RunArgs(dir / "data");
         },
         2},
        {"data folder a FIFO",
         [](const fs::path& dir, std::string& expected) {
             Fifo(dir / "data");
             expected = (dir / "data").string() + ": the data folder is not a folder";
             return RunArgs(dir / "data");
         },
         2},
        {"data folder a file",
         [](const fs::path& dir, std::string& expected) {
             Write(dir / "data", "{}");
             expected = (dir / "data").string() + ": the data folder is not a folder";
             return RunArgs(dir / "data");
         },
         2},
        {"build order a FIFO",
         [](const fs::path& dir, std::string& expected) {
             Fifo(dir / "scenes/build_order.json");
             Write(dir / "assets/.keep", "");
             expected = "scenes/build_order.json: -: scenes: build order file: not a regular file";
             return std::vector<std::string>{"validate", dir.string()};
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = FreshFolder("tillbrook-hostile");
        fs::create_directories(dir);
        std::string expected;
        // This call creates the row's files and fills `expected`, so it has to come before the app
        // is started.
        const std::vector<std::string> args = c.make(dir, expected);
        // Refusing takes milliseconds; the bound only keeps a hang from stalling the suite.
        const Result r = RunApp(args, std::chrono::seconds(30));
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        // A run says it in one line; validate lists it among its errors.
        if (c.exitCode == 2)
            EXPECT_EQ(r.output, "tillbrook: " + expected + "\n");
        else
            EXPECT_NE(r.output.find(expected + "\n"), std::string::npos) << r.output;
        fs::remove_all(dir);
    }
}

}  // namespace

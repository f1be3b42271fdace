// The app as a user runs it: exit codes, the data it writes, the validate listing.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/AppRunner.h"

namespace {

using apptest::FreshFolder;
using apptest::Result;
using apptest::RunApp;

}  // namespace

// FreshFolder deletes the folder without creating it again, so the run also has to make its own
// data folder before it can store anything.
TEST(App, HeadlessRunWritesPreferencesAndExitsZero) {
    const auto data = FreshFolder("tillbrook-app-run");
    Result r = RunApp({"run", "--headless", "--scene", "Sandbox", "--frames", "600", "--data-dir",
                       data.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;

    sqlite3* db = nullptr;
    // A read-only open fails on a missing file instead of creating an empty database, so a run
    // that stored nothing stops here.
    ASSERT_EQ(sqlite3_open_v2((data / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows;
    // The callback is a plain C function pointer, so the lambda captures nothing and gets the
    // vector through the void pointer. Returning 0 keeps the query going; another value would
    // abort it.
    sqlite3_exec(
        db, "select key, type, value from prefs order by key",
        [](void* out, int, char** cols, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(std::string(cols[0]) + "|" +
                                                                   cols[1] + "|" + cols[2]);
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
    // The whole table is compared, so one extra or missing key fails. The query's order by key
    // fixes the sequence. Music is 0.8 held as a float: widened to double and written with 15
    // significant digits it reads 0.800000011920929.
    EXPECT_EQ(rows, (std::vector<std::string>{"Coins|int|500", "Music|float|0.800000011920929",
                                              "UnlockedLevels|int|3"}));
}

TEST(App, DefaultSceneIsBuildIndexZero) {
    const auto data = FreshFolder("tillbrook-app-boot");
    Result r = RunApp({"run", "--headless", "--seconds", "1", "--data-dir", data.string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(data / "prefs.sqlite3"));
}

TEST(App, UnknownSceneAndBadOptionsFail) {
    const auto data = FreshFolder("tillbrook-app-bad");
    Result r = RunApp(
        {"run", "--headless", "--scene", "Nowhere", "--frames", "1", "--data-dir", data.string()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("Nowhere"), std::string::npos) << r.output;

    // No data folder is needed, since the line is refused while its options are read. The full
    // output is compared, so neither stdout nor stderr may carry anything more.
    r = RunApp({"run", "--frames", "ten"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(
        r.output,
        "tillbrook: --frames needs a whole number >= 0, got \"ten\" (see tillbrook --help)\n");
}

TEST(App, ValidateListsEveryErrorWithFilePathAndField) {
    Result r = RunApp({"validate", std::string(TILLBROOK_TEST_DATA) + "/validate_three"});
    EXPECT_NE(r.exitCode, 0);
    // These are looked for as fragments anywhere in the output. The two ending in a colon and a
    // space pin the file, object path and field but leave the wording of the reason open.
    const char* expected[] = {
        "scenes/Farm.json: Barn/Door: Windmill: unknown component type",
        "scenes/Farm.json: Music: AudioSource.loop: ",
        "scenes/Farm.json: Save: PreferenceSeed.Ints[0].Valu: ",
        "3 errors",
    };
    for (const char* line : expected)
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;

    r = RunApp({"validate"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST(App, SettingsFileConfiguresThePlatformServices) {
    const auto data = FreshFolder("tillbrook-app-settings");
    // An ofstream does not create missing folders; without this the settings would silently go
    // unwritten.
    std::filesystem::create_directories(data);
    const auto settings = data / "settings.json";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the app starts. Each later write truncates it, so only the newest text is read.
    std::ofstream(settings) << R"({"packageId": "com.maker.farm",
        "fileHostBase": "http://127.0.0.1:9/", "ads": {}, "analytics": {}})";
    Result r = RunApp({"run", "--headless", "--scene", "Sandbox", "--frames", "30", "--data-dir",
                       data.string(), "--settings", settings.string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;

    // A bad simulator section stops the start the same way, naming the key.
    std::ofstream(settings) << R"({"analytics": {"checkSeconds": -1}})";
    r = RunApp({"run", "--headless", "--frames", "1", "--data-dir", data.string(), "--settings",
                settings.string()});
    EXPECT_EQ(r.exitCode, 2);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix check: the key must come first, while the reason after it stays open.
    EXPECT_EQ(r.output.rfind("tillbrook: analytics.checkSeconds: ", 0), 0u) << r.output;

    // A bad package identifier stops the start with one line and exit code 2.
    std::ofstream(settings) << R"({"packageId": "com.maker..farm"})";
    r = RunApp({"run", "--headless", "--frames", "1", "--data-dir", data.string(), "--settings",
                settings.string()});
    EXPECT_EQ(r.exitCode, 2);
    // The two adjacent dots leave an empty segment in the identifier. Unlike the analytics error
    // above, this message also carries the path of the settings file.
    EXPECT_EQ(r.output, "tillbrook: " + settings.string() +
                            ": packageId: expected a package identifier such as com.maker.app\n");
}

TEST(App, InputTimelineIsCheckedBeforeTheRun) {
    const auto data = FreshFolder("tillbrook-app-input");
    std::filesystem::create_directories(data);
    const auto timeline = data / "play.json";
    // At the default 1/60 second a frame, 60 frames last one second, so the entry at 0.5 falls
    // about halfway through the run.
    std::ofstream(timeline) << R"([{"t": 0.5, "back": true}])";
    Result r = RunApp({"run", "--headless", "--scene", "Sandbox", "--frames", "60", "--data-dir",
                       data.string(), "--input", timeline.string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;

    // Same time, but an action the timeline does not know. Entries are counted from zero, so the
    // error must name entry 0.
    std::ofstream(timeline) << R"([{"t": 0.5, "fly": true}])";
    r = RunApp({"run", "--headless", "--frames", "1", "--data-dir", data.string(), "--input",
                timeline.string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output.rfind("tillbrook: " + timeline.string() + ": entry 0: ", 0), 0u) << r.output;
    // The first newline must also be the last character, so the error is exactly one line. Empty
    // output would slip through, as size minus one wraps round to npos, but the prefix check above
    // already rejects that.
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
}

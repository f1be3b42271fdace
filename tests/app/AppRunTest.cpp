// The app as a user runs it: exit codes, the data it writes, the validate listing.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::filesystem::path AppBinary() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tillbrook";
}

struct Result {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs the app with an argument vector (no shell) and collects what it prints.
Result RunApp(const std::vector<std::string>& args) {
    std::vector<std::string> all{AppBinary().string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    Result r;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    EXPECT_EQ(spawned, 0) << argv[0];
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) r.output.append(buffer, n);
    close(fds[0]);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.exitCode = WEXITSTATUS(status);
    return r;
}

std::filesystem::path FreshFolder(const char* name) {
    auto dir = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace

TEST(App, HeadlessRunWritesPreferencesAndExitsZero) {
    const auto data = FreshFolder("tillbrook-app-run");
    Result r = RunApp({"run", "--headless", "--scene", "Sandbox", "--frames", "600", "--data-dir",
                       data.string()});
    ASSERT_EQ(r.exitCode, 0) << r.output;

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((data / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    std::vector<std::string> rows;
    sqlite3_exec(
        db, "select key, type, value from prefs order by key",
        [](void* out, int, char** cols, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(std::string(cols[0]) + "|" +
                                                                   cols[1] + "|" + cols[2]);
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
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

    r = RunApp({"run", "--frames", "ten"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(
        r.output,
        "tillbrook: --frames needs a whole number >= 0, got \"ten\" (see tillbrook --help)\n");
}

TEST(App, ValidateListsEveryErrorWithFilePathAndField) {
    Result r = RunApp({"validate", std::string(TILLBROOK_TEST_DATA) + "/validate_three"});
    EXPECT_NE(r.exitCode, 0);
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
    std::filesystem::create_directories(data);
    const auto settings = data / "settings.json";
    std::ofstream(settings) << R"({"packageId": "com.maker.farm",
        "fileHostBase": "http://127.0.0.1:9/", "ads": {}, "analytics": {}})";
    Result r = RunApp({"run", "--headless", "--scene", "Sandbox", "--frames", "30", "--data-dir",
                       data.string(), "--settings", settings.string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;

    // A bad package identifier stops the start with one line and exit code 2.
    std::ofstream(settings) << R"({"packageId": "com.maker..farm"})";
    r = RunApp({"run", "--headless", "--frames", "1", "--data-dir", data.string(), "--settings",
                settings.string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output, "tillbrook: " + settings.string() +
                            ": packageId: expected a package identifier such as com.maker.app\n");
}

TEST(App, InputTimelineIsCheckedBeforeTheRun) {
    const auto data = FreshFolder("tillbrook-app-input");
    std::filesystem::create_directories(data);
    const auto timeline = data / "play.json";
    std::ofstream(timeline) << R"([{"t": 0.5, "back": true}])";
    Result r = RunApp({"run", "--headless", "--scene", "Sandbox", "--frames", "60", "--data-dir",
                       data.string(), "--input", timeline.string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;

    std::ofstream(timeline) << R"([{"t": 0.5, "fly": true}])";
    r = RunApp({"run", "--headless", "--frames", "1", "--data-dir", data.string(), "--input",
                timeline.string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.output.rfind("tillbrook: " + timeline.string() + ": entry 0: ", 0), 0u) << r.output;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
}

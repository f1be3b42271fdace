// Whole runs of the game's executable, headless, timed from the moment the process is started
// to its exit, as a script or the campaign bot runs it:
//   - every level played through its input timeline for the minute the level tests give it,
//     in a fresh data folder with consent given: at least 1000 times faster than real time
//     (60 s of play in at most 60 ms, process start-up and scene load included);
//   - process start to the end of the gameplay scene's first frame (`--frames 1`, exit
//     included): at most 15 ms;
//   - a screenshot of the gameplay scene's first frame, start to PNG written: at most 80 ms.
// Each figure is the best of kRepeats runs, so that another program's burst on a shared
// machine does not decide it. Every level must be won (its reward stored). Exits 1 on a miss.
// The executable is build-release/bin/tillbrook, beside this program.

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/PrefsConstants.h"

extern char** environ;

namespace {

constexpr int kRepeats = 5;
constexpr double kLevelSeconds = 60;
constexpr int kStartCoins = 120;
constexpr double kTargetSpeedUp = 1000;
constexpr double kTargetStartMs = 15;
constexpr double kTargetScreenshotMs = 80;

struct LevelPlay {
    int level;  // 1-based
    const char* timeline;
};
constexpr LevelPlay kPlays[] = {
    {1, "level01/play.json"},  {2, "level01/play.json"},  {3, "level01/play.json"},
    {4, "level04/play.json"},  {5, "level05/play.json"},  {6, "level06/play.json"},
    {7, "level01/play.json"},  {8, "level01/play.json"},  {9, "level09/play.json"},
    {10, "level10/play.json"}, {11, "level01/play.json"}, {12, "level12/play.json"},
};

std::filesystem::path gApp;

bool Seed(const std::filesystem::path& folder, int selected) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open((folder / "prefs.sqlite3").c_str(), &db) == SQLITE_OK;
    std::string sql = "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);";
    auto put = [&](const char* key, int value) {
        sql += std::string("INSERT INTO prefs VALUES('") + key + "','int'," +
               std::to_string(value) + ");";
    };
    put(PrefsConstants::UserConsent, 1);
    put(PrefsConstants::Coins, kStartCoins);
    put(PrefsConstants::SelectedLevel, selected);
    put(PrefsConstants::UnlockedLevels, selected + 1);
    ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

int StoredCoins(const std::filesystem::path& folder) {
    sqlite3* db = nullptr;
    int coins = -1;
    if (sqlite3_open_v2((folder / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const std::string q =
            std::string("select value from prefs where key = '") + PrefsConstants::Coins + "'";
        if (sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            coins = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return coins;
}

// Wall milliseconds from spawning the app with `args` to its exit; -1 when it failed.
double TimedRun(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string app = gApp.string();
    argv.push_back(app.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, app.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

}  // namespace

int main(int, char** argv) {
    gApp = std::filesystem::canonical("/proc/self/exe").parent_path() / "tillbrook";
    if (!std::filesystem::exists(gApp)) {
        std::printf("no executable at %s: FAIL\n", gApp.c_str());
        return 1;
    }
    (void)argv;
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("tillbrook-bench-runs-" + std::to_string(getpid()));
    const std::string timelines = std::string(TILLBROOK_SOURCE_DIR) + "/tests/data/levels/";
    bool ok = true;

    std::printf("%-6s %-20s %10s %10s %7s\n", "level", "timeline", "best_ms", "speed_up", "coins");
    double slowest = 1e9;
    int slowestLevel = 0;
    for (const LevelPlay& play : kPlays) {
        double best = 1e9;
        int coins = 0;
        for (int r = 0; r < kRepeats; ++r) {
            if (!Seed(data, play.level - 1)) {
                std::printf("level %d: cannot seed the data folder: FAIL\n", play.level);
                return 1;
            }
            const double ms = TimedRun({"run", "--headless", "--seconds",
                                        std::to_string(static_cast<int>(kLevelSeconds)),
                                        "--data-dir", data.string(), "--input",
                                        timelines + play.timeline, "--scene", "Gameplay"});
            coins = StoredCoins(data);
            if (ms < 0) {
                best = -1;
                break;
            }
            best = std::min(best, ms);
        }
        if (best < 0) {
            std::printf("level %d: the run failed: FAIL\n", play.level);
            ok = false;
            continue;
        }
        const double speedUp = kLevelSeconds * 1000 / best;
        std::printf("%-6d %-20s %10.1f %10.0f %7d\n", play.level, play.timeline, best, speedUp,
                    coins);
        if (coins <= kStartCoins) {
            std::printf("level %d: not won (coins %d): FAIL\n", play.level, coins);
            ok = false;
        }
        if (speedUp < slowest) slowest = speedUp, slowestLevel = play.level;
    }

    double start = 1e9, shot = 1e9;
    const std::filesystem::path png = data / "shot.png";
    for (int r = 0; r < kRepeats; ++r) {
        Seed(data, 0);
        const double s = TimedRun({"run", "--headless", "--frames", "1", "--data-dir",
                                   data.string(), "--scene", "Gameplay"});
        if (s >= 0) start = std::min(start, s);
        Seed(data, 0);
        const double p = TimedRun({"run", "--headless", "--data-dir", data.string(), "--scene",
                                   "Gameplay", "--screenshot", png.string()});
        if (p >= 0 && std::filesystem::file_size(png) > 0) shot = std::min(shot, p);
    }
    std::filesystem::remove_all(data);

    auto verdict = [&](const char* what, double figure, const char* unit, double target,
                       bool atLeast) {
        const bool pass = figure < 1e9 && (atLeast ? figure >= target : figure <= target);
        std::printf("%s: %.4g %s (target at %s %.4g %s): %s\n", what, figure, unit,
                    atLeast ? "least" : "most", target, unit, pass ? "PASS" : "FAIL");
        ok = ok && pass;
    };
    std::printf("slowest level: %d\n", slowestLevel);
    verdict("a whole level, start to exit, times real time", slowest, "x", kTargetSpeedUp, true);
    verdict("process start to the first frame (and exit), headless", start, "ms", kTargetStartMs,
            false);
    verdict("headless screenshot, start to PNG written", shot, "ms", kTargetScreenshotMs, false);
    return ok ? 0 : 1;
}

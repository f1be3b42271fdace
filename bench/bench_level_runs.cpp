// Whole runs of the game's executable, headless, timed from the moment the process is started
// to its exit, as a script or the campaign bot runs it:
//   - every level's recorded bot run (tests/data/levels/levelNN/finish.json) replayed with
//     `run --headless --replay`, from the first scene through the menus to the recording's
//     end, over the store it started from (consent given, no coins, the level unlocked and
//     selected): at least 1000 times faster than real time (the recording's game time against
//     the run's wall time, process start-up and scene loads included);
//   - process start to the end of the gameplay scene's first frame (`--frames 1`, exit
//     included): at most 15 ms;
//   - a screenshot of the gameplay scene once its opening fade has lifted (the first second
//     is black), start to PNG written: at most 80 ms. A picture that came out of one colour
//     does not count.
// Each figure is the best of kRepeats runs, so that another program's burst on a shared
// machine does not decide it. Every replay must follow its recording (exit 0) and leave the
// level won. Exits 1 on a miss. The executable is build-release/bin/tillbrook, beside this
// program. `bench_level_runs start` measures the start-up and the screenshot only.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/LevelRecordings.h"
#include "core/PrefsConstants.h"
#include "platform/render/Texture.h"

extern char** environ;

namespace {

constexpr int kRepeats = 5;
constexpr double kTargetSpeedUp = 1000;
constexpr double kTargetStartMs = 15;
constexpr double kTargetScreenshotMs = 80;
// The gameplay scene opens behind a black cover for its first second.
constexpr const char* kScreenshotAt = "1.5";

std::filesystem::path gApp;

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

// True when `png` decodes to a picture of more than one colour.
bool ShowsSomething(const std::filesystem::path& png) {
    std::string error;
    const auto picture = platform::Texture::LoadFile(png, &error);
    if (!picture || picture->Pixels().size() < 4) return false;
    const std::vector<uint8_t>& pixels = picture->Pixels();
    for (size_t i = 4; i < pixels.size(); ++i)
        if (pixels[i] != pixels[i % 4]) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    gApp = std::filesystem::canonical("/proc/self/exe").parent_path() / "tillbrook";
    if (!std::filesystem::exists(gApp)) {
        std::printf("no executable at %s: FAIL\n", gApp.c_str());
        return 1;
    }
    // `start`: only the start-up and screenshot figures (the levels take minutes).
    const bool startOnly = argc > 1 && std::string(argv[1]) == "start";
    const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                       ("tillbrook-bench-runs-" + std::to_string(getpid()));
    bool ok = true;

    std::printf("%-6s %10s %10s %10s\n", "level", "game_s", "best_ms", "speed_up");
    double slowest = 1e9;
    int slowestLevel = 0;
    for (int level = 1; level <= (startOnly ? 0 : PrefsConstants::TotalLevels); ++level) {
        const std::filesystem::path recording = bench::LevelRecording(level);
        const double seconds = bench::RecordedSeconds(recording);
        if (seconds <= 0) {
            std::printf("level %d: no readable recording at %s: FAIL\n", level, recording.c_str());
            ok = false;
            continue;
        }
        double best = 1e9;
        bool won = true;
        for (int r = 0; r < kRepeats; ++r) {
            if (!bench::SeedLevelStore(data, level)) {
                std::printf("level %d: cannot seed the data folder: FAIL\n", level);
                return 1;
            }
            const double ms = TimedRun(
                {"run", "--headless", "--data-dir", data.string(), "--replay", recording.string()});
            if (ms < 0) {
                best = -1;
                break;
            }
            won = won && bench::LevelWon(data, level);
            best = std::min(best, ms);
        }
        if (best < 0) {
            std::printf("level %d: the replay failed or left its recording: FAIL\n", level);
            ok = false;
            continue;
        }
        const double speedUp = seconds * 1000 / best;
        std::printf("%-6d %10.1f %10.1f %10.0f\n", level, seconds, best, speedUp);
        if (!won) {
            std::printf("level %d: not won: FAIL\n", level);
            ok = false;
        }
        if (speedUp < slowest) slowest = speedUp, slowestLevel = level;
    }

    double start = 1e9, shot = 1e9;
    const std::filesystem::path png = data / "shot.png";
    for (int r = 0; r < kRepeats; ++r) {
        bench::SeedLevelStore(data, 1);
        const double s = TimedRun({"run", "--headless", "--frames", "1", "--data-dir",
                                   data.string(), "--scene", "Gameplay"});
        if (s >= 0) start = std::min(start, s);
        bench::SeedLevelStore(data, 1);
        std::filesystem::remove(png);
        const double p =
            TimedRun({"run", "--headless", "--data-dir", data.string(), "--scene", "Gameplay",
                      "--screenshot", png.string(), "--screenshot-at", kScreenshotAt});
        if (p < 0) continue;
        if (!ShowsSomething(png)) {
            std::printf("the screenshot at %s s is of one colour: FAIL\n", kScreenshotAt);
            ok = false;
            break;
        }
        shot = std::min(shot, p);
    }
    std::filesystem::remove_all(data);

    auto verdict = [&](const char* what, double figure, const char* unit, double target,
                       bool atLeast) {
        const bool pass = figure < 1e9 && (atLeast ? figure >= target : figure <= target);
        std::printf("%s: %.4g %s (target at %s %.4g %s): %s\n", what, figure, unit,
                    atLeast ? "least" : "most", target, unit, pass ? "PASS" : "FAIL");
        ok = ok && pass;
    };
    if (!startOnly) {
        std::printf("slowest level: %d\n", slowestLevel);
        verdict("a whole level, start to exit, times real time", slowest, "x", kTargetSpeedUp,
                true);
    }
    verdict("process start to the first frame (and exit), headless", start, "ms", kTargetStartMs,
            false);
    verdict("headless screenshot, start to PNG written", shot, "ms", kTargetScreenshotMs, false);
    return ok ? 0 : 1;
}

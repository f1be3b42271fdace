#pragma once
// Runs the app binary beside the test binary as a user would, through an argument vector.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace apptest {

inline std::filesystem::path AppBinary() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tillbrook";
}

struct Result {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
    bool timedOut = false;
};

// Runs the app with an argument vector (no shell) and collects what it prints. A run still
// going after `timeout` is killed (timedOut, exit code -1): a hang fails its test instead of
// stalling the suite.
inline Result RunApp(const std::vector<std::string>& args,
                     std::chrono::seconds timeout = std::chrono::seconds(300)) {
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
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fds[0], POLLIN, 0};
        const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) {
            r.timedOut = true;
            if (spawned == 0) kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = polled > 0 ? read(fds[0], buffer, sizeof buffer) : 0;
        if (n <= 0) break;
        r.output.append(buffer, n);
    }
    close(fds[0]);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && !r.timedOut)
        r.exitCode = WEXITSTATUS(status);
    return r;
}

// Named after the test process too: runs from two build folders at once must not share it.
inline std::filesystem::path FreshFolder(const char* name) {
    auto dir = std::filesystem::path(::testing::TempDir()) /
               (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace apptest

#pragma once
// Runs the app binary beside the test binary as a user would, through an argument vector.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
};

// Runs the app with an argument vector (no shell) and collects what it prints.
inline Result RunApp(const std::vector<std::string>& args) {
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

// Named after the test process too: runs from two build folders at once must not share it.
inline std::filesystem::path FreshFolder(const char* name) {
    auto dir = std::filesystem::path(::testing::TempDir()) /
               (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace apptest

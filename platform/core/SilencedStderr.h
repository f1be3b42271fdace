#pragma once
// Runs a call with standard error pointed at /dev/null: system libraries that print lines of
// their own while they start (display, sound) would drown the caller's one-line reason.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace platform {

template <class Call>
auto WithStderrSilenced(Call&& call) {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    auto result = std::forward<Call>(call)();
    if (saved >= 0) {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (null >= 0) close(null);
    return result;
}

}  // namespace platform

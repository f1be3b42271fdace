#pragma once
// A broken promise is a finding: say which, then crash so that libFuzzer keeps the input.
// The summary goes where the sanitizers report, which stays open under -close_fd_mask.
#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzcheck {

inline void Check(const char* target, bool ok, const char* what) {
    if (ok) return;
    const std::string line = std::string(target) + ": invariant broken: " + what;
    std::fprintf(stderr, "%s\n", line.c_str());
    __sanitizer_report_error_summary(line.c_str());
    std::abort();
}

inline bool OneLine(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace fuzzcheck

// The settings file from a hostile hand: LoadAppSettings must refuse it with one line naming
// the file, or hand back settings inside the ranges it promises.
#include <unistd.h>

#include <sanitizer/common_interface_defs.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppSettings.h"

namespace {

std::string gPath;

// A broken promise is a finding: say which, then crash so that libFuzzer keeps the input.
// The summary goes where the sanitizers report, which stays open under -close_fd_mask.
void Check(bool ok, const char* what) {
    if (ok) return;
    const std::string line = std::string("fuzz_app_settings: invariant broken: ") + what;
    std::fprintf(stderr, "%s\n", line.c_str());
    __sanitizer_report_error_summary(line.c_str());
    std::abort();
}

void RemoveFile() {
    std::error_code ignored;
    std::filesystem::remove(gPath, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One file for the whole session, rewritten by every run.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tillbrook-fuzz-settings-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    Check(fd >= 0, "a temp file can be made");
    close(fd);
    gPath = pattern;
    std::atexit(RemoveFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(gPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        Check(bool(out), "the input can be written");
    }
    app::AppSettings settings;
    std::string error;
    if (!app::LoadAppSettings(gPath, settings, error)) {
        Check(error.rfind(gPath + ": ", 0) == 0, "error names the file");
        Check(error.size() > gPath.size() + 2, "error gives a reason");
        return 0;
    }
    Check(error.empty(), "no error on success");
    Check(settings.windowWidth >= 64 && settings.windowWidth <= 16384, "width in 64..16384");
    Check(settings.windowHeight >= 64 && settings.windowHeight <= 16384, "height in 64..16384");
    return 0;
}

// Input timelines come from files a tester or a tool wrote: InputTimeline::Parse must refuse
// a bad one with one line naming the source, or hand back actions it can run.
#include <sanitizer/common_interface_defs.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/input/InputTimeline.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    const std::string line = std::string("fuzz_input_timeline: invariant broken: ") + what;
    std::fprintf(stderr, "%s\n", line.c_str());
    __sanitizer_report_error_summary(line.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto timeline = platform::InputTimeline::Parse(text, "fuzz.json", &error);
    if (!timeline) {
        Check(error.rfind("fuzz.json: ", 0) == 0, "error names the source");
        Check(error.size() > 11, "error gives a reason");
        Check(error.find('\n') == std::string::npos, "error is one line");
        return 0;
    }
    Check(!timeline->Finished() || timeline->Actions().empty(), "fresh timeline is pending");
    for (const platform::InputAction& action : timeline->Actions()) {
        Check(std::isfinite(action.time) && action.time >= 0, "times are finite and >= 0");
        Check(std::isfinite(action.value), "values are finite");
        Check(std::isfinite(action.point.x) && std::isfinite(action.point.y),
              "points are finite");
    }
    return 0;
}

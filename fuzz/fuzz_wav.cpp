// WAV bytes from a hostile file: ParseWav must refuse them with a one-line error or return a
// clip that the mixer can use as it stands.
#include <sanitizer/common_interface_defs.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/audio/AudioClip.h"

namespace {

// A broken promise is a finding: say which, then crash so that libFuzzer keeps the input.
// The summary goes where the sanitizers report, which stays open under -close_fd_mask.
void Check(bool ok, const char* what) {
    if (ok) return;
    const std::string line = std::string("fuzz_wav: invariant broken: ") + what;
    std::fprintf(stderr, "%s\n", line.c_str());
    __sanitizer_report_error_summary(line.c_str());
    std::abort();
}

int BytesOf(platform::SampleFormat format) {
    switch (format) {
        case platform::SampleFormat::PcmU8:
            return 1;
        case platform::SampleFormat::PcmS16:
            return 2;
        case platform::SampleFormat::Float32:
            return 4;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto clip =
        platform::AudioClip::ParseWav(std::span<const uint8_t>(data, size), "fuzz.wav", &error);
    if (!clip) {
        Check(error.rfind("fuzz.wav: ", 0) == 0, "error names the file");
        Check(error.size() > 10, "error gives a reason");
        Check(error.find('\n') == std::string::npos, "error is one line");
        return 0;
    }
    Check(clip->Length() > 0, "Length() > 0");
    Check(clip->Channels() == 1 || clip->Channels() == 2, "Channels() in 1..2");
    Check(clip->SampleRate() > 0, "SampleRate() > 0");
    Check(clip->BytesPerSample() == BytesOf(clip->Format()), "BytesPerSample() fits Format()");
    const size_t frameBytes = size_t(clip->Channels()) * size_t(clip->BytesPerSample());
    Check(!clip->Pcm().empty(), "Pcm() holds samples");
    Check(clip->Pcm().size() % frameBytes == 0, "Pcm() is whole frames");
    Check(clip->FrameCount() * frameBytes == clip->Pcm().size(), "FrameCount() matches Pcm()");
    Check(clip->Pcm().size() <= size, "Pcm() comes from the input");
    Check(clip->Length() == double(clip->FrameCount()) / double(clip->SampleRate()),
          "Length() is frames / rate");
    Check(clip->Name() == "fuzz", "Name() is the file stem");
    return 0;
}

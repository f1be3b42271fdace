#pragma once
// A sound loaded once from a WAV file and shared by every source that plays it.
// Holds the samples as they were in the file (little-endian PCM), so a device backend can
// hand them to its mixer without decoding again. Immutable after loading. A clip read from a
// file reads only the file's header at load (format, length); its samples are read on the
// first Pcm(), so a scene naming many clips loads without reading their sound, and runs that
// never play one (headless) never read it. Should that read fail (the file gone or cut
// since), one "<path>: ..." line goes to stderr and the clip plays as silence: Pcm() empty.
//
// Accepted: RIFF/WAVE with a "fmt " chunk of PCM 8-bit (unsigned), PCM 16-bit (signed) or
// IEEE float 32-bit (also in WAVE_FORMAT_EXTENSIBLE form), mono or stereo, any sample rate.
// Unknown chunks are skipped, odd-sized chunks are followed by their pad byte.
// Failure: a null clip and a one-line "<path>: <reason>" in *error. The parser checks every
// size against the bytes it holds before reading, so a truncated or hostile file cannot make
// it read out of bounds; files over kMaxFileBytes are refused before they are read.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Asset.h"

namespace platform {

struct WavLayout;

enum class SampleFormat : uint8_t {
    PcmU8,    // 8-bit unsigned, silence at 128
    PcmS16,   // 16-bit signed little-endian
    Float32,  // 32-bit IEEE float little-endian, -1..1
};

class AudioClip final : public Asset {
public:
    static constexpr const char* StaticKind = "AudioClip";
    const char* Kind() const override { return StaticKind; }
    static constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;

    // Reads and checks a WAV file's header. The clip's name is the file stem ("coin" for
    // coin.wav). The data chunk must lie inside the file as it is now.
    static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& path,
                                              std::string* error);
    // Parses WAV bytes already in memory (fuzz targets, packaged data); `path` names the
    // source in the clip and in errors. Refuses more than kMaxFileBytes too.
    static std::shared_ptr<AudioClip> ParseWav(std::span<const uint8_t> bytes,
                                               const std::filesystem::path& path,
                                               std::string* error);

    const std::string& Name() const { return name_; }
    const std::filesystem::path& Path() const { return path_; }
    // Play length in seconds: frames / sample rate. Always > 0 for a loaded clip.
    double Length() const { return length_; }
    int SampleRate() const { return sampleRate_; }
    int Channels() const { return channels_; }
    SampleFormat Format() const { return format_; }
    int BytesPerSample() const { return bytesPerSample_; }
    // One frame = one sample for each channel. From the header: known before any sample
    // is read, and kept should reading them fail.
    size_t FrameCount() const { return pcmBytes_ / (size_t(channels_) * bytesPerSample_); }
    // The data chunk's samples, interleaved, whole frames only (FrameCount() of them). The
    // first call on a clip from a file reads them (thread-safe); empty when that failed.
    std::span<const uint8_t> Pcm() const;

private:
    AudioClip() = default;
    static std::shared_ptr<AudioClip> FromLayout(const WavLayout& layout,
                                                 const std::filesystem::path& path);
    // Reads the samples from path_ at pcmOffset_; the first Pcm() calls it once.
    void ReadSamples() const;

    std::string name_;

    std::filesystem::path path_;
    double length_ = 0.0;
    int sampleRate_ = 0;
    int channels_ = 0;
    SampleFormat format_ = SampleFormat::PcmS16;
    int bytesPerSample_ = 0;
    size_t pcmOffset_ = 0;  // of the data chunk's body in the file
    size_t pcmBytes_ = 0;
    mutable std::once_flag samplesRead_;
    mutable std::unique_ptr<uint8_t[]> samples_;  // pcmBytes_ of them, or null once failed
};

}  // namespace platform

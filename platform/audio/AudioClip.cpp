#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

namespace platform {

// What a header says about the samples, checked against the file's size.
struct WavLayout {
    SampleFormat format = SampleFormat::PcmS16;
    uint16_t channels = 0;
    uint32_t rate = 0;
    int bytesPerSample = 0;
    size_t dataOffset = 0;
    size_t pcmBytes = 0;  // whole frames only
};

namespace {

uint16_t ReadU16(std::span<const uint8_t> b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

uint32_t ReadU32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

bool IsTag(std::span<const uint8_t> b, size_t at, const char (&tag)[5]) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

std::string ErrnoText() {
    return std::error_code(errno, std::generic_category()).message();
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

std::shared_ptr<AudioClip> Fail(std::string* error, const std::filesystem::path& path,
                                const std::string& reason) {
    if (error) *error = path.string() + ": " + reason;
    return nullptr;
}

// The bytes of a WAV held in memory.
struct MemoryBytes {
    std::span<const uint8_t> bytes;
    bool Read(size_t at, size_t n, uint8_t* out) const {
        if (at > bytes.size() || n > bytes.size() - at) return false;
        std::memcpy(out, bytes.data() + at, n);
        return true;
    }
};

// The bytes of a WAV file, read as the header walk asks for them: its start at once (where
// the chunks that matter usually are), further chunk headers by seeking.
class FileBytes {
public:
    explicit FileBytes(const std::filesystem::path& path)
        : file_(std::fopen(path.string().c_str(), "rb")) {}
    ~FileBytes() {
        if (file_) std::fclose(file_);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    bool Open() const { return file_ != nullptr; }
    bool Fill(size_t size) {
        headLength_ = std::min(size, sizeof(head_));
        return std::fread(head_, 1, headLength_, file_) == headLength_;
    }
    bool Read(size_t at, size_t n, uint8_t* out) {
        if (at <= headLength_ && n <= headLength_ - at) {
            std::memcpy(out, head_ + at, n);
            return true;
        }
        return std::fseek(file_, long(at), SEEK_SET) == 0 && std::fread(out, 1, n, file_) == n;
    }

private:
    std::FILE* file_;
    uint8_t head_[4096];
    size_t headLength_ = 0;
};

// Walks the chunks of a WAV of `end` bytes for its fmt and data and checks what they say.
// Reads only chunk headers and the start of fmt, never the samples.
template <class Bytes>
bool ReadLayout(Bytes& bytes, size_t end, const std::filesystem::path& path, std::string* error,
                WavLayout& out) {
    uint8_t head[12];
    if (end < 12 || !bytes.Read(0, 12, head) || !IsTag(head, 0, "RIFF") ||
        !IsTag(head, 8, "WAVE")) {
        return Fail(error, path, "not a RIFF/WAVE file"), false;
    }

    // The walk is bounded by the file's size, not by the RIFF size, which streaming writers
    // leave 0 or wrong. It ends once fmt and data are found: what follows is never read.
    uint8_t fmt[40];  // the most of fmt any check below reads
    size_t fmtSize = 0, dataSize = 0;
    bool haveFmt = false, haveData = false;
    // Sizes are 32-bit and offsets size_t (64-bit), so `body + size` cannot wrap.
    for (size_t at = 12; at + 8 <= end && !(haveFmt && haveData);) {
        uint8_t chunk[8];
        if (!bytes.Read(at, 8, chunk)) return Fail(error, path, "cannot read file"), false;
        const size_t size = ReadU32(chunk, 4);
        const size_t body = at + 8;
        const bool fits = size <= end - body;
        if (IsTag(chunk, 0, "fmt ") && !haveFmt) {
            if (!fits) return Fail(error, path, "fmt chunk runs past the end of the file"), false;
            fmtSize = size;
            if (!bytes.Read(body, std::min(size, sizeof(fmt)), fmt))
                return Fail(error, path, "cannot read file"), false;
            haveFmt = true;
        } else if (IsTag(chunk, 0, "data") && !haveData) {
            if (!fits) {
                Fail(error, path,
                     "data chunk runs past the end of the file (" + std::to_string(size) +
                         " bytes declared, " + std::to_string(end - body) + " present)");
                return false;
            }
            out.dataOffset = body;
            dataSize = size;
            haveData = true;
        } else if (!fits) {
            break;  // a cut-off chunk we would have skipped anyway
        }
        at = body + size + (size & 1);  // odd chunks carry a pad byte
    }
    if (!haveFmt) return Fail(error, path, "no fmt chunk"), false;
    if (!haveData) return Fail(error, path, "no data chunk"), false;

    if (fmtSize < 16) return Fail(error, path, "fmt chunk is too short"), false;
    const std::span<const uint8_t> f(fmt, std::min(fmtSize, sizeof(fmt)));
    uint16_t tag = ReadU16(f, 0);
    const uint16_t channels = ReadU16(f, 2);
    const uint32_t rate = ReadU32(f, 4);
    const uint16_t blockAlign = ReadU16(f, 12);
    const uint16_t bits = ReadU16(f, 14);
    if (tag == kFormatExtensible) {
        // The real format tag is the first two bytes of the sub-format GUID.
        if (fmtSize < 40) return Fail(error, path, "extensible fmt chunk is too short"), false;
        tag = ReadU16(f, 24);
    }

    if (tag == kFormatPcm && bits == 8) {
        out.format = SampleFormat::PcmU8;
    } else if (tag == kFormatPcm && bits == 16) {
        out.format = SampleFormat::PcmS16;
    } else if (tag == kFormatFloat && bits == 32) {
        out.format = SampleFormat::Float32;
    } else {
        Fail(error, path,
             "unsupported sample format (format tag " + std::to_string(tag) + ", " +
                 std::to_string(bits) + " bits): PCM 8/16-bit or float 32-bit only");
        return false;
    }
    if (channels != 1 && channels != 2) {
        Fail(error, path,
             "unsupported channel count " + std::to_string(channels) + ": mono or stereo only");
        return false;
    }
    if (rate == 0 || rate > uint32_t(INT32_MAX)) {
        return Fail(error, path, "unsupported sample rate " + std::to_string(rate)), false;
    }
    const int bytesPerSample = bits / 8;
    const size_t frameBytes = size_t(channels) * bytesPerSample;
    if (blockAlign != frameBytes) {
        Fail(error, path,
             "block align " + std::to_string(blockAlign) + " does not match " +
                 std::to_string(channels) + " channel(s) of " + std::to_string(bits) + " bits");
        return false;
    }
    // A partial frame at the end carries no sound; it is dropped.
    const size_t frames = dataSize / frameBytes;
    if (frames == 0) return Fail(error, path, "data chunk holds no samples"), false;
    out.channels = channels;
    out.rate = rate;
    out.bytesPerSample = bytesPerSample;
    out.pcmBytes = frames * frameBytes;
    return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromLayout(const WavLayout& layout,
                                                 const std::filesystem::path& path) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = path.stem().string();
    clip->path_ = path;
    clip->sampleRate_ = int(layout.rate);
    clip->channels_ = layout.channels;
    clip->format_ = layout.format;
    clip->bytesPerSample_ = layout.bytesPerSample;
    clip->pcmOffset_ = layout.dataOffset;
    clip->pcmBytes_ = layout.pcmBytes;
    clip->length_ = double(clip->FrameCount()) / double(layout.rate);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& path,
                                              std::string* error) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return Fail(error, path, "cannot read file (" + ec.message() + ")");
    if (size > kMaxFileBytes) return Fail(error, path, "file is larger than 64 MiB");

    FileBytes bytes(path);
    if (!bytes.Open()) return Fail(error, path, "cannot read file (" + ErrnoText() + ")");
    if (!bytes.Fill(size_t(size))) return Fail(error, path, "cannot read file");
    WavLayout layout;
    if (!ReadLayout(bytes, size_t(size), path, error, layout)) return nullptr;
    return FromLayout(layout, path);
}

std::shared_ptr<AudioClip> AudioClip::ParseWav(std::span<const uint8_t> bytes,
                                               const std::filesystem::path& path,
                                               std::string* error) {
    if (bytes.size() > kMaxFileBytes) return Fail(error, path, "file is larger than 64 MiB");
    MemoryBytes memory{bytes};
    WavLayout layout;
    if (!ReadLayout(memory, bytes.size(), path, error, layout)) return nullptr;
    auto clip = FromLayout(layout, path);
    // Bytes in memory may not outlive the call: the samples are copied now.
    std::call_once(clip->samplesRead_, [&] {
        // Not zero-filled: the copy writes every byte (make_unique_for_overwrite is missing
        // from the web toolchain's library).
        clip->samples_.reset(new uint8_t[layout.pcmBytes]);
        std::memcpy(clip->samples_.get(), bytes.data() + layout.dataOffset, layout.pcmBytes);
    });
    return clip;
}

std::span<const uint8_t> AudioClip::Pcm() const {
    std::call_once(samplesRead_, [this] { ReadSamples(); });
    if (!samples_) return {};
    return {samples_.get(), pcmBytes_};
}

void AudioClip::ReadSamples() const {
    auto samples = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[pcmBytes_]);
    std::string reason;
    if (!samples) {
        reason = "out of memory";
    } else if (std::FILE* file = std::fopen(path_.string().c_str(), "rb"); !file) {
        reason = ErrnoText();
    } else {
        const bool read = std::fseek(file, long(pcmOffset_), SEEK_SET) == 0 &&
                          std::fread(samples.get(), 1, pcmBytes_, file) == pcmBytes_;
        std::fclose(file);
        if (!read) reason = "the file no longer holds them";
    }
    if (!reason.empty()) {
        std::fprintf(stderr, "%s: cannot read samples (%s); the clip plays as silence\n",
                     path_.string().c_str(), reason.c_str());
        return;
    }
    samples_ = std::move(samples);
}

}  // namespace platform

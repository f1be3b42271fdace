#include "platform/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <new>
#include <system_error>

namespace platform {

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

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

std::shared_ptr<AudioClip> Fail(std::string* error, const std::filesystem::path& path,
                                const std::string& reason) {
    if (error) *error = path.string() + ": " + reason;
    return nullptr;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& path,
                                              std::string* error) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return Fail(error, path, "cannot read file (" + ec.message() + ")");
    if (size > kMaxFileBytes) return Fail(error, path, "file is larger than 64 MiB");

    // Read once, left uninitialised until then: the clip keeps these bytes as they are.
    auto bytes = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!bytes) return Fail(error, path, "cannot read file (out of memory)");
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.get()), std::streamsize(size));
    if (!in || in.gcount() != std::streamsize(size)) return Fail(error, path, "cannot read file");
    const std::span<const uint8_t> view(bytes.get(), size);
    return Parse(view, std::move(bytes), path, error);
}

std::shared_ptr<AudioClip> AudioClip::ParseWav(std::span<const uint8_t> bytes,
                                               const std::filesystem::path& path,
                                               std::string* error) {
    return Parse(bytes, nullptr, path, error);
}

std::shared_ptr<AudioClip> AudioClip::Parse(std::span<const uint8_t> bytes,
                                            std::unique_ptr<uint8_t[]> owned,
                                            const std::filesystem::path& path, std::string* error) {
    if (bytes.size() > kMaxFileBytes) return Fail(error, path, "file is larger than 64 MiB");
    if (bytes.size() < 12 || !IsTag(bytes, 0, "RIFF") || !IsTag(bytes, 8, "WAVE")) {
        return Fail(error, path, "not a RIFF/WAVE file");
    }

    // The walk is bounded by the bytes we hold, not by the RIFF size, which streaming writers
    // leave 0 or wrong. It ends once fmt and data are found: what follows is never read.
    const size_t end = bytes.size();
    std::span<const uint8_t> fmt, data;
    bool haveFmt = false, haveData = false;
    // Sizes are 32-bit and offsets size_t (64-bit), so `body + size` cannot wrap.
    for (size_t at = 12; at + 8 <= end && !(haveFmt && haveData);) {
        const size_t size = ReadU32(bytes, at + 4);
        const size_t body = at + 8;
        const bool fits = size <= end - body;
        if (IsTag(bytes, at, "fmt ") && !haveFmt) {
            if (!fits) return Fail(error, path, "fmt chunk runs past the end of the file");
            fmt = bytes.subspan(body, size);
            haveFmt = true;
        } else if (IsTag(bytes, at, "data") && !haveData) {
            if (!fits) {
                return Fail(error, path,
                            "data chunk runs past the end of the file (" + std::to_string(size) +
                                " bytes declared, " + std::to_string(end - body) + " present)");
            }
            data = bytes.subspan(body, size);
            haveData = true;
        } else if (!fits) {
            break;  // a cut-off chunk we would have skipped anyway
        }
        at = body + size + (size & 1);  // odd chunks carry a pad byte
    }
    if (!haveFmt) return Fail(error, path, "no fmt chunk");
    if (!haveData) return Fail(error, path, "no data chunk");

    if (fmt.size() < 16) return Fail(error, path, "fmt chunk is too short");
    uint16_t tag = ReadU16(fmt, 0);
    const uint16_t channels = ReadU16(fmt, 2);
    const uint32_t rate = ReadU32(fmt, 4);
    const uint16_t blockAlign = ReadU16(fmt, 12);
    const uint16_t bits = ReadU16(fmt, 14);
    if (tag == kFormatExtensible) {
        // The real format tag is the first two bytes of the sub-format GUID.
        if (fmt.size() < 40) return Fail(error, path, "extensible fmt chunk is too short");
        tag = ReadU16(fmt, 24);
    }

    SampleFormat format;
    if (tag == kFormatPcm && bits == 8) {
        format = SampleFormat::PcmU8;
    } else if (tag == kFormatPcm && bits == 16) {
        format = SampleFormat::PcmS16;
    } else if (tag == kFormatFloat && bits == 32) {
        format = SampleFormat::Float32;
    } else {
        return Fail(error, path,
                    "unsupported sample format (format tag " + std::to_string(tag) + ", " +
                        std::to_string(bits) + " bits): PCM 8/16-bit or float 32-bit only");
    }
    if (channels != 1 && channels != 2) {
        return Fail(
            error, path,
            "unsupported channel count " + std::to_string(channels) + ": mono or stereo only");
    }
    if (rate == 0 || rate > uint32_t(INT32_MAX)) {
        return Fail(error, path, "unsupported sample rate " + std::to_string(rate));
    }
    const int bytesPerSample = bits / 8;
    const size_t frameBytes = size_t(channels) * bytesPerSample;
    if (blockAlign != frameBytes) {
        return Fail(error, path,
                    "block align " + std::to_string(blockAlign) + " does not match " +
                        std::to_string(channels) + " channel(s) of " + std::to_string(bits) +
                        " bits");
    }
    // A partial frame at the end carries no sound; it is dropped.
    const size_t frames = data.size() / frameBytes;
    if (frames == 0) return Fail(error, path, "data chunk holds no samples");

    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = path.stem().string();
    clip->path_ = path;
    clip->sampleRate_ = int(rate);
    clip->channels_ = channels;
    clip->format_ = format;
    clip->bytesPerSample_ = bytesPerSample;
    clip->pcmBytes_ = frames * frameBytes;
    if (owned) {
        clip->pcmOffset_ = static_cast<size_t>(data.data() - bytes.data());
        clip->bytes_ = std::move(owned);
    } else {
        // Not zero-filled: the copy writes every byte (make_unique_for_overwrite is missing
        // from the web toolchain's library).
        clip->bytes_.reset(new uint8_t[clip->pcmBytes_]);
        std::memcpy(clip->bytes_.get(), data.data(), clip->pcmBytes_);
    }
    clip->length_ = double(frames) / double(rate);
    return clip;
}

}  // namespace platform

#include "platform/gfx/PngFile.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace platform::gfx {

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

// One chunk: length, type, data, CRC of type and data.
void Chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
    Put32(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    Put32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(size + 4))));
}

// RGBA8 rows, each behind the "up" filter (the difference to the row above compresses
// well for rendered pictures), deflated at zlib's fastest level: a screenshot is written in
// a few milliseconds rather than the hundred the best ratio costs.
bool EncodePng(int width, int height, const uint8_t* rgba, std::vector<uint8_t>& png) {
    const size_t stride = size_t(width) * 4;
    std::vector<uint8_t> filtered((stride + 1) * size_t(height));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = &filtered[(stride + 1) * size_t(y)];
        const uint8_t* src = rgba + stride * size_t(y);
        if (y == 0) {
            row[0] = 0;  // none
            std::memcpy(row + 1, src, stride);
            continue;
        }
        row[0] = 2;  // up
        const uint8_t* above = src - stride;
        for (size_t i = 0; i < stride; ++i) row[1 + i] = uint8_t(src[i] - above[i]);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()),
                  Z_BEST_SPEED) != Z_OK)
        return false;

    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.assign(kSignature, kSignature + 8);
    uint8_t header[13];
    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    const uint8_t fields[13] = {uint8_t(w >> 24),
                                uint8_t(w >> 16),
                                uint8_t(w >> 8),
                                uint8_t(w),
                                uint8_t(h >> 24),
                                uint8_t(h >> 16),
                                uint8_t(h >> 8),
                                uint8_t(h),
                                8,  // bits per channel
                                6,  // RGBA
                                0,
                                0,
                                0};
    std::memcpy(header, fields, sizeof header);
    Chunk(png, "IHDR", header, sizeof header);
    Chunk(png, "IDAT", packed.data(), packedSize);
    Chunk(png, "IEND", nullptr, 0);
    return true;
}

}  // namespace

bool WritePng(const std::filesystem::path& file, int width, int height,
              std::span<const uint8_t> rgba, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = file.string() + ": " + why;
        return false;
    };
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return fail("bad image size " + std::to_string(width) + " x " + std::to_string(height));
    if (rgba.size() != size_t(width) * size_t(height) * 4u)
        return fail("the pixels are " + std::to_string(rgba.size()) + " bytes, not " +
                    std::to_string(size_t(width) * size_t(height) * 4u));
    // Encoded in memory first, so a failed write leaves no half file behind.
    std::vector<uint8_t> png;
    if (!EncodePng(width, height, rgba.data(), png)) return fail("the image could not be encoded");
    const std::filesystem::path partial = file.string() + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out) return fail("cannot be written");
    const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    const bool closed = std::fclose(out) == 0;
    std::error_code ec;
    if (!written || !closed) {
        std::filesystem::remove(partial, ec);
        return fail("cannot be written");
    }
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        return fail("cannot be written: " + ec.message());
    }
    return true;
}

}  // namespace platform::gfx

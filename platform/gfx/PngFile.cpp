#include "platform/gfx/PngFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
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

// Rows are deflated in bands on threads of their own, each band a raw deflate stream ended
// on a byte boundary (a sync flush) so that the bands join into one stream; a band starts
// without the one before as history, which costs a fraction of a percent in size. A 1280 x
// 720 picture took about 20 ms on one thread.
constexpr int kRowsPerBand = 64;
constexpr int kMaxBands = 16;

struct Band {
    int firstRow = 0, rowCount = 0;
    bool last = false;
    std::vector<uint8_t> packed;
    uLong adler = 1;  // of the band's filtered rows
    bool ok = false;
};

// The band's rows, each behind the "up" filter (the difference to the row above compresses
// well for rendered pictures; the picture's first row has none), deflated at zlib's fastest
// level.
void PackBand(Band& band, int width, int height, const uint8_t* rgba, RowOrder order) {
    const size_t stride = size_t(width) * 4;
    std::vector<uint8_t> filtered((stride + 1) * size_t(band.rowCount));
    for (int i = 0; i < band.rowCount; ++i) {
        const int y = band.firstRow + i;
        uint8_t* row = &filtered[(stride + 1) * size_t(i)];
        const auto source = [&](int line) {
            return rgba + stride * size_t(order == RowOrder::TopFirst ? line : height - 1 - line);
        };
        const uint8_t* src = source(y);
        if (y == 0) {
            row[0] = 0;  // none
            std::memcpy(row + 1, src, stride);
            continue;
        }
        row[0] = 2;  // up
        const uint8_t* above = source(y - 1);
        for (size_t x = 0; x < stride; ++x) row[1 + x] = uint8_t(src[x] - above[x]);
    }
    band.adler = adler32(1, filtered.data(), static_cast<uInt>(filtered.size()));
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    // Room for the bound plus the sync flush's empty block.
    band.packed.resize(deflateBound(&z, static_cast<uLong>(filtered.size())) + 16);
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(filtered.size());
    z.next_out = band.packed.data();
    z.avail_out = static_cast<uInt>(band.packed.size());
    const int result = deflate(&z, band.last ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = band.last ? result == Z_STREAM_END : (result == Z_OK && z.avail_in == 0);
    band.packed.resize(band.packed.size() - z.avail_out);
    deflateEnd(&z);
}

bool EncodePng(int width, int height, const uint8_t* rgba, RowOrder order,
               std::vector<uint8_t>& png) {
    const int bandCount =
        std::clamp((height + kRowsPerBand - 1) / kRowsPerBand, 1,
                   std::min(kMaxBands, int(std::max(1u, std::thread::hardware_concurrency()))));
    std::vector<Band> bands(static_cast<size_t>(bandCount));
    for (int i = 0, row = 0; i < bandCount; ++i) {
        const int rows = (height - row) / (bandCount - i);
        bands[size_t(i)].firstRow = row;
        bands[size_t(i)].rowCount = rows;
        bands[size_t(i)].last = i == bandCount - 1;
        row += rows;
    }
    {
        std::vector<std::thread> helpers;
        helpers.reserve(bands.size());
        try {
            for (size_t i = 1; i < bands.size(); ++i)
                helpers.emplace_back(PackBand, std::ref(bands[i]), width, height, rgba, order);
        } catch (const std::system_error&) {
            // No more threads to be had: the rest are packed here.
        }
        for (size_t i = helpers.size() + 1; i < bands.size(); ++i)
            PackBand(bands[i], width, height, rgba, order);
        PackBand(bands[0], width, height, rgba, order);
        for (std::thread& t : helpers) t.join();
    }
    // The zlib stream: its header, the bands' deflate data, the Adler-32 of all the rows.
    std::vector<uint8_t> packed = {0x78, 0x01};
    uLong adler = 1;
    const size_t stride = size_t(width) * 4 + 1;
    for (const Band& band : bands) {
        if (!band.ok) return false;
        packed.insert(packed.end(), band.packed.begin(), band.packed.end());
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(stride * band.rowCount));
    }
    Put32(packed, static_cast<uint32_t>(adler));
    const size_t packedSize = packed.size();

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
              std::span<const uint8_t> rgba, std::string* error, RowOrder order) {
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
    if (!EncodePng(width, height, rgba.data(), order, png))
        return fail("the image could not be encoded");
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

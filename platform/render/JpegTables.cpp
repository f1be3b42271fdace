#include "platform/render/JpegTables.h"

namespace platform {

namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kHuffmanTables = 0xC4;
constexpr int kMaxCodes = 256;

struct Reader {
    std::span<const uint8_t> bytes;
    // The decoder reads zeros past the end; so does the check.
    uint8_t At(size_t i) const { return i < bytes.size() ? bytes[i] : 0; }
};

// Markers without a length: stuffed bytes, restarts, the temporary marker, start of image.
bool Standalone(uint8_t m) {
    return m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD7) || m == kStartOfImage;
}

bool TablesSound(const Reader& r, size_t from, size_t end) {
    for (size_t p = from; p < end;) {
        int codes = 0;
        for (size_t i = 1; i <= 16; ++i) codes += r.At(p + i);
        if (codes > kMaxCodes) return false;
        p += 17 + static_cast<size_t>(codes);
    }
    return true;
}

}  // namespace

bool JpegHuffmanTablesSound(std::span<const uint8_t> bytes) {
    const Reader r{bytes};
    // The decoder takes fill bytes before the start-of-image marker as a JPEG too.
    size_t i = 0;
    if (bytes.empty() || bytes[0] != kMarker) return true;
    while (i < bytes.size() && bytes[i] == kMarker) ++i;
    if (i == bytes.size() || bytes[i] != kStartOfImage) return true;
    ++i;
    // Segments with a length, and between them entropy-coded data, where a marker byte is
    // followed by a stuffed zero or a restart marker.
    while (i + 1 < bytes.size()) {
        if (bytes[i] != kMarker) {
            ++i;
            continue;
        }
        const uint8_t m = bytes[i + 1];
        if (m == kMarker) {  // fill byte
            ++i;
            continue;
        }
        if (m == kEndOfImage) return true;
        if (Standalone(m)) {
            i += 2;
            continue;
        }
        const size_t length = size_t(r.At(i + 2)) << 8 | r.At(i + 3);
        if (m == kHuffmanTables && length >= 2 && !TablesSound(r, i + 4, i + 2 + length))
            return false;
        i += 2 + (length < 2 ? 2 : length);
    }
    return true;
}

}  // namespace platform

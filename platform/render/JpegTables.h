#pragma once
// A check of a JPEG's huffman tables before the decoder sees them. The system's image
// decoder builds each table from its 16 code counts without checking that they add up to at
// most 256 codes, and writes past its arrays when they do not; a downloaded icon must never
// reach that. Not a JPEG (no start-of-image marker): nothing to check.

#include <cstdint>
#include <span>

namespace platform {

// False when a huffman table segment declares more than 256 codes. Reads past the end of
// the data count as zero bytes, as the decoder reads them.
bool JpegHuffmanTablesSound(std::span<const uint8_t> bytes);

}  // namespace platform

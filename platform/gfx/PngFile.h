#pragma once
// Writes an RGBA8 image as a PNG file (deflated by zlib at its fastest level, in bands on
// several threads).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace platform::gfx {

// Which row of the pixels comes first: a picture's top, or its bottom as GL reads a
// framebuffer back (written as it is, the file needs no flipped copy).
enum class RowOrder { TopFirst, BottomFirst };

// `rgba` is width * height * 4 bytes, its rows in `order`. False, with a one-line reason in
// *error (when given), for a size mismatch or a file that cannot be written.
bool WritePng(const std::filesystem::path& file, int width, int height,
              std::span<const uint8_t> rgba, std::string* error,
              RowOrder order = RowOrder::TopFirst);

}  // namespace platform::gfx

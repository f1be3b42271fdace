#pragma once
// Writes an RGBA8 image as a PNG file (deflated by zlib at its fastest level).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace platform::gfx {

// `rgba` is width * height * 4 bytes, row 0 at the top. False, with a one-line reason in
// *error (when given), for a size mismatch or a file that cannot be written.
bool WritePng(const std::filesystem::path& file, int width, int height,
              std::span<const uint8_t> rgba, std::string* error);

}  // namespace platform::gfx

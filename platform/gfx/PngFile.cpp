#include "platform/gfx/PngFile.h"

#include <stb_image_write.h>

#include <cstdio>
#include <vector>

namespace platform::gfx {

namespace {
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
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
    if (!stbi_write_png_to_func(&AppendBytes, &png, width, height, 4, rgba.data(), width * 4))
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

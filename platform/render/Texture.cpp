/*
 * Holds images as tightly packed RGBA, four bytes a pixel, and turns files or memory into that
 * form. LoadFile reads the bytes and passes them to Decode, which checks the header, decodes
 * through stb_image and hands the pixels to FromRgba. FromRgba and SetPixels both go through
 * SizesFit, so the stored width and height match the buffer length, which PixelRgba relies on for
 * its indexing.
 */
#include "platform/render/Texture.h"

#include "platform/core/Printable.h"
#include "platform/render/JpegTables.h"

#include <stb_image.h>

#include <climits>
#include <fstream>
#include <system_error>

namespace platform {

namespace {
bool SizesFit(int w, int h, size_t bytes) {
    if (w <= 0 || h <= 0) return false;
    // Multiplied in 64 bits, since two large ints would overflow before the comparison. Only then
    // is the byte count worked out: 2 x 2 pixels need exactly 16 bytes.
    if (int64_t(w) * int64_t(h) > Texture::kMaxPixels) return false;
    return bytes == size_t(w) * size_t(h) * 4u;
}
}  // namespace

std::shared_ptr<Texture> Texture::FromRgba(int w, int h, std::vector<uint8_t> rgba) {
    if (!SizesFit(w, h, rgba.size())) return nullptr;
    std::shared_ptr<Texture> t(new Texture());
    t->width_ = w;
    t->height_ = h;
    t->pixels_ = std::move(rgba);
    return t;
}

std::shared_ptr<Texture> Texture::Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Checked here as well as in FromRgba, because the buffer is allocated before FromRgba sees
    // the size.
    if (w <= 0 || h <= 0 || int64_t(w) * int64_t(h) > kMaxPixels) return nullptr;
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4u);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = a;
    }
    return FromRgba(w, h, std::move(rgba));
}

bool Texture::ReadSize(std::span<const uint8_t> bytes, int& width, int& height) {
    int channels = 0;
    return !bytes.empty() && bytes.size() <= size_t(INT_MAX) &&
           stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                 static_cast<int>(bytes.size()), &width, &height, &channels);
}

std::shared_ptr<Texture> Texture::Decode(std::span<const uint8_t> bytes, std::string* error) {
    // `error` is optional; each failure goes through here so a null pointer is never written to.
    auto fail = [&](std::string reason) -> std::shared_ptr<Texture> {
        if (error) *error = std::move(reason);
        return nullptr;
    };
    if (bytes.empty()) return fail("no image data");
    // stb_image takes the length as an int, so this has to come before the cast below.
    if (bytes.size() > size_t(INT_MAX)) return fail("image data too large");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    // The decoder reads huffman tables while it reads the header: check them first.
    if (!JpegHuffmanTablesSound(bytes)) return fail("not an image: bad huffman table");
    // Read the header first, so a hostile size is refused before anything is allocated.
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels))
        return fail("not an image: " +
                    Printable(stbi_failure_reason() ? stbi_failure_reason() : ""));
    if (w <= 0 || h <= 0 || int64_t(w) * int64_t(h) > kMaxPixels)
        return fail("image is " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels, over the limit");
    // The final 4 asks for RGBA whatever the file holds, so grey or RGB pictures also come out at
    // four bytes a pixel; `channels` still reports the file's own count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
    if (!pixels)
        return fail("cannot decode image: " +
                    Printable(stbi_failure_reason() ? stbi_failure_reason() : ""));
    // Copied into a vector because the decoder's buffer has to be released with stbi_image_free.
    std::vector<uint8_t> rgba(pixels, pixels + size_t(w) * size_t(h) * 4u);
    stbi_image_free(pixels);
    return FromRgba(w, h, std::move(rgba));
}

std::shared_ptr<Texture> Texture::LoadFile(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const char* reason) -> std::shared_ptr<Texture> {
        if (error) *error = reason;
        return nullptr;
    };
    // One read of the whole file, sized first: a byte-wise copy took longer than many decodes.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return fail("cannot open file");
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return fail("cannot open file");
    // Refused before the buffer is allocated, as the size comes straight from the file system.
    if (size > kMaxFileBytes) return fail("file is larger than 64 MiB");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot open file");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // Catches a short read, such as a file that shrank after it was measured. An empty file passes
    // with 0 of 0 bytes and is then refused by Decode.
    if (in.gcount() != static_cast<std::streamsize>(size)) return fail("cannot read file");
    return Decode(bytes, error);
}

uint32_t Texture::PixelRgba(int x, int y) const {
    // Outside the picture the result is 0, the same value as a fully transparent black pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // At width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4u];
    // Red goes in the highest byte and alpha in the lowest, whatever the machine's byte order:
    // opaque red is 0xFF0000FF.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool Texture::SetPixels(int w, int h, std::vector<uint8_t> rgba) {
    // Checked before any member changes, so a refused call leaves the old picture and its version
    // intact. The new size may differ from the old one.
    if (!SizesFit(w, h, rgba.size())) return false;
    width_ = w;
    height_ = h;
    pixels_ = std::move(rgba);
    // Goes up once per accepted replacement, even when the new pixels equal the old.
    ++version_;
    return true;
}

}  // namespace platform

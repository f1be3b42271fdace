#pragma once
// An RGBA8 image shared by materials, sprites and UI images. Row 0 is the top row; each
// pixel is four bytes (r, g, b, a). Pixels may be replaced at run time; whoever draws the
// texture reads Version() to know when to upload it again.
//
// Decode reads PNG and JPEG (anything stb_image knows) from memory. Bytes that are not an
// image, or an image over kMaxPixels, give null and a one-line reason; decoding never reads
// past the bytes it was given.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Asset.h"

namespace platform {

class Texture final : public Asset {
public:
    static constexpr const char* StaticKind = "Texture";
    const char* Kind() const override { return StaticKind; }
    // 4096 x 4096 (64 MiB of pixels): larger images, downloaded ones included, are refused
    // from their header, before anything is decoded.
    static constexpr int64_t kMaxPixels = 4096ll * 4096ll;

    // A texture of w x h pixels from `rgba` (w * h * 4 bytes). Null when the sizes disagree
    // or a side is not positive.
    static std::shared_ptr<Texture> FromRgba(int w, int h, std::vector<uint8_t> rgba);
    // A w x h texture filled with one colour (bytes r, g, b, a).
    static std::shared_ptr<Texture> Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b,
                                           uint8_t a = 255);
    // PNG or JPEG bytes; null with the reason in *error (when given) on failure.
    static std::shared_ptr<Texture> Decode(std::span<const uint8_t> bytes, std::string* error);
    // The size an encoded image declares in its header, read without decoding a pixel; false
    // when `bytes` do not start as an image the decoder knows.
    static bool ReadSize(std::span<const uint8_t> bytes, int& width, int& height);
    // Encoded files larger than this are refused before they are read.
    static constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;
    // Reads and decodes a regular file (the AssetDatabase loader of kind "Texture").
    static std::shared_ptr<Texture> LoadFile(const std::filesystem::path& file, std::string* error);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    // The four bytes of pixel (x, y), y = 0 at the top. Out of range: all zero.
    uint32_t PixelRgba(int x, int y) const;
    // Replaces the pixels (same rules as FromRgba); false, and nothing changes, when they
    // do not fit.
    bool SetPixels(int w, int h, std::vector<uint8_t> rgba);
    // Goes up by one with every change of the pixels.
    uint32_t Version() const { return version_; }

private:
    Texture() = default;

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    uint32_t version_ = 1;
};

}  // namespace platform

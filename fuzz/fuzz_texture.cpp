// Downloaded icons and packaged textures: Texture::Decode must refuse bytes that are not an
// image, or one over its pixel bound, with a one-line reason, or hand back whole RGBA pixels.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/render/Texture.h"

namespace {

void Check(bool ok, const char* what) {
    fuzzcheck::Check("fuzz_texture", ok, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto texture = platform::Texture::Decode(std::span<const uint8_t>(data, size), &error);
    if (!texture) {
        Check(!error.empty(), "a refusal gives a reason");
        Check(fuzzcheck::OneLine(error), "the reason is one line");
        return 0;
    }
    const int w = texture->Width();
    const int h = texture->Height();
    Check(w > 0 && h > 0, "both sides are positive");
    Check(int64_t(w) * h <= platform::Texture::kMaxPixels, "within the pixel bound");
    Check(texture->Pixels().size() == size_t(w) * size_t(h) * 4u, "four bytes per pixel");
    // The corners read as the last bytes do; one past them reads as zero.
    const uint8_t* last = texture->Pixels().data() + texture->Pixels().size() - 4;
    Check(texture->PixelRgba(w - 1, h - 1) == (uint32_t(last[0]) << 24 | uint32_t(last[1]) << 16 |
                                                uint32_t(last[2]) << 8 | uint32_t(last[3])),
          "the last pixel reads back");
    Check(texture->PixelRgba(w, 0) == 0 && texture->PixelRgba(0, h) == 0,
          "outside the image reads as zero");
    return 0;
}

// PNG files: a rendered frame written and decoded back unchanged; refusals.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/OffscreenContext.h"
#include "platform/gfx/PngFile.h"
#include "platform/render/Texture.h"
#include "tests/platform/gfx/GfxTestKit.h"

using namespace platform;
using gfxtest::GfxFixture;

namespace {

// The process id keeps test runs going on at the same time out of each other's files. The folder
// is made on each call, so a test may also ask for a dummy name just to get the folder through
// parent_path().
std::filesystem::path TempFile(const std::string& name) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tillbrook-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

// A file that cannot be opened gives an empty vector, not an error; the checks on the bytes have
// to notice.
std::vector<uint8_t> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's image data inflated by zlib, which checks the stream's Adler-32 as the
// decoder does not; false when it does not come out whole.
bool InflatesWhole(const std::vector<uint8_t>& png, size_t expectedBytes) {
    std::vector<uint8_t> packed;
    // Skips the 8-byte PNG signature, then walks the chunks. Each has a 4-byte length, a 4-byte
    // type, the data and a 4-byte CRC, so even an empty one takes 12 bytes. IHDR, with 13 bytes of
    // data, moves `at` from 8 to 33.
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 |
                              size_t(png[at + 2]) << 8 | size_t(png[at + 3]);
        // The IDAT chunks together hold one zlib stream, which may be split at any byte, so their
        // data is joined before inflating.
        if (std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8) == "IDAT")
            packed.insert(packed.end(), png.begin() + long(at) + 8,
                          png.begin() + long(at + 8 + length));
        at += 12 + length;
    }
    // The spare byte lets a stream one byte too long inflate and then fail the size comparison; a
    // longer one makes uncompress itself fail.
    std::vector<uint8_t> rows(expectedBytes + 1);
    uLongf size = uLongf(rows.size());
    return uncompress(rows.data(), &size, packed.data(), uLong(packed.size())) == Z_OK &&
           size == expectedBytes;
}

}  // namespace

class PngFile : public GfxFixture {};

TEST_F(PngFile, RenderedFrameRoundTrips) {
    renderer->RenderFrame(world, kWidth, kHeight);
    renderer->FillRect({0, 0, 100, 60}, {0.2f, 0.4f, 0.6f, 1});
    renderer->DrawText({100, 60, 200, 100}, "Tillbrook", 30, {1, 1, 1, 1});
    const std::vector<uint8_t> rgba = renderer->ReadPixels(kWidth, kHeight);
    const auto file = TempFile("frame.png");
    std::string error;
    ASSERT_TRUE(gfx::WritePng(file, kWidth, kHeight, rgba, &error)) << error;
    const auto texture = Texture::Decode(ReadAll(file), &error);
    ASSERT_TRUE(texture) << error;
    EXPECT_EQ(texture->Width(), kWidth);
    EXPECT_EQ(texture->Height(), kHeight);
    // Compares all four channels, alpha included, and the row order: both sides hold the top row
    // first.
    EXPECT_EQ(texture->Pixels(), rgba);
    std::filesystem::remove_all(file.parent_path());
}

// Pictures tall enough to be packed in several bands, and ones of a single band, decode to
// exactly their pixels: noise (which no filter helps) and smooth gradients (which compress).
TEST(PngFileBands, EverySizeDecodesToItsPixels) {
    struct Case {
        int width, height;
        bool noise;
    };
    // The heights include 63, 64 and 65, and 129 = 2 * 64 + 1, so a cut every 64 rows would leave
    // a last strip of a single row. The smallest picture is one pixel.
    const Case cases[] = {{1, 1, true},     {3, 63, false},     {7, 64, true},    {5, 65, false},
                          {640, 129, true}, {1280, 720, false}, {33, 1031, true}, {2, 4000, false}};
    uint32_t seed = 12345;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<uint8_t> rgba(size_t(c.width) * size_t(c.height) * 4);
        for (size_t i = 0; i < rgba.size(); ++i) {
            // A fixed seed and unsigned arithmetic, which wraps at 32 bits, give the same noise on
            // each run. The top byte is used because the low bits of such a generator repeat after
            // short periods.
            seed = seed * 1664525u + 1013904223u;
            const size_t pixel = i / 4;
            // The gradient is x + y * channel, cut to a byte. At width 5, pixel 12 is x = 2, y =
            // 2, and its channels are 2, 4, 6 and 8.
            rgba[i] = c.noise
                          ? uint8_t(seed >> 24)
                          : uint8_t(pixel % size_t(c.width) + pixel / size_t(c.width) * (i % 4));
        }
        // The same picture handed over bottom row first, as GL reads it back.
        const size_t stride = size_t(c.width) * 4;
        std::vector<uint8_t> bottomUp(rgba.size());
        for (int y = 0; y < c.height; ++y)
            std::copy_n(rgba.begin() + long(stride * size_t(y)), stride,
                        bottomUp.begin() + long(stride * size_t(c.height - 1 - y)));
        // Either order must give the same file contents once decoded, so both are compared with
        // the top-first `rgba`.
        for (gfx::RowOrder order : {gfx::RowOrder::TopFirst, gfx::RowOrder::BottomFirst}) {
            SCOPED_TRACE(order == gfx::RowOrder::TopFirst ? "top first" : "bottom first");
            const auto file = TempFile("bands.png");
            std::string error;
            ASSERT_TRUE(gfx::WritePng(file, c.width, c.height,
                                      order == gfx::RowOrder::TopFirst ? rgba : bottomUp, &error,
                                      order))
                << error;
            const std::vector<uint8_t> png = ReadAll(file);
            // Each PNG row is preceded by one filter byte, hence stride + 1: the 7 x 64 picture
            // inflates to (28 + 1) * 64 = 1856 bytes.
            EXPECT_TRUE(InflatesWhole(png, (stride + 1) * size_t(c.height)));
            const auto texture = Texture::Decode(png, &error);
            ASSERT_TRUE(texture) << error;
            EXPECT_EQ(texture->Width(), c.width);
            EXPECT_EQ(texture->Height(), c.height);
            EXPECT_TRUE(texture->Pixels() == rgba);
        }
    }
    std::filesystem::remove_all(TempFile("x").parent_path());
}

TEST(PngFileErrors, RefusalsNameTheFileAndLeaveNothing) {
    const auto dir = TempFile("x").parent_path();
    struct Case {
        const char* name;
        std::filesystem::path file;
        int width, height;
        size_t bytes;
        const char* reason;
    };
    // Each case breaks one thing only. 2 x 2 pixels need 16 bytes and get 15; 0 x 2 needs 0 bytes
    // and has them, so only the size is wrong; the last has right pixels but a folder that was
    // never made.
    const Case cases[] = {
        {"short pixels", dir / "short.png", 2, 2, 15, "the pixels are 15 bytes, not 16"},
        {"empty size", dir / "empty.png", 0, 2, 0, "bad image size 0 x 2"},
        {"no folder", dir / "missing" / "a.png", 1, 1, 4, "cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> rgba(c.bytes, 128);
        std::string error;
        EXPECT_FALSE(gfx::WritePng(c.file, c.width, c.height, rgba, &error));
        EXPECT_EQ(error, c.file.string() + ": " + c.reason);
        // A refused write must not leave an empty or partial file behind.
        EXPECT_FALSE(std::filesystem::exists(c.file));
    }
    std::filesystem::remove_all(dir);
}

TEST(OffscreenContextErrors, BadSizeIsOneLine) {
    std::string error;
    // The height is usable, so the zero width alone has to cause the refusal.
    EXPECT_FALSE(gfx::OffscreenContext::Create(0, 180, &error));
    EXPECT_EQ(error, "offscreen rendering: bad framebuffer size 0 x 180");
}

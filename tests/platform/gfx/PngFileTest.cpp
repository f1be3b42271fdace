// PNG files: a rendered frame written and decoded back unchanged; refusals.

#include <gtest/gtest.h>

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

std::filesystem::path TempFile(const std::string& name) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tillbrook-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
    EXPECT_EQ(texture->Pixels(), rgba);
    std::filesystem::remove_all(file.parent_path());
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
        EXPECT_FALSE(std::filesystem::exists(c.file));
    }
    std::filesystem::remove_all(dir);
}

TEST(OffscreenContextErrors, BadSizeIsOneLine) {
    std::string error;
    EXPECT_FALSE(gfx::OffscreenContext::Create(0, 180, &error));
    EXPECT_EQ(error, "offscreen rendering: bad framebuffer size 0 x 180");
}

// An offscreen context made on one thread and drawn with on another, and its framebuffer
// resized: what a headless screenshot does with the context it prepared while the game started.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/World.h"
#include "platform/gfx/GlRenderer.h"
#include "platform/gfx/OffscreenContext.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"

using namespace platform;

namespace {

// The frame's clear (the camera's background) read back at width x height; true when every
// pixel has `colour`.
bool FrameIsAll(gfx::GlRenderer& renderer, World& world, int width, int height,
                const uint8_t (&colour)[3]) {
    renderer.RenderFrame(world, width, height);
    const std::vector<uint8_t> pixels = renderer.ReadPixels(width, height);
    if (pixels.size() != size_t(width) * size_t(height) * 4) return false;
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(pixels[i + c]) - int(colour[c])) > 1) return false;
    return true;
}

}  // namespace

TEST(OffscreenContext, MadeOnOneThreadDrawsOnAnotherAtANewSize) {
    std::unique_ptr<gfx::OffscreenContext> context;
    std::unique_ptr<gfx::GlRenderer> renderer;
    std::string error;
    std::thread maker([&] {
        context = gfx::OffscreenContext::Create(64, 32, &error);
        if (context) renderer = gfx::GlRenderer::Create(gfx::OffscreenContext::GetProc, &error);
        if (context) context->Release();
    });
    maker.join();
    ASSERT_TRUE(context && renderer) << error;
    context->MakeCurrent();

    RenderSettings::Quality(RenderQuality::Low);  // a flat sky: the clear colour throughout
    World world;
    Camera* camera = world.CreateObject("Camera")->AddComponent<Camera>();
    camera->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
    const uint8_t background[3] = {51, 102, 153};
    EXPECT_TRUE(FrameIsAll(*renderer, world, 64, 32, background));

    struct Case {
        int width, height;
        bool ok;
    };
    const Case cases[] = {{200, 120, true}, {0, 50, false}, {50, 9000, false}, {33, 17, true}};
    int width = 64, height = 32;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::string why;
        EXPECT_EQ(context->Resize(c.width, c.height, &why), c.ok);
        EXPECT_EQ(why.empty(), c.ok) << why;
        if (c.ok) width = c.width, height = c.height;
        EXPECT_EQ(context->Width(), width);
        EXPECT_EQ(context->Height(), height);
        EXPECT_TRUE(FrameIsAll(*renderer, world, width, height, background));
    }
    renderer.reset();
    RenderSettings::Quality(RenderSettings::kDefaultQuality);
}

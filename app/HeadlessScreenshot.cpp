#include "app/HeadlessScreenshot.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/core/World.h"
#include "platform/gfx/GlRenderer.h"
#include "platform/gfx/OffscreenContext.h"
#include "platform/gfx/PngFile.h"
#include "platform/sdk/AdOverlay.h"

namespace app {

bool WriteFramebufferPng(platform::gfx::GlRenderer& renderer, int width, int height,
                         const std::filesystem::path& file, std::string* error) {
    std::vector<uint8_t> pixels;
    renderer.ReadPixelsBottomUp(width, height, pixels);
    return platform::gfx::WritePng(file, width, height, pixels, error,
                                   platform::gfx::RowOrder::BottomFirst);
}

namespace {

using platform::gfx::GlRenderer;
using platform::gfx::OffscreenContext;

// The size the context starts at before the settings are read; the usual window's, so that
// it seldom needs resizing.
constexpr int kPreparedWidth = 1280, kPreparedHeight = 720;

// The offscreen context and the renderer (driver loaded, programs compiled), made on a thread
// of their own while the session opens and the first scene loads, then handed to the thread
// that takes them.
class PreparedRendering {
public:
    ~PreparedRendering() {
        Join();
        // Never taken (the run ended before its picture): the renderer goes with its context
        // current.
        if (context_) context_->MakeCurrent();
        renderer_.reset();
    }
    void Start() {
        if (started_) return;
        started_ = true;
        error_.clear();
        ready_ = false;
        thread_ = std::thread([this] {
            context_ = OffscreenContext::Create(kPreparedWidth, kPreparedHeight, &error_);
            if (context_) renderer_ = GlRenderer::Create(OffscreenContext::GetProc, &error_);
            if (context_) context_->Release();
            ready_.store(true, std::memory_order_release);
        });
    }
    bool Started() const { return started_; }
    // True once the thread is done and has nothing to hand over; never blocks.
    bool FailedAlready() const {
        return ready_.load(std::memory_order_acquire) && (!context_ || !renderer_);
    }
    // Waits for the thread; the context comes back current on the calling thread.
    bool Take(std::unique_ptr<OffscreenContext>& context, std::unique_ptr<GlRenderer>& renderer,
              std::string* error) {
        Join();
        started_ = false;  // the next run prepares its own
        if (!context_ || !renderer_) {
            if (error) *error = std::move(error_);
            if (context_) context_->MakeCurrent();
            renderer_.reset();
            context_.reset();
            return false;
        }
        context_->MakeCurrent();
        context = std::move(context_);
        renderer = std::move(renderer_);
        return true;
    }

private:
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

    bool started_ = false;
    std::atomic<bool> ready_{false};
    std::thread thread_;
    std::unique_ptr<OffscreenContext> context_;
    std::unique_ptr<GlRenderer> renderer_;
    std::string error_;
};

PreparedRendering& Prepared() {
    static PreparedRendering prepared;
    return prepared;
}

// The context at width x height with its renderer, made here or taken from the preparing
// thread. False with a one-line *error.
bool OpenRendering(int width, int height, std::unique_ptr<OffscreenContext>& context,
                   std::unique_ptr<GlRenderer>& renderer, std::string* error) {
    if (Prepared().Started()) {
        if (!Prepared().Take(context, renderer, error)) return false;
        if (context->Resize(width, height, error)) return true;
        renderer.reset();
        context.reset();
        return false;
    }
    context = OffscreenContext::Create(width, height, error);
    if (!context) return false;
    renderer = GlRenderer::Create(OffscreenContext::GetProc, error);
    return renderer != nullptr;
}

}  // namespace

void PrepareHeadlessScreenshot(const RunOptions& options) {
    if (!options.headless || options.screenshotFile.empty()) return;
    if (options.bot != RunOptions::Bot::None)
        OffscreenContext::Prepare();  // the bot makes its own context
    else
        Prepared().Start();
}

int RunToScreenshot(platform::World& world, const RunOptions& options,
                    const AppSettings& settings) {
    std::string error;
    std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<GlRenderer> renderer;
    // A machine that cannot render says so without playing the run out: at once when the
    // context is made here; when it is readied on its own thread, which goes on while the
    // frames before the picture are played, as soon as that thread fails.
    const bool prepared = Prepared().Started();
    if (!prepared &&
        !OpenRendering(settings.windowWidth, settings.windowHeight, context, renderer, &error)) {
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
        return 1;
    }
    // Frames until the time is reached; a small tolerance so 1 s at 1/60 s is 60 frames.
    do {
        world.Step(options.frameTime);
        if (world.QuitRequested()) return world.ExitCode();
    } while (world.Clock().realTime + 1e-9 < options.screenshotAt &&
             !(prepared && Prepared().FailedAlready()));
    if (prepared &&
        !OpenRendering(settings.windowWidth, settings.windowHeight, context, renderer, &error)) {
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
        return 1;
    }

    context->MakeCurrent();
    const int w = context->Width(), h = context->Height();
    renderer->RenderFrame(world, w, h);
    platform::AdOverlay::Shared().Draw(*renderer, w, h);
    if (!WriteFramebufferPng(*renderer, w, h, options.screenshotFile, &error)) {
        std::fprintf(stderr, "tillbrook: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace app

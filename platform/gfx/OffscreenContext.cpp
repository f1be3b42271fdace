/*
 * Sets up an off-screen OpenGL context in stages, each needing the one before: display, config,
 * context, entry points, framebuffer object. The display belongs to the process and comes from one
 * shared starter, which runs either on a helper thread begun by Prepare or inside the first
 * Create. The other handles belong to one OffscreenContext and sit in its Impl, where null or zero
 * means not made yet, so one destructor can undo a Create that stopped at any stage. Resize and
 * Create share the routine that gives the framebuffer its storage. MakeCurrent and Release move a
 * finished context between threads.
 */
#include "platform/gfx/OffscreenContext.h"

#include "platform/system/LazyLibraries.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/gfx/GlApi.h"

namespace platform::gfx {

struct OffscreenContext::Impl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;  // only where surfaceless contexts are not offered
    GlApi gl;
    GLuint framebuffer = 0, colour = 0, depth = 0;
};

namespace {

// eglGetError reports the calling thread's latest EGL call and then resets, so this has to run
// directly after the call that failed, on the same thread.
std::string EglErrorText() {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return code;
}

// Matches whole names in a space-separated list. Looking for EGL_KHR_image in "EGL_KHR_image_base
// EGL_KHR_image", the first hit is followed by '_' and rejected; the search moves on 13 characters
// and accepts the second, which ends the string. A null list has no extensions.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += length)
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    return false;
}

// The surfaceless platform needs no display server; Mesa falls back to the default display
// when it is not offered.
EGLDisplay OpenDisplay() {
    // Asking without a display returns the client extensions, the only ones that can be known
    // before a display is opened.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay display =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY) return display;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// The display, opened and initialised once for the process (EGL hands every caller the same
// one), on the preparing thread or on the first Create.
struct DisplayStart {
    EGLDisplay display = EGL_NO_DISPLAY;
    std::string why;  // empty when the display is ready
};

// Failures are turned into text here because EGL keeps its error per thread: Create, on another
// thread, could not read it afterwards.
DisplayStart StartDisplay() {
    DisplayStart start;
    std::string missing;
    if (!lazy::LoadEgl(&missing)) {
        start.why = "offscreen rendering is not available: " + missing;
        return start;
    }
    EGLDisplay display = OpenDisplay();
    if (display == EGL_NO_DISPLAY) {
        start.why = "no EGL display: " + EglErrorText();
        return start;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        start.why = "no EGL display: eglInitialize failed with " + EglErrorText();
        return start;
    }
    // Stored only after eglInitialize succeeded, so a set display and an empty reason always go
    // together.
    start.display = display;
    return start;
}

// The helper thread writes result_ without taking the mutex, so Wait can hold the mutex while
// joining it; the join is what makes the result visible to the waiter. After that result_ never
// changes, which is why Wait can hand out a reference that outlives the lock. A failed start is
// kept as well and not tried again.
class DisplayStarter {
public:
    ~DisplayStarter() {
        // Reached with a running thread when Prepare was called but no Create followed; destroying
        // a joinable std::thread would end the process.
        if (thread_.joinable()) thread_.join();
    }
    void Begin() {
        std::lock_guard lock(mutex_);
        if (begun_) return;
        begun_ = true;
        thread_ = std::thread([this] { result_ = StartDisplay(); });
    }
    const DisplayStart& Wait() {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) thread_.join();
        // No Prepare came first, so the work is done on this thread. Setting begun_ also turns a
        // later Begin into a no-op.
        if (!begun_) {
            begun_ = true;
            result_ = StartDisplay();
        }
        return result_;
    }

private:
    std::mutex mutex_;
    std::thread thread_;
    bool begun_ = false;
    DisplayStart result_;
};

DisplayStarter& Starter() {
    static DisplayStarter starter;
    return starter;
}

// Pictures must come out the same on every machine, so always Mesa's software rasteriser,
// whatever GPU there is. Set only when the user has not chosen otherwise, and before any
// thread of ours reads the environment.
void AskForSoftwareRendering() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
}

// Returns false so that a bool function can return the call itself; Create ignores the result and
// returns null.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = "offscreen rendering: " + what;
    return false;
}

// Colour and depth of width x height on the bound framebuffer object; true when complete.
bool StoreFramebuffer(const OffscreenContext::Impl& s, int width, int height) {
    const GlApi& gl = s.gl;
    gl.BindRenderbuffer(GL_RENDERBUFFER, s.colour);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, s.depth);
    // One packed renderbuffer serves as both depth and stencil, hence the combined attachment
    // point below.
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colour);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               s.depth);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    // Set only once the framebuffer is complete, so a refused size leaves the viewport alone.
    gl.Viewport(0, 0, width, height);
    return true;
}

}  // namespace

OffscreenContext::OffscreenContext(std::unique_ptr<Impl> impl, int width, int height)
    : impl_(std::move(impl)), width_(width), height_(height) {}

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height,
                                                           std::string* error) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        Fail(error,
             "bad framebuffer size " + std::to_string(width) + " x " + std::to_string(height));
        return nullptr;
    }
    AskForSoftwareRendering();
    const DisplayStart& start = Starter().Wait();
    if (!start.why.empty()) {
        Fail(error, start.why);
        return nullptr;
    }
    std::string missing;
    if (!lazy::LoadTtf(&missing)) {
        Fail(error, "offscreen rendering is not available: " + missing);
        return nullptr;
    }

    auto impl = std::make_unique<Impl>();
    // Wrapped before any EGL object is made, so every early return below runs the destructor on
    // whatever exists by then.
    std::unique_ptr<OffscreenContext> result(new OffscreenContext(std::move(impl), width, height));
    Impl& s = *result->impl_;
    s.display = start.display;
    // The bound API is per-thread state that starts as OpenGL ES, and eglCreateContext follows it,
    // so each Create binds it again.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        Fail(error, "EGL offers no desktop OpenGL: " + EglErrorText());
        return nullptr;
    }
    const bool surfaceless =
        HasExtension(eglQueryString(s.display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    // The surface type must be spelled out, since EGL otherwise asks for window support; 0 accepts
    // any config. Depth is not requested because it lives in the framebuffer object.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       surfaceless ? 0 : EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count needs its own test.
    if (!eglChooseConfig(s.display, configAttributes, &config, 1, &configCount) ||
        configCount < 1) {
        Fail(error, "no EGL config for OpenGL with RGBA8: " + EglErrorText());
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    s.context = eglCreateContext(s.display, config, EGL_NO_CONTEXT, contextAttributes);
    if (s.context == EGL_NO_CONTEXT) {
        Fail(error, "no OpenGL 3.3 core context: " + EglErrorText());
        return nullptr;
    }
    if (!surfaceless) {
        // One pixel is enough: the surface only gives eglMakeCurrent something to bind, while
        // drawing goes to the framebuffer object.
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        s.surface = eglCreatePbufferSurface(s.display, config, pbufferAttributes);
        if (s.surface == EGL_NO_SURFACE) {
            Fail(error, "no EGL pbuffer: " + EglErrorText());
            return nullptr;
        }
    }
    if (!eglMakeCurrent(s.display, s.surface, s.surface, s.context)) {
        Fail(error, "cannot make the context current: " + EglErrorText());
        return nullptr;
    }
    std::string why;
    if (!s.gl.Load(&OffscreenContext::GetProc, &why)) {
        Fail(error, why);
        return nullptr;
    }
    // A framebuffer object of our own: the size is ours to choose and no surface is needed.
    const GlApi& gl = s.gl;
    gl.GenFramebuffers(1, &s.framebuffer);
    gl.GenRenderbuffers(1, &s.colour);
    gl.GenRenderbuffers(1, &s.depth);
    gl.BindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    if (!StoreFramebuffer(s, width, height)) {
        Fail(error, "the framebuffer object is incomplete");
        return nullptr;
    }
    return result;
}

bool OffscreenContext::Resize(int width, int height, std::string* error) {
    if (width == width_ && height == height_) return true;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        return Fail(error, "bad framebuffer size " + std::to_string(width) + " x " +
                               std::to_string(height));
    }
    Impl& s = *impl_;
    s.gl.BindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    if (!StoreFramebuffer(s, width, height)) {
        // The failed attempt has already replaced the storage, so the old size is allocated anew
        // from width_ and height_, which are still unchanged. The earlier picture is not brought
        // back.
        StoreFramebuffer(s, width_, height_);
        return Fail(error, "the framebuffer object is incomplete at " + std::to_string(width) +
                               " x " + std::to_string(height));
    }
    width_ = width;
    height_ = height;
    return true;
}

void OffscreenContext::Release() {
    eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

OffscreenContext::~OffscreenContext() {
    Impl& s = *impl_;
    if (s.display == EGL_NO_DISPLAY) return;
    if (s.context != EGL_NO_CONTEXT) {
        // GL deletes act on the current context, which may be another one at this point.
        eglMakeCurrent(s.display, s.surface, s.surface, s.context);
        // The entry point is tested because Create may have failed before loading it.
        if (s.gl.DeleteFramebuffers) {
            s.gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
            if (s.framebuffer) s.gl.DeleteFramebuffers(1, &s.framebuffer);
            if (s.colour) s.gl.DeleteRenderbuffers(1, &s.colour);
            if (s.depth) s.gl.DeleteRenderbuffers(1, &s.depth);
        }
        // A context that is still current is only marked for deletion, so it is let go first.
        eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(s.display, s.context);
    }
    if (s.surface != EGL_NO_SURFACE) eglDestroySurface(s.display, s.surface);
    // The display stays initialised for the rest of the process: EGL hands every context the
    // same one, so terminating it would pull it from under another live context, and the
    // driver unloading at termination leaves the leak checker nothing to name.
    eglReleaseThread();
}

void OffscreenContext::Prepare() {
    // Set before Begin, because the new thread loads the driver that reads the variable.
    AskForSoftwareRendering();
    Starter().Begin();
}

// A non-null result does not prove that the context supports the function; EGL may return a
// pointer for names it does not know.
void* OffscreenContext::GetProc(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

void OffscreenContext::MakeCurrent() {
    Impl& s = *impl_;
    eglMakeCurrent(s.display, s.surface, s.surface, s.context);
    // Binding and viewport are state of the context that drawing code may have changed since, so
    // both are set again.
    s.gl.BindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    s.gl.Viewport(0, 0, width_, height_);
}

}  // namespace platform::gfx

/*
 * Keeps one record for each of SDL, SDL_mixer, SDL_ttf and EGL, and fills it the first time anyone
 * asks for that library. A Load* function and its accessor share the record, so whichever runs
 * first opens the file and looks up the names, and the other only reads the stored answer. The
 * four records are independent: a missing mixer leaves SDL usable. The define has to stand before
 * the include, because the header's macros would otherwise rewrite field names such as
 * f.SDL_GetError in the Fill functions and break the build.
 */
#define TILLBROOK_LAZY_LIBRARIES_NO_MACROS
#include "platform/system/LazyLibraries.h"

#include <cstdio>
#include <cstdlib>

#include "platform/system/DynamicLibrary.h"

namespace platform::lazy {

namespace {

// Fixes the dlopen flags for all four libraries. RTLD_NOW makes a library with unresolved symbols
// fail here, where the reason can be kept, instead of at some later call. RTLD_GLOBAL lets
// libraries opened afterwards resolve against its symbols.
bool Open(const char* file, auto& out, auto fill, std::string& why) {
    // The handle is not kept and nothing here closes it, so the library stays mapped and the
    // pointers looked up in it stay valid until the process ends.
    return dynlib::Open(file, RTLD_NOW | RTLD_GLOBAL, out, fill, why);
}
using dynlib::Find;
template <class Functions>
using Library = dynlib::Library<Functions>;

}  // namespace

namespace {
// Find takes each pointer's type from the field it fills, so a name needs only its string and its
// field, and the two must match. The && chain stops at the first missing name: `why` then names
// that one, the fields before it are filled and those after it stay null. A field of SdlFunctions
// left out of this list would stay null even though the load succeeds.
bool FillSdl(void* h, SdlFunctions& f, std::string& why) {
    return Find(h, "SDL_BuildAudioCVT", f.SDL_BuildAudioCVT, why) &&
           Find(h, "SDL_ConvertAudio", f.SDL_ConvertAudio, why) &&
           Find(h, "SDL_ConvertSurfaceFormat", f.SDL_ConvertSurfaceFormat, why) &&
           Find(h, "SDL_CreateWindow", f.SDL_CreateWindow, why) &&
           Find(h, "SDL_DestroyWindow", f.SDL_DestroyWindow, why) &&
           Find(h, "SDL_DisableScreenSaver", f.SDL_DisableScreenSaver, why) &&
           Find(h, "SDL_EnableScreenSaver", f.SDL_EnableScreenSaver, why) &&
           Find(h, "SDL_FreeSurface", f.SDL_FreeSurface, why) &&
           Find(h, "SDL_GL_CreateContext", f.SDL_GL_CreateContext, why) &&
           Find(h, "SDL_GL_DeleteContext", f.SDL_GL_DeleteContext, why) &&
           Find(h, "SDL_GL_GetDrawableSize", f.SDL_GL_GetDrawableSize, why) &&
           Find(h, "SDL_GL_GetProcAddress", f.SDL_GL_GetProcAddress, why) &&
           Find(h, "SDL_GL_MakeCurrent", f.SDL_GL_MakeCurrent, why) &&
           Find(h, "SDL_GL_SetAttribute", f.SDL_GL_SetAttribute, why) &&
           Find(h, "SDL_GL_SetSwapInterval", f.SDL_GL_SetSwapInterval, why) &&
           Find(h, "SDL_GL_SwapWindow", f.SDL_GL_SwapWindow, why) &&
           Find(h, "SDL_GameControllerClose", f.SDL_GameControllerClose, why) &&
           Find(h, "SDL_GameControllerFromInstanceID", f.SDL_GameControllerFromInstanceID, why) &&
           Find(h, "SDL_GameControllerOpen", f.SDL_GameControllerOpen, why) &&
           Find(h, "SDL_GetCurrentVideoDriver", f.SDL_GetCurrentVideoDriver, why) &&
           Find(h, "SDL_GetError", f.SDL_GetError, why) &&
           Find(h, "SDL_GetHint", f.SDL_GetHint, why) &&
           Find(h, "SDL_GetWindowSize", f.SDL_GetWindowSize, why) &&
           Find(h, "SDL_InitSubSystem", f.SDL_InitSubSystem, why) &&
           Find(h, "SDL_LockSurface", f.SDL_LockSurface, why) &&
           Find(h, "SDL_PauseAudio", f.SDL_PauseAudio, why) &&
           Find(h, "SDL_PollEvent", f.SDL_PollEvent, why) &&
           Find(h, "SDL_QuitSubSystem", f.SDL_QuitSubSystem, why) &&
           Find(h, "SDL_SetWindowMinimumSize", f.SDL_SetWindowMinimumSize, why) &&
           Find(h, "SDL_SetWindowSize", f.SDL_SetWindowSize, why) &&
           Find(h, "SDL_SetWindowTitle", f.SDL_SetWindowTitle, why) &&
           Find(h, "SDL_UnlockSurface", f.SDL_UnlockSurface, why) &&
           Find(h, "SDL_WasInit", f.SDL_WasInit, why);
}
// The record is a local static, so it exists from the first call on, even when that call comes
// from another file's static initialiser.
Library<SdlFunctions>& SdlLibrary() {
    static Library<SdlFunctions> library;
    if (!library.tried) {
        // Set whatever the outcome, so a failure is remembered too: a library that was absent at
        // the first ask is not tried again in this run.
        library.tried = true;
        library.ok = Open("libSDL2-2.0.so.0", library.functions, &FillSdl, library.why);
    }
    return library;
}
}  // namespace

// Asking is what triggers the load. `error` may be null and is written only on failure, so a
// caller's string keeps its old content on success.
bool LoadSdl(std::string* error) {
    const auto& library = SdlLibrary();
    if (!library.ok && error) *error = library.why;
    return library.ok;
}

// Each SDL call made through the header's macros passes here, so after the first one the cost is a
// check of the record and an indirect call.
const SdlFunctions& Sdl() {
    const auto& library = SdlLibrary();
    if (!library.ok) {
        // The reason comes from the record, not from SDL_GetError, which belongs to the very
        // library that failed.
        std::fprintf(stderr, "tillbrook: %s\n", library.why.c_str());
        // Returning is not an option: the table may hold null pointers, and the macros call
        // through it without a check.
        std::exit(2);
    }
    return library.functions;
}

namespace {
// Same rule as FillSdl: one missing name fails the whole mixer, even if the sound code would never
// have called it.
bool FillMixer(void* h, MixerFunctions& f, std::string& why) {
    return Find(h, "Mix_AllocateChannels", f.Mix_AllocateChannels, why) &&
           Find(h, "Mix_CloseAudio", f.Mix_CloseAudio, why) &&
           Find(h, "Mix_FreeChunk", f.Mix_FreeChunk, why) &&
           Find(h, "Mix_HaltChannel", f.Mix_HaltChannel, why) &&
           Find(h, "Mix_OpenAudio", f.Mix_OpenAudio, why) &&
           Find(h, "Mix_Pause", f.Mix_Pause, why) && Find(h, "Mix_Paused", f.Mix_Paused, why) &&
           Find(h, "Mix_PlayChannel", f.Mix_PlayChannel, why) &&
           Find(h, "Mix_Playing", f.Mix_Playing, why) &&
           Find(h, "Mix_QuerySpec", f.Mix_QuerySpec, why) &&
           Find(h, "Mix_QuickLoad_RAW", f.Mix_QuickLoad_RAW, why) &&
           Find(h, "Mix_Resume", f.Mix_Resume, why) && Find(h, "Mix_Volume", f.Mix_Volume, why);
}
Library<MixerFunctions>& MixerLibrary() {
    static Library<MixerFunctions> library;
    if (!library.tried) {
        library.tried = true;
        // SDL_mixer itself depends on libSDL2. The dynamic linker maps a library of the same name
        // once, so the mixer and the SDL table work on the same SDL state whichever is opened
        // first.
        library.ok = Open("libSDL2_mixer-2.0.so.0", library.functions, &FillMixer, library.why);
    }
    return library;
}
}  // namespace

bool LoadMixer(std::string* error) {
    const auto& library = MixerLibrary();
    if (!library.ok && error) *error = library.why;
    return library.ok;
}

// A caller that can go on without sound has to ask LoadMixer before its first Mix_ call, as this
// accessor gives no second chance.
const MixerFunctions& Mixer() {
    const auto& library = MixerLibrary();
    if (!library.ok) {
        std::fprintf(stderr, "tillbrook: %s\n", library.why.c_str());
        std::exit(2);
    }
    return library.functions;
}

namespace {
// An older SDL_ttf without TTF_SetFontWrappedAlign is refused as a whole: LoadTtf returns false
// with "missing TTF_SetFontWrappedAlign", though the other five names were found.
bool FillTtf(void* h, TtfFunctions& f, std::string& why) {
    return Find(h, "TTF_CloseFont", f.TTF_CloseFont, why) && Find(h, "TTF_Init", f.TTF_Init, why) &&
           Find(h, "TTF_OpenFont", f.TTF_OpenFont, why) && Find(h, "TTF_Quit", f.TTF_Quit, why) &&
           Find(h, "TTF_RenderUTF8_Blended_Wrapped", f.TTF_RenderUTF8_Blended_Wrapped, why) &&
           Find(h, "TTF_SetFontWrappedAlign", f.TTF_SetFontWrappedAlign, why);
}
Library<TtfFunctions>& TtfLibrary() {
    static Library<TtfFunctions> library;
    if (!library.tried) {
        library.tried = true;
        library.ok = Open("libSDL2_ttf-2.0.so.0", library.functions, &FillTtf, library.why);
    }
    return library;
}
}  // namespace

bool LoadTtf(std::string* error) {
    const auto& library = TtfLibrary();
    if (!library.ok && error) *error = library.why;
    return library.ok;
}

const TtfFunctions& Ttf() {
    const auto& library = TtfLibrary();
    if (!library.ok) {
        std::fprintf(stderr, "tillbrook: %s\n", library.why.c_str());
        std::exit(2);
    }
    return library.functions;
}

namespace {
// Holds core EGL entry points only, which libEGL exports by name. Extension functions are not sure
// to be exported, so a Find for one could fail the whole load; eglGetProcAddress is the way to
// those.
bool FillEgl(void* h, EglFunctions& f, std::string& why) {
    return Find(h, "eglBindAPI", f.eglBindAPI, why) &&
           Find(h, "eglChooseConfig", f.eglChooseConfig, why) &&
           Find(h, "eglCreateContext", f.eglCreateContext, why) &&
           Find(h, "eglCreatePbufferSurface", f.eglCreatePbufferSurface, why) &&
           Find(h, "eglDestroyContext", f.eglDestroyContext, why) &&
           Find(h, "eglDestroySurface", f.eglDestroySurface, why) &&
           Find(h, "eglGetDisplay", f.eglGetDisplay, why) &&
           Find(h, "eglGetError", f.eglGetError, why) &&
           Find(h, "eglGetProcAddress", f.eglGetProcAddress, why) &&
           Find(h, "eglInitialize", f.eglInitialize, why) &&
           Find(h, "eglMakeCurrent", f.eglMakeCurrent, why) &&
           Find(h, "eglQueryString", f.eglQueryString, why) &&
           Find(h, "eglReleaseThread", f.eglReleaseThread, why);
}
Library<EglFunctions>& EglLibrary() {
    static Library<EglFunctions> library;
    if (!library.tried) {
        library.tried = true;
        library.ok = Open("libEGL.so.1", library.functions, &FillEgl, library.why);
    }
    return library;
}
}  // namespace

bool LoadEgl(std::string* error) {
    const auto& library = EglLibrary();
    if (!library.ok && error) *error = library.why;
    return library.ok;
}

// Only code that reaches an egl call gets here, so a machine without libEGL runs on as long as
// nothing asks for it.
const EglFunctions& Egl() {
    const auto& library = EglLibrary();
    if (!library.ok) {
        std::fprintf(stderr, "tillbrook: %s\n", library.why.c_str());
        std::exit(2);
    }
    return library.functions;
}

}  // namespace platform::lazy

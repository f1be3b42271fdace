/*
 * Redirects ordinary calls by macro. In the native branch each library has a struct of function
 * pointers, an accessor that returns it filled, and macros that turn the plain function names into
 * fields of that struct, so SDL_PollEvent(&e) becomes a call through Sdl().SDL_PollEvent. The
 * order inside the file matters: the real headers come first, so that they are parsed under their
 * own names and can supply the pointer types, and the macros come last. The Emscripten branch
 * needs no tables and keeps only the Load* questions, so that callers compile unchanged.
 */
#pragma once
// The window, sound, font and offscreen-rendering libraries, loaded when first used rather
// than at process start: a headless run never maps them (they and what they pull in are
// about half of the libraries the game links). Include this instead of the libraries'
// headers; each of their functions we call is then a call through a pointer looked up once.
// Load* says whether a library is there (with a one-line reason when not); a call into one
// that cannot be loaded ends the process with that reason.

#ifdef __EMSCRIPTEN__
// The page links SDL, its mixer and its fonts into the program: calls go straight to them.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>

#include <string>

namespace platform::lazy {
// Linked in, so it cannot be missing; the reason string is never written. This branch declares
// neither the accessors nor anything for EGL, so code shared with the page has to use the plain
// SDL names and keep EGL calls out of that build.
inline bool LoadSdl(std::string* = nullptr) {
    return true;
}
inline bool LoadMixer(std::string* = nullptr) {
    return true;
}
inline bool LoadTtf(std::string* = nullptr) {
    return true;
}
}  // namespace platform::lazy
#else
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>

#include <string>

namespace platform::lazy {

// Adding a function takes three edits: a field here, a Find line in FillSdl and a macro below.
// Without the Find the load still succeeds and the first call goes through a null pointer. Without
// the macro the plain name means the real function again, and the program needs the library at
// link time. The same holds for the other three structs.
struct SdlFunctions {
    // decltype never evaluates its operand, so naming the function here takes its exact signature
    // and calling convention from the header without making the program link against SDL. The
    // leading :: picks the global function, as the field has the same name.
    decltype(&::SDL_BuildAudioCVT) SDL_BuildAudioCVT = nullptr;
    decltype(&::SDL_ConvertAudio) SDL_ConvertAudio = nullptr;
    decltype(&::SDL_ConvertSurfaceFormat) SDL_ConvertSurfaceFormat = nullptr;
    decltype(&::SDL_CreateWindow) SDL_CreateWindow = nullptr;
    decltype(&::SDL_DestroyWindow) SDL_DestroyWindow = nullptr;
    decltype(&::SDL_DisableScreenSaver) SDL_DisableScreenSaver = nullptr;
    decltype(&::SDL_EnableScreenSaver) SDL_EnableScreenSaver = nullptr;
    decltype(&::SDL_FreeSurface) SDL_FreeSurface = nullptr;
    decltype(&::SDL_GL_CreateContext) SDL_GL_CreateContext = nullptr;
    decltype(&::SDL_GL_DeleteContext) SDL_GL_DeleteContext = nullptr;
    // Measures in pixels, whereas SDL_GetWindowSize measures in window units. On a high-density
    // display the two differ, so one cannot stand in for the other.
    decltype(&::SDL_GL_GetDrawableSize) SDL_GL_GetDrawableSize = nullptr;
    // OpenGL functions have no fields in this table; their addresses can be asked for by name
    // through this one.
    decltype(&::SDL_GL_GetProcAddress) SDL_GL_GetProcAddress = nullptr;
    decltype(&::SDL_GL_MakeCurrent) SDL_GL_MakeCurrent = nullptr;
    decltype(&::SDL_GL_SetAttribute) SDL_GL_SetAttribute = nullptr;
    decltype(&::SDL_GL_SetSwapInterval) SDL_GL_SetSwapInterval = nullptr;
    decltype(&::SDL_GL_SwapWindow) SDL_GL_SwapWindow = nullptr;
    decltype(&::SDL_GameControllerClose) SDL_GameControllerClose = nullptr;
    decltype(&::SDL_GameControllerFromInstanceID) SDL_GameControllerFromInstanceID = nullptr;
    decltype(&::SDL_GameControllerOpen) SDL_GameControllerOpen = nullptr;
    decltype(&::SDL_GetCurrentVideoDriver) SDL_GetCurrentVideoDriver = nullptr;
    decltype(&::SDL_GetError) SDL_GetError = nullptr;
    decltype(&::SDL_GetHint) SDL_GetHint = nullptr;
    decltype(&::SDL_GetWindowSize) SDL_GetWindowSize = nullptr;
    decltype(&::SDL_InitSubSystem) SDL_InitSubSystem = nullptr;
    decltype(&::SDL_LockSurface) SDL_LockSurface = nullptr;
    decltype(&::SDL_PauseAudio) SDL_PauseAudio = nullptr;
    decltype(&::SDL_PollEvent) SDL_PollEvent = nullptr;
    decltype(&::SDL_QuitSubSystem) SDL_QuitSubSystem = nullptr;
    decltype(&::SDL_SetWindowMinimumSize) SDL_SetWindowMinimumSize = nullptr;
    decltype(&::SDL_SetWindowSize) SDL_SetWindowSize = nullptr;
    decltype(&::SDL_SetWindowTitle) SDL_SetWindowTitle = nullptr;
    decltype(&::SDL_UnlockSurface) SDL_UnlockSurface = nullptr;
    decltype(&::SDL_WasInit) SDL_WasInit = nullptr;
};
// libSDL2-2.0.so.0
bool LoadSdl(std::string* error = nullptr);
// Returns the same table each time, and it lives as long as the process, so a caller may keep the
// reference. Calling it loads SDL if nothing has done so yet.
const SdlFunctions& Sdl();

// The pointers start as null and are filled together; Mixer() hands the struct out only when each
// lookup in FillMixer has succeeded.
struct MixerFunctions {
    decltype(&::Mix_AllocateChannels) Mix_AllocateChannels = nullptr;
    decltype(&::Mix_CloseAudio) Mix_CloseAudio = nullptr;
    decltype(&::Mix_FreeChunk) Mix_FreeChunk = nullptr;
    decltype(&::Mix_HaltChannel) Mix_HaltChannel = nullptr;
    decltype(&::Mix_OpenAudio) Mix_OpenAudio = nullptr;
    decltype(&::Mix_Pause) Mix_Pause = nullptr;
    decltype(&::Mix_Paused) Mix_Paused = nullptr;
    decltype(&::Mix_PlayChannel) Mix_PlayChannel = nullptr;
    decltype(&::Mix_Playing) Mix_Playing = nullptr;
    decltype(&::Mix_QuerySpec) Mix_QuerySpec = nullptr;
    // Wraps the caller's sample buffer without copying it, so the buffer has to outlive the chunk,
    // and Mix_FreeChunk does not release it.
    decltype(&::Mix_QuickLoad_RAW) Mix_QuickLoad_RAW = nullptr;
    decltype(&::Mix_Resume) Mix_Resume = nullptr;
    decltype(&::Mix_Volume) Mix_Volume = nullptr;
};
// libSDL2_mixer-2.0.so.0
bool LoadMixer(std::string* error = nullptr);
// Loading the library does not open the sound device; Mix_OpenAudio remains the caller's step.
const MixerFunctions& Mixer();

// Loading the library does not initialise it: TTF_Init still has to run before TTF_OpenFont, and
// fonts are to be closed before TTF_Quit.
struct TtfFunctions {
    decltype(&::TTF_CloseFont) TTF_CloseFont = nullptr;
    decltype(&::TTF_Init) TTF_Init = nullptr;
    decltype(&::TTF_OpenFont) TTF_OpenFont = nullptr;
    decltype(&::TTF_Quit) TTF_Quit = nullptr;
    decltype(&::TTF_RenderUTF8_Blended_Wrapped) TTF_RenderUTF8_Blended_Wrapped = nullptr;
    decltype(&::TTF_SetFontWrappedAlign) TTF_SetFontWrappedAlign = nullptr;
};
// libSDL2_ttf-2.0.so.0
bool LoadTtf(std::string* error = nullptr);
// Ends the process if the font library is absent, even when SDL itself loaded, since each library
// is judged on its own.
const TtfFunctions& Ttf();

// EGL's handle and constant types come from the EGL headers at compile time; only the functions
// are looked up at run time.
struct EglFunctions {
    decltype(&::eglBindAPI) eglBindAPI = nullptr;
    decltype(&::eglChooseConfig) eglChooseConfig = nullptr;
    decltype(&::eglCreateContext) eglCreateContext = nullptr;
    decltype(&::eglCreatePbufferSurface) eglCreatePbufferSurface = nullptr;
    decltype(&::eglDestroyContext) eglDestroyContext = nullptr;
    decltype(&::eglDestroySurface) eglDestroySurface = nullptr;
    decltype(&::eglGetDisplay) eglGetDisplay = nullptr;
    decltype(&::eglGetError) eglGetError = nullptr;
    // The route to what has no field here, such as the extension functions that eglext.h declares
    // types for.
    decltype(&::eglGetProcAddress) eglGetProcAddress = nullptr;
    decltype(&::eglInitialize) eglInitialize = nullptr;
    decltype(&::eglMakeCurrent) eglMakeCurrent = nullptr;
    decltype(&::eglQueryString) eglQueryString = nullptr;
    decltype(&::eglReleaseThread) eglReleaseThread = nullptr;
};
// libEGL.so.1
bool LoadEgl(std::string* error = nullptr);
// Gives back the table only; displays, contexts and surfaces are created and destroyed by the
// callers through it.
const EglFunctions& Egl();

}  // namespace platform::lazy

#ifndef TILLBROOK_LAZY_LIBRARIES_NO_MACROS
// The macros take no parameters, so they replace the bare name: a call works as before, and so
// does passing the function as a pointer. The name inside the replacement is not expanded again,
// which is what lets the field share it. The outer parentheses keep the whole expression together
// before the argument list. A call written with a leading ::, as in ::SDL_GetError(), would no
// longer compile.
#define SDL_BuildAudioCVT (::platform::lazy::Sdl().SDL_BuildAudioCVT)
#define SDL_ConvertAudio (::platform::lazy::Sdl().SDL_ConvertAudio)
#define SDL_ConvertSurfaceFormat (::platform::lazy::Sdl().SDL_ConvertSurfaceFormat)
#define SDL_CreateWindow (::platform::lazy::Sdl().SDL_CreateWindow)
#define SDL_DestroyWindow (::platform::lazy::Sdl().SDL_DestroyWindow)
#define SDL_DisableScreenSaver (::platform::lazy::Sdl().SDL_DisableScreenSaver)
#define SDL_EnableScreenSaver (::platform::lazy::Sdl().SDL_EnableScreenSaver)
#define SDL_FreeSurface (::platform::lazy::Sdl().SDL_FreeSurface)
#define SDL_GL_CreateContext (::platform::lazy::Sdl().SDL_GL_CreateContext)
#define SDL_GL_DeleteContext (::platform::lazy::Sdl().SDL_GL_DeleteContext)
#define SDL_GL_GetDrawableSize (::platform::lazy::Sdl().SDL_GL_GetDrawableSize)
#define SDL_GL_GetProcAddress (::platform::lazy::Sdl().SDL_GL_GetProcAddress)
#define SDL_GL_MakeCurrent (::platform::lazy::Sdl().SDL_GL_MakeCurrent)
#define SDL_GL_SetAttribute (::platform::lazy::Sdl().SDL_GL_SetAttribute)
#define SDL_GL_SetSwapInterval (::platform::lazy::Sdl().SDL_GL_SetSwapInterval)
#define SDL_GL_SwapWindow (::platform::lazy::Sdl().SDL_GL_SwapWindow)
#define SDL_GameControllerClose (::platform::lazy::Sdl().SDL_GameControllerClose)
#define SDL_GameControllerFromInstanceID (::platform::lazy::Sdl().SDL_GameControllerFromInstanceID)
#define SDL_GameControllerOpen (::platform::lazy::Sdl().SDL_GameControllerOpen)
#define SDL_GetCurrentVideoDriver (::platform::lazy::Sdl().SDL_GetCurrentVideoDriver)
// SDL_mixer and SDL_ttf define Mix_GetError and TTF_GetError as SDL_GetError, so those names also
// end up in the SDL table.
#define SDL_GetError (::platform::lazy::Sdl().SDL_GetError)
#define SDL_GetHint (::platform::lazy::Sdl().SDL_GetHint)
#define SDL_GetWindowSize (::platform::lazy::Sdl().SDL_GetWindowSize)
#define SDL_InitSubSystem (::platform::lazy::Sdl().SDL_InitSubSystem)
#define SDL_LockSurface (::platform::lazy::Sdl().SDL_LockSurface)
#define SDL_PauseAudio (::platform::lazy::Sdl().SDL_PauseAudio)
#define SDL_PollEvent (::platform::lazy::Sdl().SDL_PollEvent)
#define SDL_QuitSubSystem (::platform::lazy::Sdl().SDL_QuitSubSystem)
#define SDL_SetWindowMinimumSize (::platform::lazy::Sdl().SDL_SetWindowMinimumSize)
#define SDL_SetWindowSize (::platform::lazy::Sdl().SDL_SetWindowSize)
#define SDL_SetWindowTitle (::platform::lazy::Sdl().SDL_SetWindowTitle)
#define SDL_UnlockSurface (::platform::lazy::Sdl().SDL_UnlockSurface)
#define SDL_WasInit (::platform::lazy::Sdl().SDL_WasInit)
// From here the names go to Mixer(), so the first of them to run opens SDL_mixer; a name paired
// with the wrong accessor would not compile, as the other structs lack the field.
#define Mix_AllocateChannels (::platform::lazy::Mixer().Mix_AllocateChannels)
#define Mix_CloseAudio (::platform::lazy::Mixer().Mix_CloseAudio)
#define Mix_FreeChunk (::platform::lazy::Mixer().Mix_FreeChunk)
#define Mix_HaltChannel (::platform::lazy::Mixer().Mix_HaltChannel)
#define Mix_OpenAudio (::platform::lazy::Mixer().Mix_OpenAudio)
#define Mix_Pause (::platform::lazy::Mixer().Mix_Pause)
#define Mix_Paused (::platform::lazy::Mixer().Mix_Paused)
#define Mix_PlayChannel (::platform::lazy::Mixer().Mix_PlayChannel)
#define Mix_Playing (::platform::lazy::Mixer().Mix_Playing)
#define Mix_QuerySpec (::platform::lazy::Mixer().Mix_QuerySpec)
#define Mix_QuickLoad_RAW (::platform::lazy::Mixer().Mix_QuickLoad_RAW)
#define Mix_Resume (::platform::lazy::Mixer().Mix_Resume)
#define Mix_Volume (::platform::lazy::Mixer().Mix_Volume)
#define TTF_CloseFont (::platform::lazy::Ttf().TTF_CloseFont)
#define TTF_Init (::platform::lazy::Ttf().TTF_Init)
#define TTF_OpenFont (::platform::lazy::Ttf().TTF_OpenFont)
#define TTF_Quit (::platform::lazy::Ttf().TTF_Quit)
#define TTF_RenderUTF8_Blended_Wrapped (::platform::lazy::Ttf().TTF_RenderUTF8_Blended_Wrapped)
#define TTF_SetFontWrappedAlign (::platform::lazy::Ttf().TTF_SetFontWrappedAlign)
// EGL names exist as macros only in the native branch, in step with EglFunctions above.
#define eglBindAPI (::platform::lazy::Egl().eglBindAPI)
#define eglChooseConfig (::platform::lazy::Egl().eglChooseConfig)
#define eglCreateContext (::platform::lazy::Egl().eglCreateContext)
#define eglCreatePbufferSurface (::platform::lazy::Egl().eglCreatePbufferSurface)
#define eglDestroyContext (::platform::lazy::Egl().eglDestroyContext)
#define eglDestroySurface (::platform::lazy::Egl().eglDestroySurface)
#define eglGetDisplay (::platform::lazy::Egl().eglGetDisplay)
#define eglGetError (::platform::lazy::Egl().eglGetError)
#define eglGetProcAddress (::platform::lazy::Egl().eglGetProcAddress)
#define eglInitialize (::platform::lazy::Egl().eglInitialize)
#define eglMakeCurrent (::platform::lazy::Egl().eglMakeCurrent)
#define eglQueryString (::platform::lazy::Egl().eglQueryString)
#define eglReleaseThread (::platform::lazy::Egl().eglReleaseThread)
#endif
#endif  // __EMSCRIPTEN__

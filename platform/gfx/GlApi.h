/*
 * Holds one list of GL functions and the struct of function pointers generated from it. The list
 * is a macro that takes another macro: GlApi applies it once to declare its members, and Load
 * applies it again to fill them, so the declared and the loaded set cannot drift apart. Load must
 * succeed before a member is called. Drawing code then reaches GL through the members, as in
 * gl.Clear(...).
 */
#pragma once
// The OpenGL entry points the renderer uses, looked up once through a loader
// (eglGetProcAddress, SDL_GL_GetProcAddress) rather than linked: the same code then runs on a
// window's context, an offscreen one, or an OpenGL ES 3.0 driver, and nothing here ties the
// process to one GL library. Only calls that OpenGL ES 3.0 also has are listed.

#include <GL/glcorearb.h>

#include <string>

namespace platform::gfx {

// Each row gives the pointer type from glcorearb.h and the function's name without its "gl"
// prefix. The type must belong to that very function, because Load casts the looked-up address to
// it without a check. Each listed function is required: a context that lacks one makes Load fail,
// so an optional function does not belong here. The order of rows decides which missing name is
// reported first. A new row needs the trailing backslash unless it is the last one, and nothing
// may follow that backslash.
#define TB_GL_FUNCTIONS(X)                                                     \
    X(PFNGLGETERRORPROC, GetError)                                             \
    X(PFNGLGETSTRINGPROC, GetString)                                           \
    X(PFNGLVIEWPORTPROC, Viewport)                                             \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                         \
    X(PFNGLCLEARPROC, Clear)                                                   \
    X(PFNGLENABLEPROC, Enable)                                                 \
    X(PFNGLDISABLEPROC, Disable)                                               \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                           \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                           \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                           \
    X(PFNGLFINISHPROC, Finish)                                                 \
    X(PFNGLCREATESHADERPROC, CreateShader)                                     \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                     \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                   \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                       \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                             \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                     \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                   \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                     \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                       \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                           \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                   \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                         \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                         \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                           \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                           \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                           \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                           \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                             \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                         \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                   \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                         \
    X(PFNGLBUFFERDATAPROC, BufferData)                                         \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                   \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                               \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                         \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                               \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                       \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                         \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                     \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                       \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                 \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                       \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                         \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                   \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                   \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                   \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                       \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                         \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                               \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                         \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                               \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                             \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                       \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                             \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                       \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)               \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                 \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                     \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample) \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                               \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                       \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                         \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                       \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                   \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                           \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)

// The members are plain pointers, null until Load fills them, and calling one before that
// dereferences null. After a failed Load the members listed before the missing one are set, the
// missing one is null, and those after it keep their earlier value. A pointer that is not null
// does not prove that a context is current, since some loaders return addresses without one;
// GlDevice::Init therefore asks for the version string as well.
struct GlApi {
// Turns the row X(PFNGLCLEARPROC, Clear) into the member `PFNGLCLEARPROC Clear = nullptr;`. The
// helper is undefined right after use, so it does not leak into files that include this header.
#define TB_GL_MEMBER(type, name) type name = nullptr;
    TB_GL_FUNCTIONS(TB_GL_MEMBER)
#undef TB_GL_MEMBER

    // Fills every entry; false with the first missing name in *error.
    bool Load(void* (*getProc)(const char* name), std::string* error);
};

}  // namespace platform::gfx

/*
 * Fills the table of GL function pointers by asking the loader for each listed name, stopping at
 * the first that is missing.
 */
#include "platform/gfx/GlApi.h"

namespace platform::gfx {

bool GlApi::Load(void* (*getProc)(const char* name), std::string* error) {
    if (!getProc) {
        if (error) *error = "no GL entry point loader";
        return false;
    }
// The entry Viewport is looked up as "glViewport" and cast to its listed type.
#define TB_GL_LOAD(type, name)                                               \
    name = reinterpret_cast<type>(getProc("gl" #name));                      \
    if (!name) {                                                             \
        if (error) *error = "the GL context lacks the entry point gl" #name; \
        return false;                                                        \
    }
    TB_GL_FUNCTIONS(TB_GL_LOAD)
#undef TB_GL_LOAD
    return true;
}

}  // namespace platform::gfx

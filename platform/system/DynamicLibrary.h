#pragma once
// What the libraries opened at first use share: opening one with dlopen, looking its
// functions up by name, and keeping the answer of the first attempt.

#include <dlfcn.h>

#include <string>

namespace platform::dynlib {

// Opens `file` with dlopen's `flags` and fills `out` through `fill`; false with the reason
// when the library or one of its names is missing.
template <class Functions>
bool Open(const char* file, int flags, Functions& out,
          bool (*fill)(void*, Functions&, std::string&), std::string& why) {
    void* handle = dlopen(file, flags);
    if (!handle) {
        const char* e = dlerror();
        why = e ? e : std::string("cannot load ") + file;
        return false;
    }
    return fill(handle, out, why);
}

// Looks `name` up into `out`; false with "missing <name>" (and " in <file>" when given).
template <class F>
bool Find(void* handle, const char* name, F& out, std::string& why, const char* file = nullptr) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (!out) why = std::string("missing ") + name + (file ? std::string(" in ") + file : "");
    return out != nullptr;
}

// One library: loaded at the first ask, the answer kept.
template <class Functions>
struct Library {
    bool tried = false, ok = false;
    std::string why;
    Functions functions;
};

}  // namespace platform::dynlib

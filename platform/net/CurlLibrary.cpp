#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

namespace platform::curl {

namespace {

constexpr const char* kLibraryFile = "libcurl.so.4";

template <class F>
bool Find(void* handle, const char* name, F& out, std::string& why) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (!out) why = std::string("missing ") + name + " in " + kLibraryFile;
    return out != nullptr;
}

bool Fill(void* h, Functions& f, std::string& why) {
    return Find(h, "curl_global_init_mem", f.curl_global_init_mem, why) &&
           Find(h, "curl_easy_init", f.curl_easy_init, why) &&
           Find(h, "curl_easy_setopt", f.curl_easy_setopt, why) &&
           Find(h, "curl_easy_getinfo", f.curl_easy_getinfo, why) &&
           Find(h, "curl_easy_cleanup", f.curl_easy_cleanup, why) &&
           Find(h, "curl_easy_strerror", f.curl_easy_strerror, why) &&
           Find(h, "curl_multi_init", f.curl_multi_init, why) &&
           Find(h, "curl_multi_cleanup", f.curl_multi_cleanup, why) &&
           Find(h, "curl_multi_add_handle", f.curl_multi_add_handle, why) &&
           Find(h, "curl_multi_remove_handle", f.curl_multi_remove_handle, why) &&
           Find(h, "curl_multi_perform", f.curl_multi_perform, why) &&
           Find(h, "curl_multi_poll", f.curl_multi_poll, why) &&
           Find(h, "curl_multi_info_read", f.curl_multi_info_read, why);
}

struct Library {
    bool tried = false, ok = false;
    std::string why;
    Functions functions;
};

}  // namespace

const Functions* Load(std::string* error) {
    static Library library;
    if (!library.tried) {
        library.tried = true;
        if (void* handle = dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL)) {
            library.ok = Fill(handle, library.functions, library.why);
        } else {
            const char* e = dlerror();
            library.why = e ? e : std::string("cannot load ") + kLibraryFile;
        }
    }
    if (!library.ok && error) *error = library.why;
    return library.ok ? &library.functions : nullptr;
}

}  // namespace platform::curl

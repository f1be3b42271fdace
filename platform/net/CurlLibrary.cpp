/*
 * Opens libcurl at run time and fills a table of its functions, all or nothing. Load keeps the
 * table, or the reason for failing, in a static for the life of the process.
 */
#include "platform/net/CurlLibrary.h"

#include "platform/system/DynamicLibrary.h"

namespace platform::curl {

namespace {

constexpr const char* kLibraryFile = "libcurl.so.4";

template <class F>
bool Find(void* handle, const char* name, F& out, std::string& why) {
    return dynlib::Find(handle, name, out, why, kLibraryFile);
}

// Stops at the first function not found, leaving the later pointers null. A function added to
// Functions needs its line here too, or Load succeeds with that pointer still null.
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

}  // namespace

const Functions* Load(std::string* error) {
    static dynlib::Library<Functions> library;
    if (!library.tried) {
        // Set before opening, so a failure is remembered rather than tried again.
        library.tried = true;
        // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps
        // libcurl's symbols from resolving those of libraries loaded afterwards.
        library.ok = dynlib::Open(kLibraryFile, RTLD_NOW | RTLD_LOCAL, library.functions, &Fill,
                                  library.why);
    }
    if (!library.ok && error) *error = library.why;
    return library.ok ? &library.functions : nullptr;
}

}  // namespace platform::curl

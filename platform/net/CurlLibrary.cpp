#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <thread>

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
    std::mutex mutex;
    std::thread loader;
    bool started = false, joined = false, ok = false;
    std::string why;
    Functions functions;

    void Load(void (*setUp)(const Functions&)) {
        void* handle = dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = dlerror();
            why = e ? e : std::string("cannot load ") + kLibraryFile;
            return;
        }
        ok = Fill(handle, functions, why);
        if (ok && setUp) setUp(functions);
    }

    // A load still running at exit finishes before the process tears down what it uses.
    ~Library() {
        if (loader.joinable()) loader.join();
    }
};

Library& TheLibrary() {
    static Library library;
    return library;
}

}  // namespace

void StartLoading(void (*setUp)(const Functions&)) {
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> lock(library.mutex);
    if (library.started) return;
    library.started = true;
    try {
        library.loader = std::thread([&library, setUp] { library.Load(setUp); });
    } catch (const std::system_error&) {  // no thread to spare: load it here
        library.Load(setUp);
    }
}

const Functions* Loaded(std::string* error) {
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> lock(library.mutex);
    if (!library.started) {
        library.started = true;
        library.Load(nullptr);
    }
    if (!library.joined) {
        if (library.loader.joinable()) library.loader.join();
        library.joined = true;
    }
    if (!library.ok && error) *error = library.why;
    return library.ok ? &library.functions : nullptr;
}

}  // namespace platform::curl

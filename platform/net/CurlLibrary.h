#pragma once
// libcurl, opened with dlopen at the first transfer rather than linked: it and what it pulls
// in (TLS, Kerberos, LDAP, compression; about thirty libraries) were most of a headless
// start's time before main, and a run that makes no request never maps them. Include this
// instead of <curl/curl.h>: each curl function is then a call through a pointer looked up
// once.

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <string>

namespace platform::curl {

struct Functions {
    decltype(&::curl_global_init_mem) curl_global_init_mem = nullptr;
    decltype(&::curl_easy_init) curl_easy_init = nullptr;
    decltype(&::curl_easy_setopt) curl_easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) curl_easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) curl_easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) curl_easy_strerror = nullptr;
    decltype(&::curl_multi_init) curl_multi_init = nullptr;
    decltype(&::curl_multi_cleanup) curl_multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) curl_multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) curl_multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) curl_multi_perform = nullptr;
    decltype(&::curl_multi_poll) curl_multi_poll = nullptr;
    decltype(&::curl_multi_info_read) curl_multi_info_read = nullptr;
};

// Opens libcurl at the first call and looks its functions up; later calls return the same
// answer. Null when it cannot be opened (`error` then says why).
const Functions* Load(std::string* error = nullptr);

}  // namespace platform::curl

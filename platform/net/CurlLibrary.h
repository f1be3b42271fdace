#pragma once
// libcurl, opened with dlopen rather than linked: it and what it pulls in (TLS, Kerberos, LDAP,
// compression; about thirty libraries) were most of a headless start's time before main.
// Loading starts on a thread of its own when the HTTP client is made and runs beside the
// store and the first scene; the first transfer waits for it. Include this instead of
// <curl/curl.h>: each curl function is then a call through a pointer looked up once.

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

// Runs `setUp` once the library is open, on the loading thread (the client's global set-up
// and multi handle), and returns at once. Later calls do nothing.
void StartLoading(void (*setUp)(const Functions&));
// Waits for the load begun by StartLoading (beginning it without a set-up when none was);
// the functions, or null when libcurl could not be opened (`error` then says why, once).
const Functions* Loaded(std::string* error = nullptr);

}  // namespace platform::curl

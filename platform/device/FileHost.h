#pragma once
// The plugins' file host: the base URL that documents and icons are fetched from (the
// setting PluginFileHostBase), and its `${fileHost}` placeholder in scene strings.
//
// The setting "embedded" (the default) makes the app serve the package's filehost/ folder
// itself: an HTTP server on 127.0.0.1 at a free port, on its own thread, serving regular
// files under that folder only (no listing, nothing outside it, 404 otherwise) and
// `/connectivity`, which answers 204. Any other setting is the base URL itself, an http(s)
// URL ending in "/". Main thread only (the server's own thread touches none of this).
// Its answers come on the server's thread whenever they are ready; a headless run still sees
// each at a fixed frame, through the HTTP client's HttpDelivery::NextFrame. The server
// (LoopbackFileServer) polls every connection from that one thread and closes one that sends
// no request within 1 s or stalls reading or writing; idle connections therefore never
// starve a real fetch.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class FileHost {
public:
    static constexpr std::string_view kEmbedded = "embedded";
    static constexpr std::string_view kPlaceholder = "${fileHost}";

    // "embedded" or an http(s) URL ending in "/".
    static bool IsValidSetting(std::string_view setting);
    // Sets PluginFileHostBase; when "embedded" starts the server (serving `root`, default
    // PackageRoot()/filehost) unless it already runs there. False, with a one-line error,
    // when the setting is invalid or the server cannot start.
    static bool Install(std::string_view setting, std::string* error = nullptr,
                        std::filesystem::path root = {});
    // The base URL, ending in "/": the setting, or the embedded server's
    // "http://127.0.0.1:<port>/" (started on first use when nothing was installed). Empty
    // when the embedded server could not start.
    static std::string BaseUrl();
    // `text` with every `${fileHost}` replaced by BaseUrl().
    static std::string Substitute(std::string_view text);
    // The embedded server's port, 0 when it is not running.
    static int Port();
    // Stops the embedded server (also done at process exit).
    static void Stop();
};

}  // namespace platform

#pragma once
// The embedded file host's HTTP server: 127.0.0.1 at a free port, one thread polling every
// connection, so a connection that idles or stalls holds no worker and never delays another.
// It answers GET and HEAD with one response a connection (then closes it): `/connectivity`
// with 204, a regular file under its folder with 200 (nothing outside it, through `..`,
// escapes or a symbolic link; no folder listings), anything else with 404. A connection
// that sends no complete request head within 1 s, or stops reading its answer for 2 s, is
// closed. Plain sockets: a headless start maps no HTTP or TLS library for it.

#include <filesystem>
#include <string>
#include <thread>

namespace platform {

class LoopbackFileServer {
public:
    explicit LoopbackFileServer(std::filesystem::path root);
    ~LoopbackFileServer();
    LoopbackFileServer(const LoopbackFileServer&) = delete;
    LoopbackFileServer& operator=(const LoopbackFileServer&) = delete;

    // Listens and starts serving; false with a one-line error when it cannot listen.
    bool Start(std::string* error);
    // Closes every connection and the listening socket; waits for the thread.
    void Stop();

    int Port() const { return port_; }
    const std::filesystem::path& Root() const { return root_; }

private:
    void Serve();

    std::filesystem::path root_;
    std::thread thread_;
    int listener_ = -1;
    int wake_ = -1;  // eventfd: the stop
    int port_ = 0;
};

}  // namespace platform

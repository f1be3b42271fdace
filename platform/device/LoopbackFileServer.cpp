/*
 * Serves files over HTTP on the loopback address from one background thread. Start opens the
 * listening socket and an eventfd, then launches Serve, whose poll loop takes each Connection from
 * Reading through Writing to Draining. Once a request head is complete, Answer decodes its path,
 * resolves it under the root and builds the whole response as one string. No lock guards the
 * members: Start sets the descriptors before the thread exists, and Stop signals the eventfd and
 * joins the thread before it closes them.
 */
#include "platform/device/LoopbackFileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// 16 << 20 is 16777216 bytes. Answer holds a whole file in memory for each connection, so this
// bounds that cost; a larger file gets 404.
constexpr uintmax_t kMaxServedBytes = uintmax_t{16} << 20;
// Applies to the offset of the blank line that ends the head, or to the bytes buffered while none
// has come; past it the answer is 400.
constexpr size_t kMaxHeadBytes = 8 * 1024;
// Open connections at once; past this the listener waits, further clients in its backlog.
constexpr size_t kMaxConnections = 1000;
constexpr int kBacklog = 512;
// A connection whose request head is not complete within this of its last byte is closed;
// so is one that stops reading its answer, or (after its answer) keeps sending.
constexpr auto kReadIdle = std::chrono::seconds(1);
// Renewed whenever send() makes progress, so a slow but steady reader keeps its connection.
constexpr auto kWriteIdle = std::chrono::seconds(2);
constexpr auto kDrainIdle = std::chrono::seconds(1);
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

// The match is exact and case-sensitive: "a.png" gives image/png, while "a.PNG" falls through to
// application/octet-stream.
const char* ContentType(const fs::path& file) {
    static constexpr std::pair<std::string_view, const char*> kTypes[] = {
        {".json", "application/json"}, {".png", "image/png"},   {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},       {".txt", "text/plain"},  {".md", "text/markdown"},
        {".html", "text/html"},        {".webp", "image/webp"},
    };
    const std::string ext = file.extension().string();
    for (const auto& [suffix, type] : kTypes)
        if (ext == suffix) return type;
    return "application/octet-stream";
}

// True when `path` is `root` itself or lies below it (both canonical).
bool IsInside(const fs::path& path, const fs::path& root) {
    // Compares whole path components, not characters, so with root /srv/files the path
    // /srv/files2/a is outside although its text starts the same.
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r) return false;
    return true;
}

// The regular file under `root` that a (decoded) request path names, or an empty path.
fs::path Resolve(const fs::path& root, const std::string& requestPath) {
    // The size test refuses "" and "/", which name no file.
    if (requestPath.size() < 2 || requestPath.front() != '/') return {};
    const std::string relative = requestPath.substr(1);
    // An escape can decode to a NUL, which would cut the path short in the system calls below.
    if (relative.find('\0') != std::string::npos || relative.find('\\') != std::string::npos)
        return {};
    const fs::path rel(relative);
    // "//etc/x" leaves "/etc/x" here, and joining an absolute path with operator/ would discard
    // the root.
    if (rel.is_absolute()) return {};
    std::error_code ec;
    // Symbolic links are followed before the check, so one pointing outside is refused.
    const fs::path file = fs::canonical(root / rel, ec);
    // canonical() fails for a name that does not exist and has already folded any "..", so the
    // containment test sees the real location.
    if (ec || !IsInside(file, root) || file == root) return {};
    if (!fs::is_regular_file(file, ec) || ec) return {};
    return file;
}

// Returns -1 for a character that is no hex digit, which DecodedPath takes as "not an escape".
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The target's path, its query dropped and its %XX escapes decoded (a stray % kept as is).
std::string DecodedPath(std::string_view target) {
    // The query goes before decoding, so an escaped %3F stays part of the path. Without a '?',
    // find() gives npos and substr keeps everything.
    target = target.substr(0, target.find('?'));
    std::string out;
    out.reserve(target.size());
    for (size_t i = 0; i < target.size(); ++i) {
        const int hi = target[i] == '%' && i + 2 < target.size() ? HexDigit(target[i + 1]) : -1;
        const int lo = hi >= 0 ? HexDigit(target[i + 2]) : -1;
        if (lo >= 0) {
            // "%2e" gives 2 * 16 + 14 = 46, a '.'. The output is not scanned again, so "%252e"
            // ends as the text "%2e".
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(target[i]);
        }
    }
    return out;
}

// Content-Length states the body's size even when withBody is false, as a HEAD answer needs. A 204
// carries neither length nor body.
std::string Response(int status, const char* type, const std::string& body, bool withBody) {
    const char* reason = status == 200   ? "OK"
                         : status == 204 ? "No Content"
                         : status == 404 ? "Not Found"
                                         : "Bad Request";
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    if (status != 204) {
        out += "Content-Type: ";
        out += type;
        out += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    }
    out += "Connection: close\r\n\r\n";
    if (withBody && status != 204) out += body;
    return out;
}

// The answer to one complete request head.
std::string Answer(const fs::path& root, std::string_view head) {
    // Serve passes the head with the line break of its last line, so this find succeeds even for a
    // request without header lines.
    const std::string_view line = head.substr(0, head.find("\r\n"));
    const size_t methodEnd = line.find(' ');
    const size_t targetEnd = methodEnd == std::string_view::npos ? std::string_view::npos
                                                                 : line.find(' ', methodEnd + 1);
    if (targetEnd == std::string_view::npos || !line.substr(targetEnd + 1).starts_with("HTTP/1."))
        return Response(400, "text/plain", "bad request\n", true);
    const std::string_view method = line.substr(0, methodEnd);
    const bool head_only = method == "HEAD";
    const std::string path = DecodedPath(line.substr(methodEnd + 1, targetEnd - methodEnd - 1));
    if (method != "GET" && !head_only) return Response(404, "text/plain", "not found\n", true);
    // Decided before the disk is looked at, so a file of this name under the root is never served.
    if (path == "/connectivity") return Response(204, "", {}, false);

    const fs::path file = Resolve(root, path);
    std::error_code ec;
    const uintmax_t size = file.empty() ? 0 : fs::file_size(file, ec);
    std::ifstream in;
    if (!file.empty() && !ec && size <= kMaxServedBytes) in.open(file, std::ios::binary);
    // One exit for an unresolved name, a failed size query, a file over the limit and a failed
    // open: in the first three the stream was never opened.
    if (!in.is_open() || !in) return Response(404, "text/plain", "not found\n", !head_only);
    std::string body(static_cast<size_t>(size), '\0');
    in.read(body.data(), static_cast<std::streamsize>(body.size()));
    // If the file shrank after file_size, the body is cut to what was read, so Content-Length
    // still matches the bytes sent.
    body.resize(static_cast<size_t>(in.gcount()));
    return Response(200, ContentType(file), body, !head_only);
}

// One client's state. An fd of -1 marks a closed entry that waits for removal; there is no
// destructor, so Serve must close the descriptor itself.
struct Connection {
    enum class Phase { Reading, Writing, Draining };
    int fd = -1;
    Phase phase = Phase::Reading;
    std::string in;
    std::string out;
    size_t sent = 0;
    Clock::time_point deadline;
};

}  // namespace

// The root is stored as given, and IsInside compares canonical paths with it, so the caller must
// pass a canonical one.
LoopbackFileServer::LoopbackFileServer(fs::path root) : root_(std::move(root)) {}

// A std::thread destroyed while joinable ends the process, so the thread is joined first.
LoopbackFileServer::~LoopbackFileServer() {
    Stop();
}

// Expects a stopped server, since it overwrites both descriptors. The socket listens before the
// thread starts, so a client may connect as soon as this returns true. Each failure goes through
// `fail`, which puts the members back to their stopped values.
bool LoopbackFileServer::Start(std::string* error) {
    auto fail = [&] {
        if (listener_ >= 0) ::close(listener_);
        if (wake_ >= 0) ::close(wake_);
        listener_ = wake_ = -1;
        port_ = 0;
        if (error) *error = "the file host cannot listen on 127.0.0.1";
        return false;
    };
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return fail();
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below reads back which one.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, kBacklog) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return fail();
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0) return fail();
    port_ = ntohs(address.sin_port);
    try {
        thread_ = std::thread([this] { Serve(); });
    } catch (const std::system_error&) {
        return fail();
    }
    return true;
}

// Does nothing harmful when never started or already stopped. The write makes the eventfd
// readable, which ends the poll loop. The join must come before the closes, or the thread could
// poll a descriptor number that was already reused.
void LoopbackFileServer::Stop() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        (void)!::write(wake_, &one, sizeof one);
        thread_.join();
    }
    if (listener_ >= 0) ::close(listener_);
    if (wake_ >= 0) ::close(wake_);
    listener_ = wake_ = -1;
    port_ = 0;
}

// Slot 0 of `polled` is the eventfd, slot 1 the listener and slot i + 2 connection i. To keep that
// mapping, a round marks closed connections and erases them after the loop, and accepts new ones
// last.
void LoopbackFileServer::Serve() {
    std::vector<Connection> connections;
    std::vector<pollfd> polled;
    // Out of descriptors: the listener stays readable, so it is left alone for a while
    // rather than polled in a busy loop.
    Clock::time_point acceptPausedUntil;
    auto close = [](Connection& c) {
        ::close(c.fd);
        c.fd = -1;
    };
    for (;;) {
        polled.clear();
        polled.push_back({wake_, POLLIN, 0});
        const Clock::time_point before = Clock::now();
        const bool room = connections.size() < kMaxConnections && before >= acceptPausedUntil;
        // poll() ignores a negative descriptor and reports no events for it, so the slot stays in
        // place while accepting is off.
        polled.push_back({room ? listener_ : -1, POLLIN, 0});
        Clock::time_point next = before + std::chrono::seconds(10);
        if (before < acceptPausedUntil) next = acceptPausedUntil;
        for (const Connection& c : connections) {
            polled.push_back(
                {c.fd, static_cast<short>(c.phase == Connection::Phase::Writing ? POLLOUT : POLLIN),
                 0});
            next = std::min(next, c.deadline);
        }
        // Rounded up, because rounding down would wake just before the deadline and spin with zero
        // waits.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
        if (::poll(polled.data(), polled.size(), static_cast<int>(std::max<int64_t>(wait, 0))) <
                0 &&
            errno != EINTR)
            break;
        if (polled[0].revents) break;  // stopped

        const Clock::time_point now = Clock::now();
        for (size_t i = 0; i < connections.size(); ++i) {
            Connection& c = connections[i];
            const short events = polled[i + 2].revents;
            // These events come without being asked for and mean that the descriptor is of no more
            // use.
            if (events & (POLLERR | POLLNVAL)) {
                close(c);
                continue;
            }
            if (c.phase == Connection::Phase::Writing && (events & (POLLOUT | POLLHUP))) {
                // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a
                // SIGPIPE that would end the process.
                const ssize_t n =
                    ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
                if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    close(c);
                    continue;
                }
                if (n > 0) {
                    c.sent += static_cast<size_t>(n);
                    c.deadline = now + kWriteIdle;
                }
                if (c.sent == c.out.size()) {
                    // Whatever the client still sends is read and dropped until it closes,
                    // so that closing never resets the connection under its answer.
                    ::shutdown(c.fd, SHUT_WR);
                    // Swapping with an empty string releases the buffer, where clear() would keep
                    // its capacity.
                    std::string().swap(c.out);
                    c.phase = Connection::Phase::Draining;
                    c.deadline = now + kDrainIdle;
                }
            } else if (c.phase != Connection::Phase::Writing && (events & (POLLIN | POLLHUP))) {
                char buffer[4096];
                const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                    close(c);
                    continue;
                }
                if (n < 0 || c.phase == Connection::Phase::Draining) continue;
                c.in.append(buffer, static_cast<size_t>(n));
                c.deadline = now + kReadIdle;
                const size_t end = c.in.find("\r\n\r\n");
                if (end == std::string::npos && c.in.size() <= kMaxHeadBytes) continue;
                // Bytes after the blank line are ignored. With "GET / HTTP/1.1\r\n\r\n" the blank
                // line is found at 14, and the first 16 characters go to Answer.
                c.out = end == std::string::npos || end > kMaxHeadBytes
                            ? Response(400, "text/plain", "bad request\n", true)
                            : Answer(root_, std::string_view(c.in).substr(0, end + 2));
                std::string().swap(c.in);
                c.phase = Connection::Phase::Writing;
                c.deadline = now + kWriteIdle;
            }
            if (c.fd >= 0 && now >= c.deadline) close(c);
        }
        std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });

        if (room && (polled[1].revents & POLLIN)) {
            // Accepts until the non-blocking listener has no more clients or the limit is reached;
            // the new connections are first polled in the next round.
            while (connections.size() < kMaxConnections) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) {
                    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                        acceptPausedUntil = now + kAcceptPause;
                    break;
                }
                Connection c;
                c.fd = fd;
                c.deadline = now + kReadIdle;
                connections.push_back(std::move(c));
            }
        }
    }
    for (Connection& c : connections) close(c);
}

}  // namespace platform

#include "platform/device/FileHost.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/core/Paths.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr uintmax_t kMaxServedBytes = uintmax_t{16} << 20;
// Connections served at once; each holds its thread until its request is answered or it
// times out.
constexpr size_t kWorkers = 8;
// Accepted connections waiting for a thread; past this the accept loop waits, and further
// clients wait in the kernel's backlog.
constexpr size_t kMaxWaiting = 512;
// A connection that sends no request within this is closed; so is one that stalls mid-request
// or stops reading the answer.
constexpr time_t kIdleSeconds = 1;
constexpr time_t kReadSeconds = 1;
constexpr time_t kWriteSeconds = 2;

// The server's connections, newest first: a connection that stays idle holds a thread only
// until its time-out, and a flood of them opened earlier never sits ahead of a fresh request.
class ConnectionQueue final : public httplib::TaskQueue {
public:
    ConnectionQueue() {
        for (size_t i = 0; i < kWorkers; ++i) threads_.emplace_back([this] { Work(); });
    }

    void enqueue(std::function<void()> fn) override {
        std::unique_lock<std::mutex> lock(mutex_);
        room_.wait(lock, [this] { return waiting_.size() < kMaxWaiting || shutdown_; });
        waiting_.push_back(std::move(fn));
        lock.unlock();
        ready_.notify_one();
    }

    // Every waiting connection still runs: it sees the server stopped and closes at once.
    void shutdown() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            shutdown_ = true;
        }
        ready_.notify_all();
        room_.notify_all();
        for (auto& t : threads_) t.join();
    }

private:
    void Work() {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return !waiting_.empty() || shutdown_; });
                if (waiting_.empty()) return;
                fn = std::move(waiting_.back());
                waiting_.pop_back();
            }
            room_.notify_one();
            fn();
        }
    }

    std::vector<std::thread> threads_;
    std::deque<std::function<void()>> waiting_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    bool shutdown_ = false;
};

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
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r) return false;
    return true;
}

// The regular file under `root` that a request path names, or an empty path.
fs::path Resolve(const fs::path& root, const std::string& requestPath) {
    if (requestPath.size() < 2 || requestPath.front() != '/') return {};
    const std::string relative = requestPath.substr(1);
    if (relative.find('\0') != std::string::npos || relative.find('\\') != std::string::npos)
        return {};
    const fs::path rel(relative);
    if (rel.is_absolute()) return {};
    std::error_code ec;
    // Symbolic links are followed before the check, so one pointing outside is refused.
    const fs::path file = fs::canonical(root / rel, ec);
    if (ec || !IsInside(file, root) || file == root) return {};
    if (!fs::is_regular_file(file, ec) || ec) return {};
    return file;
}

class EmbeddedServer {
public:
    explicit EmbeddedServer(fs::path root) : root_(std::move(root)) {}
    ~EmbeddedServer() { Stop(); }

    bool Start(std::string* error) {
        server_.new_task_queue = [] { return new ConnectionQueue(); };
        // One request per connection: a client's idle kept-alive connection would hold up
        // the stop at exit.
        server_.set_keep_alive_max_count(1);
        server_.set_keep_alive_timeout(kIdleSeconds);
        server_.set_read_timeout(kReadSeconds);
        server_.set_write_timeout(kWriteSeconds);
        server_.set_payload_max_length(64 * 1024);  // it is read from, never written to
        server_.Get("/connectivity",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Serve(req, res);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            port_ = 0;
            if (error) *error = "the file host cannot listen on 127.0.0.1";
            return false;
        }
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the accept loop runs would be lost; its start takes microseconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return true;
    }

    void Stop() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
        port_ = 0;
    }

    int Port() const { return port_; }
    const fs::path& Root() const { return root_; }

private:
    void Serve(const httplib::Request& req, httplib::Response& res) const {
        const fs::path file = Resolve(root_, req.path);
        std::error_code ec;
        const uintmax_t size = file.empty() ? 0 : fs::file_size(file, ec);
        std::ifstream in;
        if (!file.empty() && !ec && size <= kMaxServedBytes) in.open(file, std::ios::binary);
        if (!in.is_open() || !in) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        std::string body(static_cast<size_t>(size), '\0');
        in.read(body.data(), static_cast<std::streamsize>(body.size()));
        body.resize(static_cast<size_t>(in.gcount()));
        res.status = 200;
        res.set_content(std::move(body), ContentType(file));
    }

    fs::path root_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

struct FileHostState {
    std::string setting{FileHost::kEmbedded};
    std::unique_ptr<EmbeddedServer> server;
    bool failed = false;  // the embedded server could not start; not retried
};

FileHostState& State() {
    static FileHostState state;
    return state;
}

bool StartEmbedded(FileHostState& s, fs::path root, std::string* error) {
    if (root.empty()) root = PackageRoot() / "filehost";
    std::error_code ec;
    fs::path canonicalRoot = fs::weakly_canonical(fs::absolute(root, ec), ec);
    if (ec) canonicalRoot = root;
    if (s.server && s.server->Port() > 0 && s.server->Root() == canonicalRoot) return true;
    s.server.reset();
    auto server = std::make_unique<EmbeddedServer>(canonicalRoot);
    if (!server->Start(error)) {
        s.failed = true;
        return false;
    }
    s.failed = false;
    s.server = std::move(server);
    return true;
}

}  // namespace

bool FileHost::IsValidSetting(std::string_view setting) {
    if (setting == kEmbedded) return true;
    const bool scheme = setting.starts_with("http://") || setting.starts_with("https://");
    const size_t hostStart = setting.find("//") + 2;
    if (!scheme || setting.size() <= hostStart || setting[hostStart] == '/') return false;
    if (!setting.ends_with('/')) return false;
    for (char c : setting)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

bool FileHost::Install(std::string_view setting, std::string* error, fs::path root) {
    if (!IsValidSetting(setting)) {
        if (error) *error = "fileHostBase: expected \"embedded\" or an http(s) URL ending in /";
        return false;
    }
    FileHostState& s = State();
    s.setting.assign(setting);
    if (setting != kEmbedded) {
        s.server.reset();
        s.failed = false;
        return true;
    }
    return StartEmbedded(s, std::move(root), error);
}

std::string FileHost::BaseUrl() {
    FileHostState& s = State();
    if (s.setting != kEmbedded) return s.setting;
    if (!s.server && !s.failed) {
        std::string error;
        if (!StartEmbedded(s, {}, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    }
    if (!s.server) return {};
    return "http://127.0.0.1:" + std::to_string(s.server->Port()) + "/";
}

std::string FileHost::Substitute(std::string_view text) {
    std::string out;
    size_t at = text.find(kPlaceholder);
    if (at == std::string_view::npos) return std::string(text);
    const std::string base = BaseUrl();
    size_t from = 0;
    for (; at != std::string_view::npos; at = text.find(kPlaceholder, from)) {
        out.append(text.substr(from, at - from));
        out.append(base);
        from = at + kPlaceholder.size();
    }
    out.append(text.substr(from));
    return out;
}

int FileHost::Port() {
    FileHostState& s = State();
    return s.server ? s.server->Port() : 0;
}

void FileHost::Stop() {
    State().server.reset();
}

}  // namespace platform

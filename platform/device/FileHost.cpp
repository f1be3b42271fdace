/*
 * Supplies the base address that replaces a placeholder in texts: either a configured URL or that
 * of a loopback server run in this process. Install picks the mode and starts the server at once;
 * otherwise BaseUrl starts it on first need. Both share one state, in which a failed start is
 * remembered.
 */
#include "platform/device/FileHost.h"

#include <cstdio>
#include <memory>

#include "platform/core/Paths.h"
#include "platform/device/LoopbackFileServer.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

struct FileHostState {
    std::string setting{FileHost::kEmbedded};
    std::unique_ptr<LoopbackFileServer> server;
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
    // A server already running on this root is kept, so addresses handed out earlier stay good.
    // Otherwise the old one is destroyed first, and a failed start leaves none.
    if (s.server && s.server->Port() > 0 && s.server->Root() == canonicalRoot) return true;
    s.server.reset();
    auto server = std::make_unique<LoopbackFileServer>(canonicalRoot);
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
    // After a failure only another Install tries again; until then the base is empty.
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
    // Fetched only once a placeholder is found, since this call may start the server. With an
    // empty base the placeholders simply vanish.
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
    // In embedded mode the next BaseUrl starts a server again, on the default root.
    State().server.reset();
}

}  // namespace platform

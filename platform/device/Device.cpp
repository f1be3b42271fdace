/*
 * Holds the device settings in one lazily created state object and decides what happens to an
 * address the game wants opened. OpenURL first refuses anything but plain web or store addresses,
 * then either records the address (headless) or hands it to the page or to a child process. The
 * remaining calls read or write the same state, without locking.
 */
#include "platform/device/Device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;
#ifdef __EMSCRIPTEN__
extern "C" void tillbrook_open_url(const char* url);  // web/library.js
#endif

namespace platform {

namespace {

struct DeviceState {
    std::string packageId{Device::kDefaultPackageIdentifier};
    bool headless = true;
    std::vector<std::string> opened;
    std::vector<pid_t> children;  // xdg-open processes not reaped yet
    int screenWidth = 1280;
    int screenHeight = 720;
    bool neverSleep = false;
    bool cursorLocked = false;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Addresses the system may open: web pages and store pages. Nothing that names a local file
// or a program, since the address may come from a downloaded document.
bool IsOpenableUrl(std::string_view url) {
    static constexpr std::string_view kSchemes[] = {"http://", "https://", "market://"};
    bool schemeOk = false;
    for (std::string_view scheme : kSchemes)
        if (url.size() > scheme.size() &&
            std::equal(scheme.begin(), scheme.end(), url.begin(),
                       [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b + 32 : b); }))
            schemeOk = true;
    if (!schemeOk) return false;
    return std::none_of(url.begin(), url.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

[[maybe_unused]] void ReapChildren(DeviceState& s) {
    // With WNOHANG, waitpid gives 0 while the child still runs, its pid once it has exited, and -1
    // when it cannot be waited for. Only running children stay listed; collecting the others keeps
    // finished processes from lingering as zombies.
    std::erase_if(s.children, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

}  // namespace

std::string_view Device::PackageIdentifier() {
    // A view into the stored string, so setting another identifier may leave it dangling.
    return State().packageId;
}

bool Device::PackageIdentifier(std::string_view id) {
    if (!IsValidPackageIdentifier(id)) return false;
    State().packageId.assign(id);
    return true;
}

bool Device::IsValidPackageIdentifier(std::string_view id) {
    if (id.empty() || id.size() > 255) return false;
    int segments = 0;
    size_t start = 0;
    // Takes one dot-separated segment per pass. "com.halvo.tillbrook" gives three; "game" gives
    // one and fails the final test. In "com." the second pass starts at the end of the string,
    // finds an empty segment and fails.
    for (;;) {
        const size_t dot = id.find('.', start);
        const std::string_view segment =
            id.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (segment.empty() || !IsLetter(segment.front())) return false;
        for (char c : segment)
            if (!IsLetter(c) && !IsDigit(c) && c != '_') return false;
        ++segments;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return segments >= 2;
}

void Device::OpenURL(std::string_view url) {
    DeviceState& s = State();
    if (!IsOpenableUrl(url)) {
        // Cuts the refused address to 80 bytes and replaces control characters, so the message
        // stays on one line.
        std::string quoted(url.substr(0, 80));
        for (char& c : quoted)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        std::fprintf(stderr, "device: not opening \"%s\": not a web or store address\n",
                     quoted.c_str());
        return;
    }
    if (s.headless) {
        s.opened.emplace_back(url);
        return;
    }
#ifdef __EMSCRIPTEN__
    // A page opens an address in a new tab (web/library.js).
    tillbrook_open_url(std::string(url).c_str());
#else
    // Finished openers are collected here, before another is started, rather than by a signal
    // handler or a blocking wait.
    ReapChildren(s);
    // An owned copy, because argv needs writable, null-terminated strings and a string_view
    // promises neither.
    std::string address(url);
    char program[] = "xdg-open";
    char* argv[] = {program, address.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        std::fprintf(stderr, "device: cannot start xdg-open (error %d)\n", rc);
        return;
    }
    s.children.push_back(pid);
#endif
}

std::span<const std::string> Device::OpenedUrls() {
    // The span is valid until the next recorded address or ClearOpenedUrls.
    return State().opened;
}

void Device::ClearOpenedUrls() {
    State().opened.clear();
}

bool Device::Headless() {
    return State().headless;
}

void Device::Headless(bool headless) {
    State().headless = headless;
}

int Device::ScreenWidth() {
    return State().screenWidth;
}

int Device::ScreenHeight() {
    return State().screenHeight;
}

void Device::ScreenSize(int width, int height) {
    // Both sizes must be positive, or neither changes.
    if (width > 0 && height > 0) {
        State().screenWidth = width;
        State().screenHeight = height;
    }
}

void Device::NeverSleep(bool neverSleep) {
    State().neverSleep = neverSleep;
}

bool Device::NeverSleep() {
    return State().neverSleep;
}

void Device::CursorLocked(bool locked) {
    State().cursorLocked = locked;
}

bool Device::CursorLocked() {
    return State().cursorLocked;
}

}  // namespace platform

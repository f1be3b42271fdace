// The web build's FileHost (cmake/Web.cmake builds this instead of FileHost.cpp). A page
// cannot serve: "embedded" names the file host beside the page, the filehost/ folder of the
// page's own origin (`make serve-web` serves it there, `/filehost/connectivity` included).
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>

#include "platform/device/FileHost.h"

namespace platform {

namespace {
std::string& Setting() {
    static std::string setting{FileHost::kEmbedded};
    return setting;
}

// The page's origin with the file host's folder, e.g. "https://example.org/filehost/".
std::string PageFileHost() {
    char* url = reinterpret_cast<char*>(static_cast<intptr_t>(EM_ASM_INT({
        const base = new URL('filehost/', self.location.href).href;
        const size = lengthBytesUTF8(base) + 1;
        const out = _malloc(size);
        stringToUTF8(base, out, size);
        return out;
    })));
    std::string base = url ? url : "";
    std::free(url);
    return base;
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

bool FileHost::Install(std::string_view setting, std::string* error, std::filesystem::path) {
    if (!IsValidSetting(setting)) {
        if (error) *error = "fileHostBase: expected \"embedded\" or an http(s) URL ending in /";
        return false;
    }
    Setting().assign(setting);
    return true;
}

std::string FileHost::BaseUrl() {
    if (Setting() != kEmbedded) return Setting();
    static const std::string base = PageFileHost();
    return base;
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
    return 0;  // nothing of ours listens
}

void FileHost::Stop() {}

}  // namespace platform

#endif  // __EMSCRIPTEN__

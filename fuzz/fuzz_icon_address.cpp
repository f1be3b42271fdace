// Icon addresses come from a downloaded list: resolved against the list's address, a
// relative one must stay on the list's host and never climb above its root, and resolving
// is stable. The input is a base address, a newline, then the reference; every reference is
// also resolved against the embedded file host's list address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "plugins/crosspromo/IconAddress.h"

namespace {

using Halvo::CrossPromoPlugin::ResolveAddress;

constexpr std::string_view kListUrl =
    "http://127.0.0.1:40123/Morvelkit/File-Hosting/CrossPromotion/com.halvo.tillbrook.json";

void Check(bool ok, const char* what) {
    fuzzcheck::Check("fuzz_icon_address", ok, what);
}

bool IsAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A letter, then letters, digits, '+', '-' or '.', up to a ':'.
bool HasScheme(std::string_view s) {
    if (s.empty() || !IsAlpha(s[0])) return false;
    for (size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ':') return true;
        if (!IsAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    }
    return false;
}

// A reference that is taken on the base's host: no scheme of its own, no "//host".
bool StaysOnHost(std::string_view reference) {
    return !HasScheme(reference) && !reference.starts_with("//");
}

// "scheme://host", or empty when `base` is not an absolute address.
std::string_view Origin(std::string_view base) {
    const size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string_view::npos || !HasScheme(base)) return {};
    return base.substr(0, base.find_first_of("/?#", schemeEnd + 3));
}

void CheckPath(std::string_view resolved, std::string_view origin) {
    std::string_view path = resolved.substr(origin.size());
    path = path.substr(0, path.find_first_of("?#"));
    Check(path.starts_with('/'), "the path is absolute");
    for (size_t at = 0; at != std::string_view::npos;) {
        const size_t next = path.find('/', at + 1);
        const std::string_view segment = path.substr(at + 1, next - at - 1);
        Check(segment != "." && segment != "..", "no dot segment is left");
        at = next;
    }
}

void Resolve(std::string_view base, std::string_view reference) {
    const std::string resolved = ResolveAddress(base, reference);
    if (HasScheme(reference)) {
        Check(resolved == reference, "an absolute reference is kept");
        return;
    }
    const std::string_view origin = Origin(base);
    if (origin.empty() || !StaysOnHost(reference)) return;
    Check(resolved.starts_with(origin), "a relative reference stays on the base's host");
    CheckPath(resolved, origin);
    Check(ResolveAddress(base, resolved) == resolved, "a resolved address resolves to itself");
    const size_t tail = reference.find_first_of("?#");
    if (tail != std::string_view::npos)
        Check(resolved.ends_with(reference.substr(tail)), "query and fragment are kept");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t newline = text.find('\n');
    const std::string_view reference =
        newline == std::string_view::npos ? text : text.substr(newline + 1);
    if (newline != std::string_view::npos) Resolve(text.substr(0, newline), reference);
    Resolve(kListUrl, reference);
    return 0;
}
